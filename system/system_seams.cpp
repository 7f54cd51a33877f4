/*
 * Keeps the one shared set of modal-window functions, which starts with the real message box and
 * file dialog and can be replaced for the length of a scope.
 */
#include "system/system_seams.h"

#include <QFileDialog>

#include "ui/message_dlg.h"

namespace zeb {

static SystemPageSeams Defaults() {
  SystemPageSeams s;
  s.showMessage = [](const QString& text, int flags) { return ShowMessage(text, nullptr, flags); };
  s.choosePngFile = [](QWidget* owner) {
    return QFileDialog::getOpenFileName(owner, QString(), QString(), QStringLiteral("Effect(*.png)"));
  };
  return s;
}

SystemPageSeams& CurrentSystemPageSeams() {
  static SystemPageSeams seams = Defaults();
  return seams;
}

ScopedSystemPageSeams::ScopedSystemPageSeams(SystemPageSeams seams) : saved_(CurrentSystemPageSeams()) {
  SystemPageSeams& cur = CurrentSystemPageSeams();
  // An empty function keeps the current one, so a test can replace just one.
  if (seams.showMessage) cur.showMessage = std::move(seams.showMessage);
  if (seams.choosePngFile) cur.choosePngFile = std::move(seams.choosePngFile);
}

// Puts back the whole set saved at construction, so nested scopes must end in reverse order.
ScopedSystemPageSeams::~ScopedSystemPageSeams() { CurrentSystemPageSeams() = std::move(saved_); }

}  // namespace zeb
