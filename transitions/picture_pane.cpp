/*
 * LoadImage swaps the held picture and its path, then repaints at once; paintEvent lays down black
 * before stretching the picture, if there is one.
 */
#include "transitions/picture_pane.h"

#include <QPainter>

ZEB_MemoryBkgDlg::ZEB_MemoryBkgDlg(QWidget* parent) : MBaseDialog(IDD, parent, 0, 0, false, 0, true, false) {
  // Qt no longer clears the background, so paintEvent has to fill the whole area.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
  setFocusPolicy(Qt::NoFocus);
}

ZEB_MemoryBkgDlg::~ZEB_MemoryBkgDlg() = default;

void ZEB_MemoryBkgDlg::LoadImage(const QString& path) {
  panelPicture_.Free();
  path_ = path;
  if (!path.isEmpty()) LoadImageFromFile(path, &panelPicture_, kMaxFramePictureBytes);
  repaint();
}

void ZEB_MemoryBkgDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
  if (!HasPicture()) return;
  const zeb::Rect r{0, 0, width(), height()};
  DrawImageStretched(panelPicture_.image, &p, &r);
}
