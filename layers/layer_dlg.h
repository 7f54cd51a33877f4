#pragma once
// The LAYER page (PAGE_LAYER): a dark frame under the windows the main window
// lays over it (the main canvas, the layer panel, the inputs panel). It draws
// its title bar and the line that marks its right column.
#include "ui/page_host.h"

class ZEB_LayerDlg : public CHostedPage {
 public:
  static constexpr unsigned IDD = 184;
  explicit ZEB_LayerDlg(QWidget* parent = nullptr);

  bool OnInitDialog() override;
  int RightColumnWidth() const { return rightColumnWidth_; }
  // Draws the separator of a page with that page's own column width.
  static void DrawColumnSeparator(QWidget* window, QPainter* dc, int rightColumnWidth);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  int rightColumnWidth_ = 345;
};
