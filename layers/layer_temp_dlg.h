#pragma once
// The LAYER TEMPLATE page (PAGE_LAYER_TEMPLATE): stored position, zoom and
// keyer templates. For now the page frame with the operations the main window calls.
#include "platform/messages.h"
#include "ui/page_host.h"

class ZEB_LayerTempDlg : public CHostedPage {
 public:
  static constexpr unsigned IDD = 322;
  explicit ZEB_LayerTempDlg(QWidget* parent = nullptr);

  void SaveMainPositionTemplates(zeb::WPARAM /*count*/, zeb::LPARAM /*rects*/) {}
  void SaveAuxPositionTemplates(zeb::WPARAM /*count*/, zeb::LPARAM /*rects*/) {}
  void SaveColorKeyTemplates(zeb::WPARAM /*count*/, zeb::LPARAM /*data*/) {}
  void SaveMainZoomTemplates(zeb::WPARAM /*count*/, zeb::LPARAM /*rects*/) {}
  void SaveAuxZoomTemplates(zeb::WPARAM /*count*/, zeb::LPARAM /*rects*/) {}
};
