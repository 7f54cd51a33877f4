#pragma once
// The picture pane: a borderless window that shows one picture file stretched
// over its whole area and nothing else (black while it has no picture). The
// effects page places it over the second monitor while it downloads an effect
// picture, so that the picture reaches the machine through the input the
// monitor feeds.
#include <QString>

#include "ui/image_utils.h"
#include "ui/mbase_dialog.h"

class ZEB_MemoryBkgDlg : public MBaseDialog {
 public:
  static constexpr unsigned IDD = 250;
  explicit ZEB_MemoryBkgDlg(QWidget* parent = nullptr);
  ~ZEB_MemoryBkgDlg() override;

  // Replaces the picture (a file that does not load leaves none) and repaints at once.
  void LoadImage(const QString& path);
  bool HasPicture() const { return panelPicture_.image && !panelPicture_.image->isNull(); }
  QString PicturePath() const { return path_; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  ImageHolder panelPicture_;
  QString path_;
};
