#include "ui/dialog_seams.h"

#include <QFileDialog>

#include "ui/message_dlg.h"
#include "ui/scroll_helper.h"

namespace zeb {

static QString OpenFile(QWidget* owner, const QString& filter) {
  return QFileDialog::getOpenFileName(owner, QString(), QString(), filter);
}

static DialogSeams Defaults() {
  DialogSeams s;
  s.showMessage = [](const QString& text, int flags) { return ShowMessage(text, nullptr, flags); };
  s.choosePngFile = [](QWidget* owner) { return OpenFile(owner, QStringLiteral("Effect(*.png)")); };
  s.chooseBmpFile = [](QWidget* owner) { return OpenFile(owner, QStringLiteral("Bitmap(*.bmp)")); };
  s.choosePictureFile = [](QWidget* owner) {
    return OpenFile(owner, QStringLiteral("Picture(*.bmp *.png *.jpg *.jpeg *.gif)"));
  };
  s.chooseColor = [](QWidget* owner, ColorRef initial) -> std::optional<ColorRef> {
    CTopColorDialog dlg(initial, CTopColorDialog::CC_RGBINIT | CTopColorDialog::CC_FULLOPEN, owner);
    if (dlg.DoModal() != CTopColorDialog::IDOK) return std::nullopt;
    return dlg.m_cc.rgbResult;
  };
  return s;
}

DialogSeams& CurrentDialogSeams() {
  static DialogSeams seams = Defaults();
  return seams;
}

ScopedDialogSeams::ScopedDialogSeams(DialogSeams seams) : saved_(CurrentDialogSeams()) {
  DialogSeams& cur = CurrentDialogSeams();
  if (seams.showMessage) cur.showMessage = std::move(seams.showMessage);
  if (seams.choosePngFile) cur.choosePngFile = std::move(seams.choosePngFile);
  if (seams.chooseBmpFile) cur.chooseBmpFile = std::move(seams.chooseBmpFile);
  if (seams.choosePictureFile) cur.choosePictureFile = std::move(seams.choosePictureFile);
  if (seams.chooseColor) cur.chooseColor = std::move(seams.chooseColor);
}

ScopedDialogSeams::~ScopedDialogSeams() { CurrentDialogSeams() = std::move(saved_); }

}  // namespace zeb
