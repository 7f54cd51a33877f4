/*
 * Lays out and paints one preset tile. Layout derives the inner rectangles from the tile's
 * rectangle once, and Draw only reads them, so a tile must be laid out before it is drawn. Draw
 * works from back to front: tile, number, name, labels, bars and finally the selection overlay.
 * The tile does not own the overlay image, which has to outlive its use here.
 */
#include "presets/preset_cell.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "core/color.h"
#include "ui/gdi_paint.h"
#include "ui/image_utils.h"

namespace {

void RoundRect(QPainter* p, const zeb::Rect& r, int corner, zeb::ColorRef pen, const zeb::ColorRef* fill) {
  p->save();
  p->setRenderHint(QPainter::Antialiasing, true);
  p->setPen(QPen(zeb::ToQColor(pen), 1));
  p->setBrush(fill ? QBrush(zeb::ToQColor(*fill)) : Qt::NoBrush);
  // The half-pixel inset centres the one-pixel pen on pixels inside the rectangle. `corner` is a
  // diameter, so it is halved into the radius, and a null fill draws the outline alone.
  p->drawRoundedRect(QRectF(r.left + 0.5, r.top + 0.5, r.Width() - 1, r.Height() - 1), corner / 2.0, corner / 2.0);
  p->restore();
}

void CentredText(QPainter* p, const zeb::Rect& box, const QString& text, zeb::ColorRef color) {
  const zeb::gdi::TextExtent e = zeb::gdi::GetTextExtent(p->font(), text);
  zeb::gdi::TextOutLeftGdi(p, box.left + box.Width() / 2 - e.cx / 2, box.top + box.Height() / 2 - e.cy / 2, text, color,
                           &box);
}

// A caption inside a framed box: bold Arial of cell height `cell`, smaller
// when the text would reach the frame, so the whole caption shows.
void FittedCaption(QPainter* p, const zeb::Rect& box, const QString& text, int cell, zeb::ColorRef color) {
  constexpr int kInnerMargin = 4;  // the rounded frame and a little air on each side
  QFont f = zeb::gdi::MakeFont(QStringLiteral("Arial"), cell, 700);
  // The font shrinks one unit at a time and stops at 8, however long the text is.
  while (cell > 8 && zeb::gdi::GetTextExtent(f, text).cx > box.Width() - 2 * kInnerMargin)
    f = zeb::gdi::MakeFont(QStringLiteral("Arial"), --cell, 700);
  p->save();
  p->setFont(f);
  CentredText(p, box, text, color);
  p->restore();
}

}  // namespace

PresetCell::PresetCell() = default;
PresetCell::PresetCell(const zeb::Rect& rect) { Layout(rect); }
PresetCell::~PresetCell() = default;

// The order matters, as each step builds on earlier ones: bars on the number box, the name on the
// first bar, labels on both. A 200 x 100 tile at the origin gets number box 4,15 to 46,47, first
// bar 102 to 128 and name 4,65 to 100,97.
void PresetCell::Layout(const zeb::Rect& r) {
  m_rect = r;
  const int L = r.left, T = r.top, Rt = r.right, B = r.bottom, W = r.Width(), H = r.Height();
  m_numberBox = zeb::Rect{L + 4, T + H / 4 - 10, L + (W * 20) / 100 + 6, T + H / 4 + 22};
  const int boxH = m_numberBox.Height();
  m_bars[0] = zeb::Rect{L + W / 2 + 2, m_numberBox.top, L + W / 2 + (W * 13) / 100 + 2, m_numberBox.top + 5};
  for (int i = 1; i < 3; ++i) {
    m_bars[i] = m_bars[i - 1];
    // Moves the copy by one bar width plus a gap of 2, so in that tile the second bar starts at
    // 130.
    m_bars[i].Offset(m_bars[i - 1].right + 2 - m_bars[i - 1].left, 0);
  }
  const int nameTop = T + H / 4 + H / 2 - 10;
  m_nameRect = zeb::Rect{L + 4, nameTop, m_bars[0].left - 2, nameTop + boxH};
  const int labelLeft = m_nameRect.right + 2;
  // Half the room right of the name is the limit, so both labels fit side by side. In the example
  // the smaller value is 44, not 47.
  const int labelWidth = std::min((Rt - labelLeft - 4) / 2, m_numberBox.Width() + 2);
  const int labelTop = m_bars[0].bottom + (B - m_bars[0].bottom - boxH) / 2;
  m_mainLabel = zeb::Rect{labelLeft, labelTop, labelLeft + labelWidth, labelTop + boxH};
  m_auxLabel = m_mainLabel;
  m_auxLabel.Offset(m_mainLabel.right + 2 - m_mainLabel.left, 0);
}

zeb::ColorRef PresetCell::BarColor(int state, int bar) {
  static constexpr zeb::ColorRef kBars[3][3] = {
      {0x0000FF, 0x004000, 0x004040},
      {0x000040, 0x00FF00, 0x004040},
      {0x000040, 0x004000, 0x00FFFF},
  };
  // Any state other than 1 or 2 uses row 0. Each row has its full-strength colour on the diagonal,
  // so state 2 lights bar 2.
  const int s = (state == 1 || state == 2) ? state : 0;
  return kBars[s][std::clamp(bar, 0, 2)];
}

void PresetCell::Draw(QPainter* dc) const {
  dc->save();
  RoundRect(dc, m_rect, 10, zeb::theme::kInnerPanel, &zeb::theme::kEditBack);

  dc->setFont(zeb::gdi::MakeFont(QStringLiteral("Arial"), 25, 700));
  RoundRect(dc, m_numberBox, 8, zeb::theme::kInnerPanel, &zeb::theme::kInnerPanel);
  CentredText(dc, m_numberBox, m_number, zeb::theme::kLightText);

  const QFont small = zeb::gdi::MakeFont(QStringLiteral("Arial"), 20, 700);
  dc->setFont(small);
  // A name longer than its room ends in an ellipsis, a little short of the labels beside it.
  const QString shown = QFontMetrics(small).elidedText(m_name, Qt::ElideRight, std::max(0, m_nameRect.Width() - 4));
  zeb::gdi::TextOutLeftGdi(dc, m_nameRect.left, m_nameRect.top, shown, zeb::theme::kOrange, &m_nameRect);

  if (m_mainFlag == 1) {
    RoundRect(dc, m_mainLabel, 8, zeb::theme::kOrange, &zeb::theme::kInnerPanel);
    FittedCaption(dc, m_mainLabel, QStringLiteral("Main"), 20, zeb::theme::kLightText);
  }
  // The Aux flag counts as set at 2, while Main uses 1.
  if (m_auxFlag == 2) {
    RoundRect(dc, m_auxLabel, 8, zeb::theme::kOrange, &zeb::theme::kInnerPanel);
    FittedCaption(dc, m_auxLabel, QStringLiteral("Aux"), 20, zeb::theme::kLightText);
  }
  for (int i = 0; i < 3; ++i) {
    zeb::Rect frame = m_bars[i];
    // The frame is one pixel larger than the bar, so a black edge remains once the bar is filled
    // over it.
    frame.Inflate(1, 1);
    zeb::gdi::RectangleGdi(dc, frame, 0x000000);
    zeb::gdi::FillRectGdi(dc, m_bars[i], BarColor(m_state, i));
  }
  if (IsSelected() && m_overlay && !m_overlay->isNull()) DrawImageStretched(m_overlay, dc, &m_rect);
  dc->restore();
}
