/*
 * Shows up to eight output cards and turns a confirmed click on a card half into a bit mask sent
 * to the machine. All methods share cards_: LayoutCards fills in its rectangles, SetCloneMask and
 * RefreshPresentOutputs its flags, and painting and clicking read both. A click runs from
 * mousePressEvent through ClickAt to SendMask, which sends the whole mask, not just the card that
 * changed. Flags set through SetCloneMask are only displayed, so a mask reported by the machine is
 * not sent back to it.
 */
#include "outputs/aux_clone_main_dlg.h"

#include <QMouseEvent>
#include <QPainter>

#include "core/color.h"
#include "core/device/command_codes.h"
#include "core/system_context.h"
#include "core/text/language.h"
#include "core/text/ui_texts.h"
#include "ui/dialog_seams.h"
#include "ui/gdi_paint.h"
#include "ui/message_dlg.h"

ZEB_AuxCloneMainDlg::ZEB_AuxCloneMainDlg(QWidget* parent) : MBaseDialog(IDD, parent, 0, 158, false, 0, true) {
  // Qt does not erase the background with this attribute, so paintEvent has to fill the whole
  // client area itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

ZEB_AuxCloneMainDlg::~ZEB_AuxCloneMainDlg() = default;

bool ZEB_AuxCloneMainDlg::OnInitDialog() {
  MBaseDialog::OnInitDialog();
  CreateTitleButtons();
  ApplyChildFont();
  return false;
}

void ZEB_AuxCloneMainDlg::ApplyLanguage() {
  ApplyDialogLanguage(this, IDD);
  update();
}

// Takes the cards by value and writes only their rectangles, so the cloned and present flags
// survive a new layout. Four cards and three gaps of 20 fill two thirds of the inner width, which
// leaves a sixth free on either side. For a 1000 x 600 client W is 992, so w = (661 - 60) / 4 =
// 150, h = 84 and x0 = 169; card 5 (second column, second row) starts at 339, 160.
std::array<ZEB_AuxCloneMainDlg::AuxCloneCard, 8> ZEB_AuxCloneMainDlg::LayoutCards(const zeb::Rect& c,
                                                                                  std::array<AuxCloneCard, 8> cards) {
  const zeb::Rect in{c.left + 4, c.top + 36, c.right - 4, c.bottom - 4};
  const int W = in.Width();
  const int w = (2 * W / 3 - 60) / 4, h = 9 * w / 16;
  const int x0 = in.left + W / 6;
  for (int i = 0; i < 8; ++i) {
    AuxCloneCard& k = cards[static_cast<std::size_t>(i)];
    const int left = x0 + (i % 4) * (w + 20), top = in.top + 20 + (i / 4) * (h + 20);
    k.card = {left, top, left + w, top + h};
    // Each half is a quarter of the card in both directions, centred at three quarters of its
    // height and at one or three quarters of its width.
    const int ht = top + 3 * h / 4 - h / 8;
    const int al = left + w / 4 - w / 8, ml = left + 3 * w / 4 - w / 8;
    k.auxHalf = {al, ht, al + w / 4, ht + h / 4};
    k.mainHalf = {ml, ht, ml + w / 4, ht + h / 4};
  }
  return cards;
}

void ZEB_AuxCloneMainDlg::resizeEvent(QResizeEvent* e) {
  cards_ = LayoutCards({0, 0, width(), height()}, cards_);
  MBaseDialog::resizeEvent(e);
}

// Sets the flag on absent cards too; CloneMask leaves those out when sending. Mask 0x05 marks
// outputs 0 and 2 as cloned.
void ZEB_AuxCloneMainDlg::SetCloneMask(std::uint8_t mask) {
  for (int i = 0; i < 8; ++i) {
    cards_[static_cast<std::size_t>(i)].cloned = (mask >> i) & 1;
    update(cards_[static_cast<std::size_t>(i)].card.ToQRect());
  }
}

void ZEB_AuxCloneMainDlg::RefreshPresentOutputs() {
  CSystemContext& c = GetSystemContext();
  MachineState* s = c.GetCurrentState();
  // Without a current machine or a main preview block the cards keep the presence they had.
  if (!s || c.GetMainPreviewBlock() == -1) return;
  for (int i = 0; i < 8; ++i) {
    cards_[static_cast<std::size_t>(i)].present = s->boards[i].OPBOARDACKED != 0;
    update(cards_[static_cast<std::size_t>(i)].card.ToQRect());
  }
}

// With boards 0, 1 and 3 present and every card cloned, the mask is 0x0B.
std::uint8_t ZEB_AuxCloneMainDlg::CloneMask() const {
  std::uint8_t mask = 0;
  for (int i = 0; i < 8; ++i)
    if (cards_[static_cast<std::size_t>(i)].present && cards_[static_cast<std::size_t>(i)].cloned)
      mask = static_cast<std::uint8_t>(mask | (1u << i));
  return mask;
}

void ZEB_AuxCloneMainDlg::SendMask() {
  std::uint8_t data[32] = {};
  data[0] = CloneMask();
  GetSystemContext().SendCommand(CMD_AUX_CLONE, data);
}

void ZEB_AuxCloneMainDlg::ClickAt(zeb::Point p) {
  // Laid out again so that the hit test matches the current size even if no resize or paint came
  // first.
  cards_ = LayoutCards({0, 0, width(), height()}, cards_);
  for (AuxCloneCard& k : cards_) {
    if (!k.present) continue;
    if (k.auxHalf.Contains(p)) {
      if (!k.cloned) return;
      // Only the answer 1 goes on: the flag changes and the mask is sent after the confirmation,
      // never before.
      if (zeb::CurrentDialogSeams().showMessage(g_uiTexts[1], MB_OKCANCEL_FLAG) != 1) return;
      k.cloned = false;
    } else if (k.mainHalf.Contains(p)) {
      if (k.cloned) continue;
      if (zeb::CurrentDialogSeams().showMessage(g_uiTexts[2], MB_OKCANCEL_FLAG) != 1) return;
      k.cloned = true;
    } else {
      continue;
    }
    update(k.card.ToQRect());
    SendMask();
    return;
  }
}

void ZEB_AuxCloneMainDlg::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) {
    const QPoint p = e->position().toPoint();
    const int y = p.y();
    if (y >= kTitleHeight) {
      // The question is asked here, for the half under this press: a question
      // left for later could come up after another click and answer for the
      // wrong card.
      e->accept();
      ClickAt(zeb::Point{p.x(), y});
      return;
    }
  }
  MBaseDialog::mousePressEvent(e);
}

