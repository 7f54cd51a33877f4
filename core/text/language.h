#pragma once
// Language files and applying a language to a window.
//
// Language files are the "*.ini" files of the folder "Language" in the program
// folder. [Setting] Language names the language; [String] holds "SIDS_%d"
// (the UI text table), "SIDKS_%d" (on-screen keyboard captions),
// "IDD%d_Title" (a dialog's caption by dialog id) and "IDS_%d" (a child
// control's text by control id, the same in every dialog).
//
// Window contract (no QtWidgets needed here): a dialog carries its dialog id
// in the dynamic property "zebDialogId" and each child control its control id
// (signed) in "zebControlId". ApplyDialogLanguage sets the window's own text
// through the property "windowTitle" and a child's through the first of the
// properties "text" or "title" it has, or, when installed, through the setter
// of SetWindowTextSetter. Edit controls keep their text: a child that inherits
// QLineEdit, QTextEdit, QPlainTextEdit or QAbstractSpinBox, or carries the
// property "zebEditControl" = true, is passed over. Visibility is not changed.
#include <QObject>
#include <QString>
#include <functional>

#include "platform/profile.h"

namespace zeb {

inline constexpr char kDialogIdProperty[] = "zebDialogId";
inline constexpr char kControlIdProperty[] = "zebControlId";
inline constexpr char kEditControlProperty[] = "zebEditControl";

// Sets the text of obj (isWindow: the dialog's own caption). Returns false to
// fall back to the property rule above.
using WindowTextSetter = std::function<bool(QObject* obj, const QString& text, bool isWindow)>;
void SetWindowTextSetter(WindowTextSetter setter);

}  // namespace zeb

// "Info.ini" [Setting] Language; "English" when the file or the key is
// missing; at most 99 characters.
QString ReadLanguageSetting();

// Makes the language file whose [Setting] Language equals name exactly the
// active one (empty name: the one stored in "Info.ini"); files are tried in
// order of their names, the first match wins. No match: the active file
// becomes "<program folder>Language/Chinese.ini" (existing or not) and the
// name stored becomes "English". The name is always written to "Info.ini".
// Reloads no text.
void SelectLanguage(const QString& name);
// Reads "Info.ini" and the language files ahead of SelectLanguage and the first
// texts; any thread may call it, before the application object exists too.
void PreloadLanguageFiles();

// Whether a language file of the folder "Language" names this language.
bool LanguageFileExists(const QString& name);

// [String] key of the active language file (at most 999 characters) with
// every backslash-n pair turned into a line feed. A text the active file lacks
// (missing or empty) comes from the English file; empty when both lack it.
QString LangString(const QString& key);
// LangString(key), or `english` where neither file has the key.
QString LangStringOr(const char* key, const char* english);

// The active language file read once for many texts: Get(key) is LangString(key)
// as the file stood when this was made; Raw(key) the same without the
// line-feed translation (as ApplyDialogLanguage reads).
class LanguageTexts {
 public:
  LanguageTexts();
  QString Get(const QString& key) const;
  QString Raw(const QString& key) const;

 private:
  zeb::ProfileSnapshot file_;
  zeb::ProfileSnapshot english_;  // read only when fallback_
  bool fallback_;
};

// Caption from "IDD<dialogId>_Title", direct children's texts from
// "IDS_<controlId>", as read (no line-feed translation). Empty or missing
// values change nothing; grandchildren are not visited.
void ApplyDialogLanguage(QObject* window, unsigned dialogId);
