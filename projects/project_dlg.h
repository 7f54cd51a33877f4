#pragma once
// The PROJECT page (PAGE_PROJECT). For now the page frame.
#include "ui/page_host.h"

class ZEB_ProjectDlg : public CHostedPage {
 public:
  static constexpr unsigned IDD = 162;
  explicit ZEB_ProjectDlg(QWidget* parent = nullptr);
};
