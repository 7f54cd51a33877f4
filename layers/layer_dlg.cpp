/*
 * Paints the frame of the page in one pass and recomputes the width of its right column on each
 * resize, so that painting just reads the stored value.
 */
#include "layers/layer_dlg.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

#include "core/text/ui_texts.h"
#include "ui/page_separator.h"

ZEB_LayerDlg::ZEB_LayerDlg(QWidget* parent) : CHostedPage(IDD, parent, QStringLiteral("LAYER")) {
  // Qt does not erase an opaque widget before painting, so paintEvent has to cover the whole area
  // itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

bool ZEB_LayerDlg::OnInitDialog() {
  CHostedPage::OnInitDialog();
  ApplyChildFont();
  return true;
}

void ZEB_LayerDlg::DrawColumnSeparator(QWidget* window, QPainter* dc, int rightColumnWidth) {
  zeb::DrawColumnSeparator(dc, zeb::Rect::FromQRect(window->rect()), rightColumnWidth);
}

void ZEB_LayerDlg::resizeEvent(QResizeEvent* e) {
  CHostedPage::resizeEvent(e);
  // Kept for paintEvent, and for callers of RightColumnWidth().
  rightColumnWidth_ = zeb::RightColumnWidth(zeb::Rect::FromQRect(rect()));
}

void ZEB_LayerDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DrawClientBackground(&p);
  DrawTitleBar(&p, g_uiTexts[157], 0);
  FillBackground(&p, true);
  DrawColumnSeparator(this, &p, rightColumnWidth_);
}

// Clicks on the page itself do nothing.
void ZEB_LayerDlg::mousePressEvent(QMouseEvent* e) { e->accept(); }
