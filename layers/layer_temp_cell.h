#pragma once
// One layer template: the record the template page keeps per template (a
// size/position, zoom window or colour-key setting with its name) and its
// tile, drawn by the page into its off-screen band (the tiles are records,
// not windows).
#include <QImage>
#include <QString>
#include <cstdint>
#include <vector>

#include "core/color.h"
#include "core/rect.h"

class QPainter;

// The three kinds, each with 240 templates per machine.
enum TemplateKind : int { TEMPLATE_POSITION = 0, TEMPLATE_ZOOM = 1, TEMPLATE_COLOR_KEY = 2 };
inline constexpr int kTemplateKinds = 3;
inline constexpr int kTemplatesPerKind = 240;

// Red | green << 8 | blue << 16.
using PackedColor = std::uint32_t;

class LayerTempCell {
 public:
  enum : std::uint32_t { TILE_SELECTED = 1, TILE_HIDDEN = 2 };
  enum : std::uint8_t { TILE_STYLE_RECTS = 0, TILE_STYLE_KEYER = 1 };
  // The four fills of a tile: background, title, text panel, picture.
  struct Brushes {
    zeb::ColorRef back = zeb::theme::kEditBack, title = 0x606060, text = 0xA8A8A8, picture = 0x7E7E7E;
  };

  LayerTempCell() = default;
  explicit LayerTempCell(const zeb::Rect& tile) { LayoutTile(tile); }

  // Content.
  std::uint8_t GetBankOption() const { return bankOption_; }
  void SetBankOption(int option) { bankOption_ = std::uint8_t(option); }
  int GetOutputCount() const { return int(outputRects_.size()); }
  const zeb::Rect* GetOutputRects() const { return outputRects_.empty() ? nullptr : outputRects_.data(); }
  // Replaces the output rectangles (0..8 used) and their bounding box.
  void SetOutputRects(const zeb::Rect* rects, int count);
  zeb::Rect GetOutputBounds() const { return outputBounds_; }
  zeb::Rect GetLayerRect() const { return layerRect_; }
  void SetLayerRect(const zeb::Rect& r) { layerRect_ = r; }
  bool IsEmpty() const { return layerRect_.IsEmpty(); }
  QString GetName() const { return name_; }
  void SetName(const QString& name) { name_ = name; }
  QString GetNumberText() const { return numberText_; }
  void SetNumberText(const QString& text) { numberText_ = text; }
  void SetTileStyle(int style) { tileStyle_ = std::uint8_t(style); }
  int GetTileStyle() const { return tileStyle_; }
  bool IsKeyer1On() const { return keyOn_[0] != 0; }
  void SetKeyer1On(bool on) { keyOn_[0] = on ? 1 : 0; }
  bool IsKeyer2On() const { return keyOn_[1] != 0; }
  void SetKeyer2On(bool on) { keyOn_[1] = on ? 1 : 0; }
  PackedColor GetKeyer1MinColor() const { return Pack(0, false); }
  PackedColor GetKeyer1MaxColor() const { return Pack(0, true); }
  PackedColor GetKeyer2MinColor() const { return Pack(1, false); }
  PackedColor GetKeyer2MaxColor() const { return Pack(1, true); }
  void SetKeyer1Range(PackedColor lo, PackedColor hi) { SetRange(0, lo, hi); }
  void SetKeyer2Range(PackedColor lo, PackedColor hi) { SetRange(1, lo, hi); }

  // State flags.
  std::uint32_t Flags() const { return stateFlags_; }
  bool HasFlag(std::uint32_t f) const { return (stateFlags_ & f) != 0; }
  void SetFlag(std::uint32_t f, bool on) { stateFlags_ = on ? (stateFlags_ | f) : (stateFlags_ & ~f); }

  // Layout.
  void LayoutTile(const zeb::Rect& tile);
  zeb::Rect GetTileRect() const { return tileRect_; }
  zeb::Rect GetTitleRect() const { return titleRect_; }
  zeb::Rect TextPanelRect() const { return textPanelRect_; }
  zeb::Rect TextRowRect(int k) const { return textRowRects_[k & 3]; }
  zeb::Rect PictureRect() const { return pictureRect_; }

  // Drawing: the whole tile into p at its rectangle. selectImage: the
  // selection frame stretched over a selected tile (null: none).
  void Draw(QPainter* p, const Brushes& brushes, const QImage* selectImage) const;

  // What the picture area draws, in the coordinates of p (for tests): the box
  // the outputs and the layer are scaled into, the output outlines and the
  // layer frame. False when nothing is drawn there.
  struct PictureGeometry {
    zeb::Rect box;
    std::vector<zeb::Rect> outputs;
    zeb::Rect layer;
  };
  bool ComputePicture(PictureGeometry* out) const;
  // The four left-column texts as the tile formats them.
  QString LeftText(int row) const;
  QString Keyer2Text(int row) const;
  // The cell height of the left column's font (16, or 11 when a text does not fit).
  int TextFontHeight() const;

 private:
  PackedColor Pack(int k, bool upper) const;
  void SetRange(int k, PackedColor lo, PackedColor hi);
  void DrawPicture(QPainter* p, const Brushes& brushes) const;

  std::uint32_t stateFlags_ = 0;
  zeb::Rect tileRect_, titleRect_, textPanelRect_, textRowRects_[4], pictureRect_, keyer2RowRects_[4];
  QString numberText_ = QStringLiteral("Template-1");
  QString name_ = QStringLiteral("Template-1");
  zeb::Rect layerRect_;
  zeb::Rect outputBounds_;
  std::vector<zeb::Rect> outputRects_;
  std::uint8_t bankOption_ = 0;
  std::uint8_t keyRMin_[2]{}, keyGMin_[2]{}, keyBMin_[2]{};
  std::uint8_t keyRMax_[2]{}, keyGMax_[2]{}, keyBMax_[2]{};
  std::uint8_t keyOn_[2]{};
  std::uint8_t tileStyle_ = TILE_STYLE_RECTS;
};
