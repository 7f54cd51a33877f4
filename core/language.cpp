#include "core/language.h"

// Bodies follow with the profile functions.
namespace zeb {
void SetWindowTextSetter(WindowTextSetter) {}
}  // namespace zeb
QString ReadLanguageSetting() { return QStringLiteral("English"); }
void SelectLanguage(const QString&) {}
QString LangString(const QString&) { return {}; }
void ApplyDialogLanguage(QObject*, unsigned) {}
