/*
 * Draws a two-line label with either a dashed outline or blinking corner marks into an off-screen
 * image, copies that image to the window and cuts the window shape down to the drawn pixels. The
 * setters and the blink timer only change stored state, which Render reads at the next paint.
 * Because paintEvent derives the shape from the same image it has just shown, picture and shape
 * stay in step. Callers of SetName and SetActive have to bring about a repaint themselves.
 */
#include "canvas/dlg_base.h"

#include <QBitmap>
#include <QKeyEvent>
#include <QPainter>

#include "canvas/canvas_messages.h"
#include "ui/gdi_paint.h"

namespace {
constexpr zeb::ColorRef kMagenta = 0xFF00FF;
// A ColorRef keeps red in its lowest byte, so this value is red and not blue.
constexpr zeb::ColorRef kRed = 0x0000FF;
constexpr int kCornerLength = 40;
constexpr int kCornerPen = 8;
constexpr unsigned kBlinkMs = 500;
}  // namespace

CDlgBase::CDlgBase(QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint),
      m_firstFont(zeb::gdi::MakeFont(QStringLiteral("Arial"), 20, 700)),
      m_secondFont(zeb::gdi::MakeFont(QStringLiteral("Arial"), 18, 700)),
      m_timers(this, [this](unsigned id) { OnTimer(id); }) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setAttribute(Qt::WA_NativeWindow);
  setFocusPolicy(Qt::ClickFocus);
}

CDlgBase::~CDlgBase() = default;

void CDlgBase::SetName(const QString& label) {
  // Only the first underscore splits: "A_B_C" gives "A" and "B_C".
  const int i = label.indexOf('_');
  if (i < 0) {
    m_first.clear();
    m_second.clear();
    return;
  }
  m_first = label.left(i);
  m_second = label.mid(i + 1);
}

void CDlgBase::SetActive(bool active) {
  m_active = active;
  m_blink = active;
  if (active)
    m_timers.Set(IDT_OVERLAY_BLINK, kBlinkMs);
  else
    m_timers.Kill(IDT_OVERLAY_BLINK);
}

void CDlgBase::SetClip(int right, int bottom) {
  m_rightClip = right;
  m_bottomClip = bottom;
  update();
}

void CDlgBase::OnTimer(unsigned id) {
  if (id != IDT_OVERLAY_BLINK) return;
  m_blink = !m_blink;
  update();
}

void CDlgBase::keyPressEvent(QKeyEvent* e) {
  // Enter and Escape never close or reach anything behind the overlay.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape) {
    e->accept();
    return;
  }
  QWidget::keyPressEvent(e);
}

QImage CDlgBase::Render() const {
  // A QImage with a zero side is null and cannot be painted on, so an empty window still gets one
  // pixel.
  const int W = std::max(width(), 1), H = std::max(height(), 1);
  QImage img(W, H, QImage::Format_RGB32);
  img.fill(Qt::black);
  QPainter p(&img);
  const int L = 0, T = 0, R = width(), B = height();
  const int cr = m_rightClip, cb = m_bottomClip;
  const zeb::Rect clip{L, T, R - cr, B - cb};

  // Both lines start half the first line's width plus 2 pixels from the left edge.
  p.setFont(m_firstFont);
  const zeb::gdi::TextExtent s = zeb::gdi::GetTextExtent(m_firstFont, m_first);
  const int x = L + s.cx / 2 + 2, y = T + 2;
  zeb::gdi::TextOutLeftGdi(&p, x, y, m_first, kMagenta, &clip);
  p.setFont(m_secondFont);
  zeb::gdi::TextOutLeftGdi(&p, x, y + s.cy, m_second, m_active ? kMagenta : zeb::theme::kMidGrey, &clip);

  // Both clips equal to the full size mean that no part of the box shows, so the top and left
  // lines are left out too.
  const bool clippedWhole = cr == width() && cb == height();
  // Last visible column and row: a width of 200 with 50 clipped gives R1 = 149.
  const int R1 = R - 1 - cr, B1 = B - 1 - cb;
  if (!m_active) {
    if (!clippedWhole) {
      zeb::gdi::LineGdi(&p, L, T, R1, T, zeb::theme::kMidGrey, Qt::DashLine);
      zeb::gdi::LineGdi(&p, L, T, L, B1, zeb::theme::kMidGrey, Qt::DashLine);
    }
    // A cut side gets no line, since the cut is not the box's real edge.
    if (cr == 0) zeb::gdi::LineGdi(&p, R1, T, R1, B1, zeb::theme::kMidGrey, Qt::DashLine);
    if (cb == 0) zeb::gdi::LineGdi(&p, L, B1, R1, B1, zeb::theme::kMidGrey, Qt::DashLine);
  } else if (m_blink) {
    QPen pen(zeb::ToQColor(kRed));
    pen.setWidth(kCornerPen);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setRenderHint(QPainter::Antialiasing, false);
    const int n = kCornerLength;
    auto corner = [&](QPoint a, QPoint b, QPoint c) {
      const QPoint pts[3] = {a, b, c};
      p.drawPolyline(pts, 3);
    };
    // The marks run along the window's edge, so about half of the 8-pixel pen falls outside the
    // image.
    if (!clippedWhole) corner({L, T + n}, {L, T}, {L + n, T});
    if (cr == 0) corner({R - n, T}, {R, T}, {R, T + n});
    if (cr == 0 && cb == 0) corner({R, B - n}, {R, B}, {R - n, B});
    if (cb == 0) corner({L, B - n}, {L, B}, {L + n, B});
  }
  p.end();
  return img;
}

// Only pure black drops out; a nearly black pixel, such as a smoothed letter edge, stays in the
// shape.
QRegion CDlgBase::ShapeOf(const QImage& picture) {
  // In this mask the black pixels are the cleared bits, so the region holds the drawn ones.
  const QImage mask = picture.convertToFormat(QImage::Format_RGB32).createMaskFromColor(qRgb(0, 0, 0), Qt::MaskInColor);
  return QRegion(QBitmap::fromImage(mask));
}

void CDlgBase::paintEvent(QPaintEvent*) {
  const QImage picture = Render();
  {
    QPainter p(this);
    p.drawImage(0, 0, picture);
  }
  // Keep only the drawn pixels; an all-black picture keeps nothing (a shape outside the window).
  QRegion shape = ShapeOf(picture);
  // In Qt an empty region removes the mask, which would show the whole black rectangle.
  if (shape.isEmpty()) shape = QRegion(-2, -2, 1, 1);
  // Changing the mask can itself cause a repaint, so it is set only when the shape differs;
  // m_shapeSet lets the first one through.
  if (!m_shapeSet || shape != m_shape) {
    m_shape = shape;
    m_shapeSet = true;
    setMask(shape);
  }
}
