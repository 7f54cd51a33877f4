// CPictureCtrl: painting. Everything goes into an off-screen picture of the exposed
// rectangle, started black (the canvas has no background of its own), and reaches
// the window in one copy. The background is never erased.
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "canvas/dlg_base.h"
#include "canvas/picture_ctrl.h"
#include "ui/gdi_paint.h"

using zeb::ColorRef;
using zeb::Rect;

namespace {

constexpr ColorRef kWhite = 0xFFFFFF;
constexpr ColorRef kPlainNameColor = 0x484848;
constexpr ColorRef kOverlapColor = 0xC08000;
// ColorRef holds blue in the high byte and red in the low one, as kRed shows, so this value is
// yellow.
constexpr ColorRef kSnapColor = 0x00FFFF;
constexpr ColorRef kGreen = 0x00FF00;
constexpr ColorRef kRed = 0x0000FF;
// DrawPvwPgmFrames places its words from 13, half this height; the two have to change together.
constexpr int kBandHeight = 26;
constexpr int kFrameWidth = 4;
constexpr int kSnapSquare = 20;

// Works on a copy, so the box keeps its own edge order.
Rect Normalized(Rect r) {
  r.Normalize();
  return r;
}

// First multiple of `step` from `origin` at or after `from`.
int FirstStepAtOrAfter(int origin, int step, int from) {
  // Step must be above zero. With origin 0 and step 20, from 45 gives 64 / 20 * 20 = 60, while
  // from 40 stays at 40.
  if (from <= origin) return origin;
  return origin + (from - origin + step - 1) / step * step;
}

}  // namespace

void CPictureCtrl::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  Paint(&p, Rect::FromQRect(e->rect()));
}

void CPictureCtrl::Paint(QPainter* target, const Rect& exposed) {
  if (exposed.IsEmpty()) return;
  // The buffer is kept while the exposed size stays the same. Its 32-bit format is what
  // DrawDotGrid relies on when it writes QRgb values straight into the lines.
  if (m_buffer.width() != exposed.Width() || m_buffer.height() != exposed.Height())
    m_buffer = QImage(exposed.Width(), exposed.Height(), QImage::Format_RGB32);
  m_buffer.fill(Qt::black);
  // Written before a painter opens on the buffer, since it goes to the pixels directly; the boxes
  // then cover the dots.
  if (m_grid) DrawDotGrid(m_buffer, exposed);
  {
    QPainter dc(&m_buffer);
    // From here on drawing uses canvas coordinates: with exposed.left at 300, canvas x 310 lands
    // in buffer column 10. The clip is set after the shift because it is given in canvas
    // coordinates too.
    dc.translate(-exposed.left, -exposed.top);
    dc.setClipRect(exposed.ToQRect());
    dc.setFont(m_font);
    // The order is the stacking: plain boxes lie lowest, then layer boxes, outlines, the snap
    // marker and the frames.
    DrawPlainCells(&dc);
    DrawLayerCells(&dc);
    DrawOverlapOutlines(&dc);
    DrawSnapMarker(&dc);
    DrawPvwPgmFrames(&dc);
  }
  target->drawImage(exposed.left, exposed.top, m_buffer);
}

void CPictureCtrl::DrawDotGrid(QImage& img, const Rect& exposed) {
  // One white pixel per grid cell over the part of the canvas the page shows.
  const Rect a = HostRectInCanvas();
  const Rect area = a.Intersect(exposed);
  if (area.IsEmpty()) return;
  const QRgb white = zeb::ToQColor(kWhite).rgb();
  // Dots are counted from the corner of the visible part, not of the exposed rectangle, so a
  // partial repaint puts them where the full one did.
  const int x0 = FirstStepAtOrAfter(a.left, m_gridStepX, area.left);
  const int y0 = FirstStepAtOrAfter(a.top, m_gridStepY, area.top);
  for (int y = y0; y < area.bottom; y += m_gridStepY) {
    // The buffer's first line is exposed.top, hence the subtraction here and for the column below.
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y - exposed.top));
    for (int x = x0; x < area.right; x += m_gridStepX) line[x - exposed.left] = white;
  }
}

