// One command button of the media-server page (see the header).
#include "devices/device_cmd_cell.h"

#include <QPainter>

#include "core/color.h"
#include "ui/gdi_paint.h"
#include "ui/gdip_button.h"
#include "ui/image_utils.h"

namespace zeb {

// Lays out and paints one command cell and keeps two child buttons in step with it. SetCellRect
// derives the label, name and corner areas that both the buttons and Draw use. While the cell is
// visible exactly one button is meant to show, the send button over the name or the delete button
// in the corner, and Draw paints the command name itself when the send button is away.
CmdCellGeometry ComputeCmdCellGeometry(const Rect& r) {
  // A height of 72 gives a = 20: the label takes 3 to 23 and the name 26 to 66 below the top.
  const int a = (r.Height() - 10) / 3;
  CmdCellGeometry g;
  g.label = Rect{r.left + 10, r.top + 3, r.right - 10, r.top + 3 + a};
  g.name = Rect{g.label.left, g.label.bottom + 3, g.label.right, g.label.bottom + 3 + 2 * a};
  g.corner = Rect{r.right - 22, r.top + 4, r.right - 6, r.top + 20};
  return g;
}

DeviceCmdCell::DeviceCmdCell(QWidget* page, int sendId, unsigned sendPicture, int deleteId, unsigned deletePicture)
    : send_(new CGdipButton(page)), delete_(new CGdipButton(page)) {
  send_->Create(QString(), Rect{10, 10, 10, 10}, page, sendId);
  send_->LoadNormalImage(sendPicture);
  send_->SetTextColor(zeb::theme::kOrange);
  delete_->Create(QString(), Rect{10, 10, 10, 10}, page, deleteId);
  delete_->LoadNormalImage(deletePicture);
  send_->hide();
  delete_->hide();
  SetCellRect(rect_);
}

DeviceCmdCell::~DeviceCmdCell() {
  // Deleting a Qt child also takes it off its parent, so the page does not delete it again.
  delete send_;
  delete delete_;
}

void DeviceCmdCell::SetCellRect(const Rect& r) {
  rect_ = r;
  geo_ = ComputeCmdCellGeometry(r);
  send_->setGeometry(geo_.name.ToQRect());
  delete_->setGeometry(geo_.corner.ToQRect());
}

void DeviceCmdCell::SetCellVisible(bool show) {
  visible_ = show;
  send_->setVisible(show && sendShown_);
  delete_->setVisible(show && !sendShown_);
}

void DeviceCmdCell::ShowSendButton(bool show) {
  sendShown_ = show;
  // Applies the new choice under the current visibility, so a hidden cell stays hidden.
  SetCellVisible(visible_);
}

void DeviceCmdCell::SetButtonFont(const QFont* font) {
  if (font) send_->setFont(*font);
}

void DeviceCmdCell::SetCommandName(const QString& t) {
  command_ = t;
  send_->SetCaption(t);
}

void DeviceCmdCell::Draw(QPainter* p, bool selected, bool hidden, bool selectionPicture) const {
  // Returns before save, which keeps save and restore paired.
  if (hidden) return;
  p->save();
  p->setRenderHint(QPainter::Antialiasing, true);
  p->setPen(QPen(ToQColor(zeb::theme::kInnerPanel), 1));
  p->setBrush(ToQColor(zeb::theme::kEditBack));
  p->drawRoundedRect(rect_.ToQRect(), 5, 5);
  p->setBrush(ToQColor(zeb::theme::kInnerPanel));
  p->drawRoundedRect(geo_.label.ToQRect(), 4, 4);
  p->setFont(gdi::MakeFont(QStringLiteral("Arial"), 18, 700));
  p->setPen(ToQColor(zeb::theme::kLightText));
  p->drawText(geo_.label.ToQRect(), Qt::AlignCenter, device_);
  if (!send_->isVisible()) {
    p->setPen(ToQColor(zeb::theme::kOrange));
    p->drawText(geo_.name.ToQRect(), Qt::AlignCenter | Qt::TextWordWrap, command_);
  }
  if (selected && selectionPicture) {
    // One picture serves all cells; it is loaded on first use and tried again while it is missing.
    static ImageHolder picture;
    if (!picture.image) LoadImageFromResource(211, "PNG", &picture);
    DrawImageStretched(picture.image, p, &rect_);
  }
  p->restore();
}

}  // namespace zeb
