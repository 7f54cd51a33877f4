/*
 * Lays out one template tile, formats its texts and paints it with the caller's painter.
 * LayoutTile derives the title, text and picture rectangles from the tile rectangle and the tile
 * style, so the style has to be set before it runs and the layout has to exist before Draw. Draw
 * paints from back to front and hands the right-hand area to DrawPicture, which shows either the
 * scaled outlines from ComputePicture or the rows of the second colour keyer. Painting changes no
 * member; everything it shows comes from the stored record.
 */
#include "layers/layer_temp_cell.h"

#include <QPainter>
#include <algorithm>

#include "core/color.h"
#include "ui/gdi_paint.h"
#include "ui/image_utils.h"

namespace {

// The outline lies on the rectangle's border, so width and height shrink by 1 to keep it inside.
// corner is a diameter: 8 gives a radius of 4.
void Rounded(QPainter* p, const zeb::Rect& r, int corner, zeb::ColorRef fill, zeb::ColorRef pen) {
  p->setPen(QPen(zeb::ToQColor(pen), 1));
  p->setBrush(zeb::ToQColor(fill));
  p->drawRoundedRect(QRectF(r.left, r.top, r.Width() - 1, r.Height() - 1), corner / 2.0, corner / 2.0);
}

// A drawn coordinate: a template far off the wall still gives a number the
// painter can take (it clips), never an out-of-range conversion.
int ToPixel(float v) { return int(std::clamp(v, -1.0e6f, 1.0e6f)); }

}  // namespace

// A null pointer or a count of 0 or less leaves no outputs and empty bounds, which makes
// ComputePicture return false.
void LayerTempCell::SetOutputRects(const zeb::Rect* rects, int count) {
  outputRects_.clear();
  outputBounds_ = {};
  if (!rects || count <= 0) return;
  count = std::min(count, 8);
  outputRects_.assign(rects, rects + count);
  // Starts inside out so that the first rectangle's edges replace the seed; this relies on wall
  // coordinates between 0 and 65535.
  zeb::Rect b{65535, 65535, 0, 0};
  for (const zeb::Rect& r : outputRects_) {
    b.left = std::min(b.left, r.left), b.top = std::min(b.top, r.top);
    b.right = std::max(b.right, r.right), b.bottom = std::max(b.bottom, r.bottom);
  }
  outputBounds_ = b;
}

PackedColor LayerTempCell::Pack(int k, bool upper) const {
  if (upper) return PackedColor(keyRMax_[k]) | PackedColor(keyGMax_[k]) << 8 | PackedColor(keyBMax_[k]) << 16;
  return PackedColor(keyRMin_[k]) | PackedColor(keyGMin_[k]) << 8 | PackedColor(keyBMin_[k]) << 16;
}

// Each cast keeps the low 8 bits, so 0x204060 is stored as red 0x60, green 0x40, blue 0x20, and
// bits above 23 are dropped. lo and hi are not compared or swapped.
void LayerTempCell::SetRange(int k, PackedColor lo, PackedColor hi) {
  keyRMin_[k] = std::uint8_t(lo), keyGMin_[k] = std::uint8_t(lo >> 8), keyBMin_[k] = std::uint8_t(lo >> 16);
  keyRMax_[k] = std::uint8_t(hi), keyGMax_[k] = std::uint8_t(hi >> 8), keyBMax_[k] = std::uint8_t(hi >> 16);
}

// A 200 x 100 tile at 0,0 in the rectangle style gets the title {4,4,196,20}, the text panel
// {4,24,54,96} and the picture {58,24,196,96}. The keyer style widens the text panel to half the
// tile for its longer texts.
void LayerTempCell::LayoutTile(const zeb::Rect& r) {
  const int W = r.Width(), H = r.Height();
  tileRect_ = r;
  titleRect_ = {r.left + 4, r.top + 4, r.right - 4, r.top + H / 5};
  const int panelRight = titleRect_.left + (tileStyle_ == TILE_STYLE_KEYER ? W / 2 : W / 4);
  textPanelRect_ = {titleRect_.left, titleRect_.bottom + 4, panelRight, r.bottom - 4};
  // The 20 is five gaps of 4, above, between and below the four rows. A panel 72 high gives rows
  // of 13.
  const int rh = (textPanelRect_.Height() - 20) / 4;
  int top = textPanelRect_.top + 4;
  pictureRect_ = {textPanelRect_.right + 4, titleRect_.bottom + 4, r.right - 4, r.bottom - 4};
  for (int k = 0; k < 4; ++k) {
    textRowRects_[k] = {textPanelRect_.left + 4, top, textPanelRect_.right - 4, top + rh};
    keyer2RowRects_[k] = {pictureRect_.left + 4, top, pictureRect_.right - 4, top + rh};
    top += rh + 4;
  }
}