void CPictureCtrl::DrawPlainCells(QPainter* dc) {
  // The painter returns its clip in canvas coordinates, so it compares directly with the boxes'
  // rectangles.
  const Rect clip = Rect::FromQRect(dc->clipBoundingRect().toAlignedRect());
  for (const auto& c : m_cells) {
    if (!c->IsPlain() || c->IsHidden()) continue;
    if (Normalized(c->GetCanvasRect()).Intersect(clip).IsEmpty()) continue;  // draws only inside its rectangle
    c->DrawCell(dc);
    // An unlocked box writes its own name in its label lines; only a locked
    // one, which writes none, gets the name in its corner.
    if (c->IsLocked()) DrawPlainCellName(dc, c.get());
  }
}

void CPictureCtrl::DrawPlainCellName(QPainter* dc, CCell* box) {
  dc->save();
  dc->setFont(m_font);
  const Rect r = box->GetCanvasRect();
  const QString label = box->GetName();
  const zeb::gdi::TextExtent s = zeb::gdi::GetTextExtent(m_font, label);
  // As in DrawPvwPgmFrames, x is worked out as the middle of the text: a label 60 wide gets
  // r.right - 32 and so ends two pixels inside the box.
  zeb::gdi::TextOutGdi(dc, r.right - s.cx / 2 - 2, r.bottom - s.cy - 2, label, kPlainNameColor, &r);
  dc->restore();
}

void CPictureCtrl::DrawLayerCells(QPainter* dc) {
  const Rect clip = Rect::FromQRect(dc->clipBoundingRect().toAlignedRect());
  for (const auto& c : m_cells) {
    if (c->IsPlain() || c->IsHidden()) continue;
    if (!Normalized(c->GetCanvasRect()).Intersect(clip).IsEmpty()) c->DrawCell(dc);
    // The overlay is a widget of its own that this painter does not reach, so it is asked to
    // repaint even when its box lies outside the clip.
    if (c->Overlay()) c->Overlay()->update();
  }
}

void CPictureCtrl::DrawOverlapOutlines(QPainter* dc) {
  for (auto p = m_cells.end(); p != m_cells.begin();) {
    --p;
    const CCell* a = p->get();
    // A box with a child window is passed over here, as that window covers what is painted beneath
    // it. It still counts as the partner in the inner loop, so its overlap with a windowless box
    // is outlined.
    if (a->IsPlain() || a->IsHidden() || a->HasChildWindow()) continue;
    for (const auto& q : m_cells) {
      if (q.get() == a || q->IsPlain() || q->IsHidden()) continue;
      const Rect i = Normalized(a->GetCanvasRect()).Intersect(Normalized(q->GetCanvasRect()));
      if (!i.IsEmpty()) zeb::gdi::RectangleGdi(dc, i, kOverlapColor, Qt::DotLine);
    }
  }
}

