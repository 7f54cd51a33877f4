#pragma once
// The Transition Effect page (PAGE_TRANSITION). For now the page frame.
#include "ui/page_host.h"

class ZEB_EffectDlg : public CHostedPage {
 public:
  static constexpr unsigned IDD = 255;
  explicit ZEB_EffectDlg(QWidget* parent = nullptr);
};
