#pragma once
// The LAYER page (PAGE_LAYER): the container of the layer settings. For now the page frame.
#include "ui/page_host.h"

class ZEB_LayerDlg : public CHostedPage {
 public:
  static constexpr unsigned IDD = 184;
  explicit ZEB_LayerDlg(QWidget* parent = nullptr);
};