void CPictureCtrl::DrawSnapMarker(QPainter* dc) {
  // The rectangle of the neighbour found last. It stays set after a drag; m_snapKind alone decides
  // whether something is drawn.
  const Rect m = m_snapRect;
  auto pen = [&] {
    QPen p(zeb::ToQColor(kSnapColor));
    p.setWidth(2);
    p.setCapStyle(Qt::FlatCap);
    p.setJoinStyle(Qt::MiterJoin);
    return p;
  };
  // Two nested outlines make a thicker one: at (100, 100) the inner square is 20 wide and the
  // outer starts at (99, 99) with 22.
  auto squares = [&](int x, int y) {
    dc->drawRect(QRect(x, y, kSnapSquare, kSnapSquare));
    dc->drawRect(QRect(x - 1, y - 1, kSnapSquare + 2, kSnapSquare + 2));
  };
  dc->save();
  dc->setRenderHint(QPainter::Antialiasing, false);
  dc->setPen(pen());
  dc->setBrush(Qt::NoBrush);
  switch (m_snapKind) {
    case SNAP_MARKER_LEFT:
      // Each edge is drawn twice, the second line one pixel further out, so the two-pixel pen
      // gives a three-pixel marker.
      dc->drawLine(m.left, m.top, m.left, m.bottom);
      dc->drawLine(m.left - 1, m.top, m.left - 1, m.bottom);
      break;
    case SNAP_MARKER_TOP:
      dc->drawLine(m.left, m.top, m.right, m.top);
      dc->drawLine(m.left, m.top - 1, m.right, m.top - 1);
      break;
    case SNAP_MARKER_RIGHT:
      dc->drawLine(m.right, m.top, m.right, m.bottom);
      dc->drawLine(m.right + 1, m.top, m.right + 1, m.bottom);
      break;
    case SNAP_MARKER_BOTTOM:
      dc->drawLine(m.left, m.bottom, m.right, m.bottom);
      dc->drawLine(m.left, m.bottom + 1, m.right, m.bottom + 1);
      break;
    case SNAP_MARKER_TOP_LEFT: squares(m.left, m.top); break;
    case SNAP_MARKER_BOTTOM_LEFT: squares(m.left, m.bottom); break;
    case SNAP_MARKER_TOP_RIGHT: squares(m.right, m.top); break;
    case SNAP_MARKER_BOTTOM_RIGHT: squares(m.right, m.bottom); break;
    default: break;
  }
  dc->restore();
}

void CPictureCtrl::DrawPvwPgmFrames(QPainter* dc) {
  if (!m_showPvwPgm) return;
  const QFont font = zeb::gdi::MakeFont(QStringLiteral("Arial"), 20, 700);
  dc->save();
  // The words are measured with this same font in the word helper; a different one would put them
  // off their places.
  dc->setFont(font);
  const Rect p = m_pvwPgmRect;
  auto band = [&](const Rect& area) {
    const Rect b{area.left, area.top, area.right, area.top + kBandHeight};
    zeb::gdi::FillRectGdi(dc, b, zeb::theme::kClient);
    return b;
  };
  // The frame lies on the area below its band; its outer edge meets the area's edge.
  auto frame = [&](const Rect& area, ColorRef color) {
    zeb::gdi::FrameGdi(dc, {area.left, area.top + kBandHeight, area.right, area.bottom}, color, kFrameWidth);
  };
  auto word = [&](const Rect& b, const QString& text, ColorRef color, bool centredOnCell) {
    const zeb::gdi::TextExtent s = zeb::gdi::GetTextExtent(font, text);
    // Both ways start from the band's middle: text 24 high starts at b.top + 1 when centred,
    // otherwise always at b.top + 6.
    const int top = centredOnCell ? b.top + 13 - s.cy / 2 : b.top + 13 - 7;
    zeb::gdi::TextOutGdi(dc, b.left + b.Width() / 2, top, text, color);
  };
  const QString preview = QStringLiteral("PREVIEW"), program = QStringLiteral("PROGRAM");
  switch (m_pvwPgmMode) {
    case 0: {
      const Rect b = band(p);
      frame(p, kGreen);
      word(b, preview, kGreen, true);
      break;
    }
    case 1: {
      const Rect b = band(p);
      frame(p, kRed);
      word(b, program, kRed, false);
      break;
    }
    case 2: {
      // For an odd height the lower half takes the extra row: 101 splits into 50 and 51.
      const int h = p.Height() / 2;
      const Rect upper{p.left, p.top, p.right, p.top + h};
      const Rect lower{p.left, p.top + h, p.right, p.bottom};
      const Rect programBand = band(lower);
      const Rect previewBand = band(upper);
      frame(upper, kGreen);
      frame(lower, kRed);
      word(programBand, program, kRed, false);
      word(previewBand, preview, kGreen, false);
      break;
    }
    case 3: {
      // A grey divider two pixels wide centred on the middle column.
      const int x = p.left + p.Width() / 2;
      // With p.left 0 and width 801, x is 400 and the divider fills columns 399 and 400.
      zeb::gdi::FillRectGdi(dc, {x - 1, p.top, x + 1, p.bottom}, zeb::theme::kMidGrey);
      break;
    }
    default: break;
  }
  dc->restore();
}
