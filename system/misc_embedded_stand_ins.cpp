/*
 * Shows a plain pop-up with title buttons and an otherwise empty background; the title is looked
 * up at each paint, so a repaint picks up a changed text.
 */
#include "system/misc_embedded_stand_ins.h"

#include <QPainter>

#include "core/text/ui_texts.h"

ZEB_MiscStandInPage::ZEB_MiscStandInPage(unsigned idd, int titleText, QWidget* parent)
    : MBaseDialog(idd, parent, 0, 158, false, 0, true, false), m_titleText(titleText) {}

bool ZEB_MiscStandInPage::OnInitDialog() {
  MBaseDialog::OnInitDialog();
  CreateTitleButtons();
  return true;
}

void ZEB_MiscStandInPage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DrawClientBackground(&p);
  DrawTitleBar(&p, g_uiTexts[m_titleText], 0);
  FillBackground(&p, true);
}