void ZEB_AuxCloneMainDlg::paintEvent(QPaintEvent*) {
  cards_ = LayoutCards({0, 0, width(), height()}, cards_);
  QPainter p(this);
  DrawClientBackground(&p);
  DrawTitleBar(&p, g_uiTexts[0], 0);
  FillBackground(&p, true);
  const QFont font = zeb::gdi::MakeFont(QStringLiteral("Arial"), PrimaryScreenWidth() < 1920 ? 15 : 20, 500);
  p.setFont(font);
  auto rounded = [&p](const zeb::Rect& r, zeb::ColorRef fill) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(zeb::ToQColor(zeb::theme::kOutline), 1));
    p.setBrush(zeb::ToQColor(fill));
    p.drawRoundedRect(QRectF(r.left + 0.5, r.top + 0.5, r.Width() - 1, r.Height() - 1), 5, 5);
    p.setRenderHint(QPainter::Antialiasing, false);
  };
  const unsigned centred = zeb::gdi::DT_CENTER | zeb::gdi::DT_VCENTER | zeb::gdi::DT_SINGLELINE;
  for (int i = 0; i < 8; ++i) {
    const AuxCloneCard& k = cards_[static_cast<std::size_t>(i)];
    if (!k.present) continue;
    rounded(k.card, zeb::theme::kEditBack);
    const int cx = k.card.left + k.card.Width() / 2, cy = k.card.top + k.card.Height() / 4;
    const QString title = QString::asprintf("AUX OUTPUT-%d", i + 1);
    const zeb::gdi::TextExtent ext = zeb::gdi::GetTextExtent(font, title);
    zeb::gdi::TextOutGdi(&p, cx, cy - ext.cy / 2, title, zeb::theme::kDarkText, &k.card);
    // The half that is in effect is orange with dark text; the other has the title bar's colour
    // with orange text.
    rounded(k.auxHalf, k.cloned ? zeb::theme::kTitleBar : zeb::theme::kOrange);
    zeb::gdi::DrawTextGdi(&p, k.auxHalf, QStringLiteral("AUX"), centred,
                          k.cloned ? zeb::theme::kOrange : zeb::theme::kDarkText);
    rounded(k.mainHalf, k.cloned ? zeb::theme::kOrange : zeb::theme::kTitleBar);
    zeb::gdi::DrawTextGdi(&p, k.mainHalf, QStringLiteral("MAIN"), centred,
                          k.cloned ? zeb::theme::kDarkText : zeb::theme::kOrange);
  }
  zeb::gdi::TextOutLeftGdi(&p, 4 + 2, 36 + 20, g_uiTexts[3], zeb::theme::kLightText);
}
