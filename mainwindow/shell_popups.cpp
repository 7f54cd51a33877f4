/*
 * Builds small popups on CHostedPage, hands the keyboard's lamp pushes on to the zeb functions,
 * and paints a strip with two lamps. The lamp setters store a flag and ask for a repaint, and
 * paintEvent draws from the flags.
 */
#include "mainwindow/shell_popups.h"

#include <QPainter>

#include "core/color.h"
#include "core/panel/key_table.h"

ZEB_KeyBoardDlg::ZEB_KeyBoardDlg(QWidget* parent) : CHostedPage(IDD, parent, QStringLiteral("Keyboard")) {}
void ZEB_KeyBoardDlg::PushPanelLamps() { zeb::PushPanelLamps(); }
void ZEB_KeyBoardDlg::PushUsbKeyboardLamps() { zeb::PushUsbKeyboardLamps(); }

ZEB_EditNumTipDlg::ZEB_EditNumTipDlg(QWidget* parent) : CHostedPage(IDD, parent, QString()) {}

ZEB_MStateDlg::ZEB_MStateDlg(QWidget* parent) : CHostedPage(IDD, parent, QString()) {}

void ZEB_MStateDlg::SetUsbKeyboardLamp(bool on) {
  // An unchanged state returns early and costs no repaint.
  if (usbLamp_ == on) return;
  usbLamp_ = on;
  update();
}

void ZEB_MStateDlg::SetMachineLamp(bool online) {
  if (machineLamp_ == online) return;
  machineLamp_ = online;
  update();
}

void ZEB_MStateDlg::paintEvent(QPaintEvent*) {
  // A thin strip over the page's title bar: two lamps, machine and USB keyboard.
  QPainter p(this);
  p.fillRect(rect(), zeb::ToQColor(zeb::theme::kTitleBar));
  const int d = 12, y = (height() - d) / 2;
  // Two slots of 96 pixels against the right edge: a width of 1000 puts the lamps at 808 and 904.
  // Below 192 the start is negative and no lamp is drawn.
  int x = width() - 2 * (d + 84);
  for (auto [on, text] : {std::pair{machineLamp_, QStringLiteral("Machine")}, std::pair{usbLamp_, QStringLiteral("USB")}}) {
    if (x < 0) break;
    p.setPen(Qt::NoPen);
    p.setBrush(zeb::ToQColor(on ? zeb::theme::kGreen : zeb::theme::kTitleUnderline));
    p.drawEllipse(QRect(x, y, d, d));
    p.setPen(zeb::ToQColor(zeb::theme::kLightText));
    p.drawText(QRect(x + d + 4, 0, 76, height()), Qt::AlignVCenter | Qt::AlignLeft, text);
    x += d + 84;
  }
}