QString LayerTempCell::LeftText(int row) const {
  if (tileStyle_ == TILE_STYLE_KEYER) {
    switch (row) {
      case 0: return QStringLiteral("ColorKeyer1:%1").arg(keyOn_[0] ? QStringLiteral("ON") : QStringLiteral("OFF"));
      case 1: return QStringLiteral("R:%1 ~ %2").arg(keyRMin_[0]).arg(keyRMax_[0]);
      case 2: return QStringLiteral("G:%1 ~ %2").arg(keyGMin_[0]).arg(keyGMax_[0]);
      default: return QStringLiteral("B:%1 ~ %2").arg(keyBMin_[0]).arg(keyBMax_[0]);
    }
  }
  switch (row) {
    case 0: return QStringLiteral("HP:%1").arg(layerRect_.left);
    case 1: return QStringLiteral("VP:%1").arg(layerRect_.top);
    case 2: return QStringLiteral("HA:%1").arg(layerRect_.Width());
    default: return QStringLiteral("VA:%1").arg(layerRect_.Height());
  }
}

QString LayerTempCell::Keyer2Text(int row) const {
  switch (row) {
    case 0: return QStringLiteral("ColorKeyer2:%1").arg(keyOn_[1] ? QStringLiteral("ON") : QStringLiteral("OFF"));
    case 1: return QStringLiteral("R:%1 ~ %2").arg(keyRMin_[1]).arg(keyRMax_[1]);
    case 2: return QStringLiteral("G:%1 ~ %2").arg(keyGMin_[1]).arg(keyGMax_[1]);
    default: return QStringLiteral("B:%1 ~ %2").arg(keyBMin_[1]).arg(keyBMax_[1]);
  }
}

// One text too wide shrinks all four rows, so the column keeps a single size.
int LayerTempCell::TextFontHeight() const {
  const QFont big = zeb::gdi::MakeFont(QStringLiteral("Arial"), 16, 700);
  for (int row = 0; row < 4; ++row)
    if (zeb::gdi::GetTextExtent(big, LeftText(row)).cx > textPanelRect_.Width()) return 11;
  return 16;
}

// Fits the union of layer and outputs into the picture area, keeping its proportions. An output of
// 1920 x 1080 and a layer of 960 x 540, both at 0,0, give a union of 1924 x 1084; an area inset to
// {62,28,192,92} narrows to {62,28,175,92}, with the layer at {62,28,118,59}.
bool LayerTempCell::ComputePicture(PictureGeometry* out) const {
  if (tileStyle_ != TILE_STYLE_RECTS || outputBounds_.IsEmpty()) return false;
  zeb::Rect box{pictureRect_.left + 4, pictureRect_.top + 4, pictureRect_.right - 4, pictureRect_.bottom - 4};
  zeb::Rect u{std::min(layerRect_.left, outputBounds_.left), std::min(layerRect_.top, outputBounds_.top),
              std::max(layerRect_.right, outputBounds_.right), std::max(layerRect_.bottom, outputBounds_.bottom)};
  u.right += 4, u.bottom += 4;
  // A picture area too small for a box draws only its background.
  if (box.IsEmpty() || u.IsEmpty()) return false;
  const float a = float(u.Width()) / float(u.Height());
  // A union wider in proportion than the box keeps the full width and loses height; otherwise the
  // height stays and the width shrinks.
  if (a > float(box.Width()) / float(box.Height())) box.bottom = int(float(box.top) + float(box.Width()) / a);
  else box.right = int(float(box.left) + float(box.Height()) * a);
  // A very flat or narrow union can truncate one side of the box to 0, and a far edge at or below
  // 0 would give a zero or negative scale; both must stop before the divisions below.
  if (box.IsEmpty() || u.right <= 0 || u.bottom <= 0) return false;
  // The scale maps 0 to the union's far edge onto the box, so positions count from the wall's
  // origin, not from the union's left or top.
  const float sx = float(u.right) / float(box.Width()), sy = float(u.bottom) / float(box.Height());
  out->box = box;
  out->outputs.clear();
  for (const zeb::Rect& o : outputRects_) {
    const int x = ToPixel(float(box.left) + float(o.left) / sx + 0.5f);
    const int y = ToPixel(float(box.top) + float(o.top) / sy + 0.5f);
    const int w = ToPixel(float(o.Width()) / sx + 0.5f), h = ToPixel(float(o.Height()) / sy + 0.5f);
    out->outputs.push_back({x, y, x + w, y + h});
  }
  // Outputs are rounded to the nearest pixel, while the layer frame is truncated.
  const int x = ToPixel(float(box.left) + float(layerRect_.left) / sx);
  const int y = ToPixel(float(box.top) + float(layerRect_.top) / sy);
  out->layer = {x, y, x + ToPixel(float(layerRect_.Width()) / sx), y + ToPixel(float(layerRect_.Height()) / sy)};
  return true;
}

