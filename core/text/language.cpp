#include "core/text/language.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaProperty>
#include <QVariant>

#include "core/files/app_paths.h"
#include "core/files/path_utils.h"
#include "core/log.h"
#include "platform/profile.h"

namespace {

constexpr int kValueChars = 1000;       // values are used up to 999 characters
constexpr int kSettingNameChars = 100;  // the stored name up to 99

zeb::WindowTextSetter& TextSetter() {
  static zeb::WindowTextSetter setter;
  return setter;
}

bool IsEditControl(const QObject* obj) {
  if (obj->property(zeb::kEditControlProperty).toBool()) return true;
  for (const char* cls : {"QLineEdit", "QTextEdit", "QPlainTextEdit", "QAbstractSpinBox"})
    if (obj->inherits(cls)) return true;
  return false;
}

void SetText(QObject* obj, const QString& text, bool isWindow) {
  if (const auto& setter = TextSetter(); setter && setter(obj, text, isWindow)) return;
  if (isWindow) {
    obj->setProperty("windowTitle", text);
    return;
  }
  for (const char* name : {"text", "title"}) {
    const int index = obj->metaObject()->indexOfProperty(name);
    if (index >= 0 && obj->metaObject()->property(index).isWritable()) {
      obj->setProperty(name, text);
      return;
    }
  }
}

QString LanguageFolder() { return GetModuleFolder() + QStringLiteral("Language"); }

// The language files in folder, by name, so the choice between two files of one
// language does not depend on the file system's order. The ".ini" ending is
// matched here, in any case as a name filter would (a filter costs a pattern
// compiled at every start).
QStringList LanguageFiles(const QString& folder) {
  QStringList paths;
  for (const QFileInfo& fi : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name))
    if (fi.fileName().endsWith(QLatin1String(".ini"), Qt::CaseInsensitive)) paths.append(fi.absoluteFilePath());
  return paths;
}

// The language a file names in its [Setting] Language; empty when none.
QString LanguageOfFile(const QString& path) {
  return zeb::GetPrivateProfileString(QStringLiteral("Setting"), QStringLiteral("Language"), QString(), kValueChars,
                                      path);
}

// The first language file (by name) of folder that names `language`; empty when none does.
QString FileOfLanguage(const QString& folder, const QString& language) {
  for (const QString& path : LanguageFiles(folder)) {
    const QString named = LanguageOfFile(path);
    if (!named.isEmpty() && named == language) return path;
  }
  return QString();
}

// The English file, whose texts stand in for those the active file lacks; set with the active file.
QString& EnglishFile() {
  static QString path;
  return path;
}

}  // namespace

namespace zeb {

void SetWindowTextSetter(WindowTextSetter setter) { TextSetter() = std::move(setter); }

}  // namespace zeb

QString ReadLanguageSetting() {
  return zeb::GetPrivateProfileString(QStringLiteral("Setting"), QStringLiteral("Language"),
                                      QStringLiteral("English"), kSettingNameChars, g_strInfoIni);
}

void SelectLanguage(const QString& name) {
  QString wanted = name;
  if (wanted.isEmpty())
    wanted = zeb::GetPrivateProfileString(QStringLiteral("Setting"), QStringLiteral("Language"),
                                          QStringLiteral("English"), kValueChars, g_strInfoIni);

  const QString folder = LanguageFolder();
  const QString path = FileOfLanguage(folder, wanted);
  const bool found = !path.isEmpty();
  if (found) g_strLanguageFile = path;
  EnglishFile() = FileOfLanguage(folder, QStringLiteral("English"));
  if (!found) {
    if (!QDir().mkpath(folder)) qCWarning(lcText).noquote() << "language folder cannot be made:" << folder;
    g_strLanguageFile = folder + QStringLiteral("/Chinese.ini");
    qCInfo(lcText).noquote() << "no language file names" << wanted + QLatin1String("; texts come from")
                             << g_strLanguageFile;
    wanted = QStringLiteral("English");
  }
  zeb::WritePrivateProfileString(QStringLiteral("Setting"), QStringLiteral("Language"), wanted, g_strInfoIni);
}

void PreloadLanguageFiles() {
  zeb::PreloadProfile(GetModuleFolder() + QStringLiteral("Info.ini"));
  for (const QString& path : LanguageFiles(LanguageFolder())) zeb::PreloadProfile(path);
}

bool LanguageFileExists(const QString& name) { return !FileOfLanguage(LanguageFolder(), name).isEmpty(); }

QString LangString(const QString& key) { return LanguageTexts().Get(key); }

QString LangStringOr(const char* key, const char* english) {
  const QString t = LangString(QString::fromLatin1(key));
  return t.isEmpty() ? QString::fromUtf8(english) : t;
}

namespace {
// The English file when it is not the active one; empty otherwise.
QString FallbackFile() { return EnglishFile() == g_strLanguageFile ? QString() : EnglishFile(); }
}  // namespace

LanguageTexts::LanguageTexts()
    : file_(g_strLanguageFile), english_(FallbackFile()), fallback_(!FallbackFile().isEmpty()) {}

QString LanguageTexts::Raw(const QString& key) const {
  const QString text = file_.String(QStringLiteral("String"), key, QString(), kValueChars);
  if (!text.isEmpty() || !fallback_) return text;
  return english_.String(QStringLiteral("String"), key, QString(), kValueChars);
}

QString LanguageTexts::Get(const QString& key) const {
  QString text = Raw(key);
  text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
  return text;
}

void ApplyDialogLanguage(QObject* window, unsigned dialogId) {
  if (!window) return;
  const LanguageTexts texts;
  const QString title = texts.Raw(QStringLiteral("IDD%1_Title").arg(dialogId));
  if (!title.isEmpty()) SetText(window, title, true);

  for (QObject* child : window->children()) {
    const QVariant id = child->property(zeb::kControlIdProperty);
    if (!id.isValid()) continue;
    const QString text = texts.Raw(QStringLiteral("IDS_%1").arg(id.toInt()));
    if (text.isEmpty() || IsEditControl(child)) continue;
    SetText(child, text, false);
  }
}
