/*
 * Builds the modal questions behind the seams and holds the single set in force.
 * CurrentDialogSeams creates that set from Defaults on its first call and returns a reference to
 * it, so whatever ScopedDialogSeams installs is what the next caller gets. Each picker opens its
 * dialog, waits for the user and turns a cancel into an empty path or an empty optional.
 */
#include "ui/dialog_seams.h"

#include <QFileDialog>
#include <QPalette>

#include "core/color.h"

#include "ui/message_dlg.h"
#include "ui/scroll_helper.h"

namespace zeb {

// The program's dark look for a file dialog: its client colour, light text, the inner panels'
// black for the lists and fields, orange for the selection.
QPalette FileDialogPalette() {
  QPalette pal;
  const QColor client = ToQColor(theme::kClient), text = ToQColor(theme::kLightText);
  const QColor inner = ToQColor(theme::kInnerPanel), edit = ToQColor(theme::kEditBack);
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
    pal.setColor(g, QPalette::Window, client);
    pal.setColor(g, QPalette::WindowText, text);
    pal.setColor(g, QPalette::Base, inner);
    pal.setColor(g, QPalette::AlternateBase, edit);
    pal.setColor(g, QPalette::Text, text);
    pal.setColor(g, QPalette::Button, ToQColor(theme::kTitleBar));
    pal.setColor(g, QPalette::ButtonText, text);
    pal.setColor(g, QPalette::Highlight, ToQColor(theme::kOrange));
    pal.setColor(g, QPalette::HighlightedText, ToQColor(theme::kDarkText));
    pal.setColor(g, QPalette::ToolTipBase, edit);
    pal.setColor(g, QPalette::ToolTipText, text);
    pal.setColor(g, QPalette::PlaceholderText, ToQColor(theme::kMidGrey));
  }
  // The loop above leaves the Disabled group alone; here its three text roles turn grey, while the
  // backgrounds below keep the colours of the active state.
  for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    pal.setColor(QPalette::Disabled, r, ToQColor(theme::kMidGrey));
  pal.setColor(QPalette::Disabled, QPalette::Window, client);
  pal.setColor(QPalette::Disabled, QPalette::Base, inner);
  pal.setColor(QPalette::Disabled, QPalette::Button, ToQColor(theme::kTitleBar));
  return pal;
}

static QString OpenFile(QWidget* owner, const QString& filter) {
  QFileDialog dlg(owner, QString(), QString(), filter);
  dlg.setFileMode(QFileDialog::ExistingFile);
  // A native dialog is drawn by the platform and would ignore the palette set below.
  dlg.setOption(QFileDialog::DontUseNativeDialog, true);
  dlg.setPalette(FileDialogPalette());
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return QString();
  return dlg.selectedFiles().first();
}

static DialogSeams Defaults() {
  DialogSeams s;
  s.showMessage = [](const QString& text, int flags) { return ShowMessage(text, nullptr, flags); };
  s.choosePngFile = [](QWidget* owner) { return OpenFile(owner, QStringLiteral("Effect(*.png)")); };
  s.chooseBmpFile = [](QWidget* owner) { return OpenFile(owner, QStringLiteral("Bitmap(*.bmp)")); };
  s.choosePictureFile = [](QWidget* owner) {
    return OpenFile(owner, QStringLiteral("Picture(*.bmp *.png *.jpg *.jpeg *.gif)"));
  };
  // The optional keeps a cancel apart from black, which is 0 and a valid choice.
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

// saved_ copies the whole set before a member is replaced, so the destructor can put it back
// complete. Nested scopes therefore have to end in reverse order of creation; otherwise an older
// set overwrites a newer one.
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
