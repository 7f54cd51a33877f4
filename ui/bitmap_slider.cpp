/*
 * Draws a slider from channel and thumb images and turns mouse and key input into a position
 * between m_min and m_max. The image sizes feed both the window size and the mapping between
 * pixels and positions, so the images should be loaded before input matters. Press and move go
 * through MoveTo, which converts, stores and reports to m_edit; keys set the position and report
 * by themselves. SetPos does not report, so a position set from outside raises no echo.
 */
#include "ui/bitmap_slider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "resources/resources.h"
#include "ui/image_utils.h"
#include "ui/num_edit.h"

namespace {
// A null type means "PNG"; *out is written only on success.
bool LoadPng(unsigned id, const char* type, QImage* out) {
  const QByteArray bytes = zeb::res::Bytes(type ? type : "PNG", int(id));
  if (bytes.isEmpty()) return false;
  QImage img;
  if (!DecodeImageBytes(bytes, &img)) return false;
  *out = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  return true;
}

// An image and, with a non-zero id, its active variant; false when either is missing.
bool LoadWithVariant(unsigned id, unsigned activeId, const char* type, QImage* image, QImage* active,
                     bool* hasActive) {
  QImage img;
  if (!LoadPng(id, type, &img)) return false;
  *image = img;
  // Without an active id any earlier variant is dropped, so it cannot be drawn beside the new
  // image.
  if (activeId == 0) {
    *active = QImage();
    *hasActive = false;
    return true;
  }
  QImage act;
  if (!LoadPng(activeId, type, &act)) return false;
  *active = act;
  *hasActive = true;
  return true;
}
}  // namespace

oBitmapSlider::oBitmapSlider(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

oBitmapSlider::~oBitmapSlider() = default;

void oBitmapSlider::FitWindow() {
  // The larger of the two sizes counts on each axis, so neither image is cut off when the thumb is
  // thicker than the channel.
  resize(std::max(m_channelW, m_thumbW), std::max(m_channelH, m_thumbH));
}

bool oBitmapSlider::SetChannelImages(unsigned id, unsigned activeId, const char* type) {
  if (!LoadWithVariant(id, activeId, type, &m_channel, &m_channelAct, &m_channelActive)) return false;
  // Only the channel sets this flag, so a thumb loaded alone is not drawn yet.
  m_imagesLoaded = true;
  m_channelLoaded = true;
  m_channelW = m_channel.width();
  m_channelH = m_channel.height();
  FitWindow();
  return true;
}

bool oBitmapSlider::SetThumbImages(unsigned id, unsigned activeId, const char* type) {
  if (!LoadWithVariant(id, activeId, type, &m_thumb, &m_thumbAct, &m_thumbActive)) return false;
  m_thumbLoaded = true;
  m_thumbW = m_thumb.width();
  m_thumbH = m_thumb.height();
  FitWindow();
  return true;
}

void oBitmapSlider::SetBkColor(zeb::ColorRef color) {
  m_bk = color;
  repaint();
}

void oBitmapSlider::SetRange(int a, int b) {
  m_min = std::min(a, b);
  m_max = std::max(a, b);
  // A page step is half the range, 50 for 0 to 100.
  m_page = (m_max - m_min) / 2;
}

void oBitmapSlider::SetPos(int p) {
  m_pos = p;
  if (m_pos > m_max) m_pos = m_max;
  if (m_pos < m_min) m_pos = m_min;
  update();
}

void oBitmapSlider::EnableSlider(bool enable) {
  m_enabled = enable;
  if (!enable && m_dragging) {
    // A drag cut short by disabling ends here; the release will be ignored.
    m_dragging = false;
    // Another widget may hold the grab by now, and that one must be left alone.
    if (QWidget::mouseGrabber() == this) releaseMouse();
  }
  update();
}

// Gives the centre of the thumb, not its edge. With a channel of 200, a thumb of 20, no margins
// and a range of 0 to 100, position 50 lies at 10 + 0.5 * 180 = 100. A vertical slider has its
// maximum at the top.
int oBitmapSlider::PosToPixel(int pos) const {
  const double range = double(m_max) - m_min;
  if (m_vertical) {
    const double travel = m_channelH - m_marginT - m_marginB - m_thumbH;
    const double f = range != 0 ? (m_max - pos) / range : 0.0;  // one-point range: thumb at its far end
    return int(m_thumbH / 2 + m_marginT + f * travel);
  }
  const double travel = m_channelW - m_marginL - m_marginR - m_thumbW;
  const double f = range != 0 ? (pos - m_min) / range : 0.0;
  return int(m_thumbW / 2 + m_marginL + f * travel);
}

int oBitmapSlider::PixelToPos(int c) const {
  if (m_vertical) {
    const double travel = double(m_channelH) - m_marginB - m_marginT - m_thumbH;
    // A channel no longer than the thumb leaves no travel, and dividing by it would be
    // meaningless.
    if (travel <= 0) return m_min;
    return int(m_min + (double(m_channelH) - c - m_marginT - m_thumbH / 2) / travel * (double(m_max) - m_min));
  }
  // The horizontal way back is no exact inverse: the travel is 8 shorter and the range one larger,
  // so the maximum is reached before the end stop. In the example above pixel 190 gives 105, which
  // SetPos cuts to 100.
  const double travel = double(m_channelW) - 8 - m_marginL - m_marginR - m_thumbW;
  if (travel <= 0) return m_min;
  return int(m_min + (double(c) - m_marginL - m_thumbW / 2) / travel * (double(m_max) - m_min + 1));
}

void oBitmapSlider::MoveTo(int axis) {
  int c = axis - m_grab;
  if (m_vertical) {
    c = std::min(c, m_channelH - m_marginB - m_thumbH / 2);
    // The lower limit is applied last, so it wins when the channel is too short for both.
    c = std::max(c, m_thumbH / 2 + m_marginT);
  } else {
    c = std::min(c, m_channelW - m_marginR - m_thumbW / 2);
    c = std::max(c, m_thumbW / 2 + m_marginL);
  }
  // Nothing is stored or reported while the thumb would stay on its pixel, which spares m_edit
  // repeated calls.
  if (c != PosToPixel(m_pos)) {
    SetPos(PixelToPos(c));
    if (m_edit) m_edit->OnSliderMoved(m_pos, m_dragNotify);
  }
}

void oBitmapSlider::mousePressEvent(QMouseEvent* e) {
  if (!m_enabled) return;
  if (e->button() != Qt::LeftButton) return;
  setFocus(Qt::MouseFocusReason);
  m_dragging = true;
  const int axis = m_vertical ? e->position().toPoint().y() : e->position().toPoint().x();
  const int d = axis - PosToPixel(m_pos);
  const int half = (m_vertical ? m_thumbH : m_thumbW) / 2;
  // A press on the thumb keeps its distance from the centre: with the centre at 100 and a half
  // width of 10, a press at 106 stores 6 and moves nothing. A press elsewhere brings the centre to
  // the pointer.
  m_grab = std::abs(d) <= half ? d : 0;
  MoveTo(axis);
  update();
}

void oBitmapSlider::mouseMoveEvent(QMouseEvent* e) {
  if (!m_enabled || !m_dragging) return;
  MoveTo(m_vertical ? e->position().toPoint().y() : e->position().toPoint().x());
}

void oBitmapSlider::mouseReleaseEvent(QMouseEvent* e) {
  if (!m_enabled) return;
  if (e->button() != Qt::LeftButton) return;
  m_dragging = false;
  update();
  // The flag is the opposite of the one sent while moving, so in either mode just one of the two
  // kinds of report carries true.
  if (m_edit) m_edit->OnSliderMoved(m_pos, !m_dragNotify);
}

void oBitmapSlider::keyPressEvent(QKeyEvent* e) {
  if (!m_enabled) return;
  int p = m_pos;
  switch (e->key()) {
    case Qt::Key_PageUp: p = m_pos - m_page; break;
    case Qt::Key_PageDown: p = m_pos + m_page; break;
    case Qt::Key_End: p = m_max; break;
    case Qt::Key_Home: p = m_min; break;
    case Qt::Key_Left:
    case Qt::Key_Up: p = m_pos - 1; break;
    case Qt::Key_Right:
    case Qt::Key_Down: p = m_pos + 1; break;
    // Other keys go to the base class and return before any report.
    default: QWidget::keyPressEvent(e); return;
  }
  // SetPos limits the result: a page down from 80 with a page of 50 stops at 100.
  SetPos(p);
  if (m_edit) m_edit->OnSliderMoved(m_pos, true);
}

void oBitmapSlider::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), zeb::ToQColor(m_bk));
  if (m_imagesLoaded) DrawImages(p);
}