void LayerTempCell::DrawPicture(QPainter* p, const Brushes& brushes) const {
  const zeb::Rect& pr = pictureRect_;
  if (pr.IsEmpty()) return;
  // The picture goes through its own surface, so nothing it draws leaves the area.
  QImage surface(pr.Width(), pr.Height(), QImage::Format_RGB32);
  // Shows in the corners outside the rounded background, since the whole surface is copied
  // opaquely.
  surface.fill(Qt::black);
  QPainter s(&surface);
  // Lets the drawing below use tile coordinates although the surface starts at 0,0.
  s.translate(-pr.left, -pr.top);
  Rounded(&s, pr, 8, brushes.picture, 0x000000);
  s.setBrush(Qt::NoBrush);
  if (tileStyle_ == TILE_STYLE_RECTS) {
    PictureGeometry g;
    if (ComputePicture(&g)) {
      for (const zeb::Rect& o : g.outputs) zeb::gdi::RectangleGdi(&s, o, zeb::Rgb(172, 172, 172), Qt::DotLine);
      zeb::gdi::Draw3dRect(&s, g.box, zeb::theme::kLightText, zeb::theme::kLightText);
      zeb::gdi::Draw3dRect(&s, g.layer, zeb::theme::kOrange, zeb::theme::kOrange);
    }
  } else if (!layerRect_.IsEmpty()) {
    QFont system = zeb::gdi::MakeFont(QStringLiteral("Arial"), 14, 700);
    s.setFont(system);
    for (int k = 0; k < 4; ++k)
      zeb::gdi::DrawTextGdi(&s, keyer2RowRects_[k], Keyer2Text(k), zeb::gdi::DT_LEFT | zeb::gdi::DT_VCENTER,
                            zeb::theme::kDarkText);
  }
  // The painter has to let go of the surface before it is copied to the tile.
  s.end();
  p->drawImage(pr.left, pr.top, surface);
}

void LayerTempCell::Draw(QPainter* p, const Brushes& brushes, const QImage* selectImage) const {
  if (HasFlag(TILE_HIDDEN)) return;
  p->save();
  const zeb::ColorRef pen = zeb::theme::kInnerPanel;
  Rounded(p, tileRect_, 10, brushes.back, pen);
  Rounded(p, titleRect_, 8, brushes.title, pen);
  const QString bank = bankOption_ == 1 ? QStringLiteral("MAIN") : bankOption_ == 2 ? QStringLiteral("AUX") : QString();
  int labelWidth = 0;
  if (!bank.isEmpty()) {
    const QFont f = zeb::gdi::MakeFont(QStringLiteral("Arial"), 20, 700);
    p->setFont(f);
    labelWidth = zeb::gdi::GetTextExtent(f, bank).cx;
    const zeb::Rect r{titleRect_.left + 2, titleRect_.top, titleRect_.right, titleRect_.bottom};
    zeb::gdi::DrawTextGdi(p, r, bank, zeb::gdi::DT_LEFT | zeb::gdi::DT_VCENTER, zeb::theme::kOrange);
  }
  const QFont tf = zeb::gdi::MakeFont(QStringLiteral("Arial"), 25, 700);
  p->setFont(tf);
  const QString title = numberText_ + QLatin1Char('-') + name_;
  const int textWidth = zeb::gdi::GetTextExtent(tf, title).cx;
  // Centres the title in what the bank label leaves: a title bar 192 wide, a label of 50 and a
  // text of 100 put it 71 right of the bar's left edge. A text too long gives a negative offset,
  // and the clip cuts it at the bar.
  const int x = titleRect_.left + labelWidth + (titleRect_.Width() - labelWidth - textWidth) / 2;
  p->setClipRect(titleRect_.ToQRect());
  zeb::gdi::DrawTextGdi(p, {x, titleRect_.top, x + textWidth + 1, titleRect_.bottom}, title,
                        zeb::gdi::DT_LEFT | zeb::gdi::DT_VCENTER | zeb::gdi::DT_NOCLIP, zeb::theme::kLightText);
  p->setClipping(false);
  p->setFont(zeb::gdi::MakeFont(QStringLiteral("Arial"), TextFontHeight(), 700));
  Rounded(p, textPanelRect_, 8, brushes.text, pen);
  // In the keyer style an empty layer rectangle marks an unused template, whose rows stay blank;
  // the rectangle style prints its numbers even then.
  if (tileStyle_ == TILE_STYLE_RECTS || !layerRect_.IsEmpty())
    for (int k = 0; k < 4; ++k)
      zeb::gdi::DrawTextGdi(p, textRowRects_[k], LeftText(k), zeb::gdi::DT_LEFT | zeb::gdi::DT_VCENTER, pen);
  DrawPicture(p, brushes);
  // Drawn last so that the frame lies over everything else in the tile.
  if (HasFlag(TILE_SELECTED) && selectImage && !selectImage->isNull()) DrawImageStretched(selectImage, p, &tileRect_);
  p->restore();
}
