#pragma once
// One preset tile of the presets page: the preset's state, its Main and Aux
// flags, its number text and name, and how it draws itself (a dark rounded
// tile with a number box, the name, Main / Aux labels and three state bars).
// The page owns the tiles and paints the shown page's 30 into its own picture.
#include <QString>
#include <cstdint>
#include <memory>

#include "core/color.h"
#include "core/rect.h"

class QImage;
class QPainter;

class PresetCell {
 public:
  static constexpr std::uint32_t kSelected = 1;

  PresetCell();
  explicit PresetCell(const zeb::Rect& rect);
  ~PresetCell();

  // Stores the rectangle and derives the number box, name, bars and labels from it.
  void Layout(const zeb::Rect& rect);
  void Draw(QPainter* dc) const;
  // The selection frame drawn over a selected tile (null: none).
  void SetOverlay(const QImage* overlay) { m_overlay = overlay; }

  void SetNumberText(const QString& text) { m_number = text; }
  const QString& GetNumberText() const { return m_number; }
  const QString& GetName() const { return m_name; }
  void SetName(const QString& name) { m_name = name; }
  std::uint8_t GetState() const { return m_state; }
  void SetState(std::uint8_t s) { m_state = s; }
  std::uint8_t GetMainFlag() const { return m_mainFlag; }
  void SetMainFlag(std::uint8_t f) { m_mainFlag = f; }
  std::uint8_t GetAuxFlag() const { return m_auxFlag; }
  void SetAuxFlag(std::uint8_t f) { m_auxFlag = f; }
  bool IsSelected() const { return (flags & kSelected) != 0; }
  zeb::Rect GetCellRect() const { return m_rect; }

  // The derived rectangles (tests look at them).
  zeb::Rect NumberBox() const { return m_numberBox; }
  zeb::Rect NameRect() const { return m_nameRect; }
  zeb::Rect Bar(int i) const { return m_bars[i]; }
  zeb::Rect MainLabel() const { return m_mainLabel; }
  zeb::Rect AuxLabel() const { return m_auxLabel; }

  // The fill colour of bar 0..2 for a state.
  static zeb::ColorRef BarColor(int state, int bar);

  std::uint32_t flags = 0;  // bit 0: selected (read and written by the page)

 private:
  zeb::Rect m_rect, m_numberBox, m_nameRect, m_bars[3], m_mainLabel, m_auxLabel;
  QString m_number;
  QString m_name = QStringLiteral("PRESET-1");
  const QImage* m_overlay = nullptr;
  std::uint8_t m_state = 0, m_mainFlag = 0, m_auxFlag = 0;
};