void oBitmapSlider::DrawImages(QPainter& p) {
  const int T = PosToPixel(m_pos);
  const bool active = m_enabled;
  if (m_channelLoaded) {
    if (!m_vertical) {
      if (m_channelActive && active) {
        // T is the thumb's centre, so the seam between active and plain channel lies under the
        // thumb.
        p.drawImage(QPoint(0, 0), m_channelAct, QRect(0, 0, T, m_channelH));
        p.drawImage(QPoint(T, 0), m_channel, QRect(T, 0, m_channelW - T, m_channelH));
      } else {
        p.drawImage(QPoint(0, 0), m_channel);
      }
    } else {
      if (m_channelActive && active) {
        const int x = m_thumbLoaded ? m_thumbW / 2 - m_channelW / 2 : 0;
        // The minimum is at the bottom of a vertical slider, so the active part runs from the
        // thumb downwards.
        p.drawImage(QPoint(x, T), m_channelAct, QRect(0, T, m_channelW, m_channelH - T));
        p.drawImage(QPoint(x, 0), m_channel, QRect(0, 0, m_channelW, T));
      } else {
        p.drawImage(QPoint(m_thumbW / 2 - m_channelW / 2, 0), m_channel);
      }
    }
  }
  if (m_thumbLoaded) {
    const bool useActive = m_thumbActive && active;
    const QImage& img = useActive ? m_thumbAct : m_thumb;
    if (!m_vertical) {
      // The horizontal mapping does not use m_marginT, so here it sets only the thumb's height in
      // the window: a channel of 30 and a thumb of 20 give 15 - 10 + 2 = 7.
      if (useActive) m_marginT = m_channelH / 2 - m_thumbH / 2 + 2;
      p.drawImage(QPoint(T - m_thumbW / 2, m_marginT), img);
    } else {
      p.drawImage(QPoint(m_marginL, T - m_thumbH / 2), img);
    }
  }
}
