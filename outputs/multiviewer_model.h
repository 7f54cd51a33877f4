#pragma once
// The multiviewer's data without widgets: the fourteen windows of a layout and
// the table of six layouts, the mapping between the 1920 x 1080 raster and a
// canvas, the overlap check, the input page's cells (n per page, default fill,
// putting inputs), the label alphabet, the exchange of a layout with a
// machine's state and the user layout files.
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

#include "core/rect.h"

struct MachineState;
struct OsdLabelRecord;

namespace zeb::outputs {

inline constexpr int kRasterWidth = 1920;
inline constexpr int kRasterHeight = 1080;
inline constexpr int kWindows = 14;      // 0..3 bus windows, 4..13 input windows 1..10
inline constexpr int kBusWindows = 4;
inline constexpr int kInputWindows = 10;
inline constexpr int kLabels = 40;
inline constexpr int kCells = 40;
inline constexpr int kLayouts = 6;       // 0, 1 built in; 2..4 user layouts 1..3; 5 edited
inline constexpr int kEditedLayout = 5;
inline constexpr int kLabelMaxChars = 20;

struct Window {
  std::int32_t hs = 0, vs = 0, hact = 0, vact = 0;
  bool on = false;
  bool operator==(const Window&) const = default;
};
using Layout = std::array<Window, kWindows>;
using LayoutTable = std::array<Layout, kLayouts>;

// The six layouts as the program starts (the edited one equal to layout 0).
LayoutTable BuiltInLayouts();
// The one table of the program.
LayoutTable& Layouts();

// True when two shown windows share a pixel (right and bottom edges excluded).
bool WindowsOverlap(const Layout& layout);

// Raster <-> canvas pixels; inner is the canvas deflated by 4.
zeb::Rect RasterToScreen(const zeb::Rect& inner, std::int32_t hs, std::int32_t vs, std::int32_t hact, std::int32_t vact);
// The raster rectangle (HS, VS, HS + HACT, VS + VACT) of a screen rectangle; all zero for an empty inner area.
zeb::Rect ScreenToRaster(const zeb::Rect& inner, const zeb::Rect& screen);
// A thumbnail's rectangle of a window, integer arithmetic on the thumbnail's inner area.
zeb::Rect ThumbnailRect(const zeb::Rect& inner, const Window& w);

// Text of an input window caption on the canvas: "%d-4K", "LINK1".."LINK4" or "%d".
QString WindowCaptionText(int value);
// Text of an input page cell: "%d-4K", "LK1".."LK4" or "%d".
QString CellCaptionText(std::uint32_t id);

// ---------------------------------------------------------------------------
// Input pages

struct Cell {
  std::uint32_t caption = 0;
  std::uint16_t key = 0;     // slot | port << 8
  std::int32_t sub = 0;      // 0 whole; 1..4 quarter; DP: 0, 1 by the default fill, 1..2 put in
  bool operator==(const Cell&) const = default;
};

struct PageGeometry {
  std::array<zeb::Rect, kCells> pages{};
  std::array<zeb::Rect, kCells> numberBoxes{};
  std::array<zeb::Rect, kCells> cells{};  // empty for cells that belong to no page
  std::array<zeb::Rect, 4> headers{};     // "Page", "Inputs/Page" left; the same right
};

// ceil(40 / n); 0 for n = 0.
int PageCount(std::uint32_t n);
// The layout of the pages and cells on a page window's client rectangle.
PageGeometry LayoutPages(const zeb::Rect& client, std::uint32_t n);

class InputPages {
 public:
  InputPages();
  std::uint32_t PerPage() const { return n_; }
  int Pages() const { return PageCount(n_); }
  int SelectedPage() const { return page_; }
  int SelectedCell() const { return cell_; }
  const Cell& At(int i) const { return cells_[static_cast<std::size_t>(i)]; }
  Cell& At(int i) { return cells_[static_cast<std::size_t>(i)]; }

  // n = 0 is ignored; the selected page stays inside the new page count.
  void SetPerPage(std::uint32_t n);
  // Selects a page (false when it is out of range or already selected).
  bool SelectPage(int page);
  void SelectCell(int cell) { cell_ = cell; }
  // One page back or forward; false (nothing changes) at either end.
  bool StepPage(bool forward);
  // The cell index of entry i of the selected page (wrapping past 39).
  int PageCellIndex(int i) const;
  // Entry i of the selected page takes item i.
  void SetPageCells(const std::array<Cell, kInputWindows>& items);
  // The selected page's ten input keys and sub-indexes.
  void PageEntries(std::array<std::uint32_t, kInputWindows>& keys, std::array<std::int32_t, kInputWindows>& subs) const;
  // Every cell's caption its index, key and sub-index 0.
  void ClearCells();
  // The default fill from a machine's inputs and its count of numbered inputs.
  void DefaultFill(const MachineState& state, int numberedCount);
  // Whether a cell index is one of the laid-out cells.
  bool IsLiveCell(int i) const { return i >= 0 && i < kCells && i < Pages() * static_cast<int>(n_); }

 private:
  std::array<Cell, kCells> cells_{};
  std::uint32_t n_ = 0;
  int page_ = 0;
  int cell_ = 0;
};

// What a cell takes for an input put into it; nothing for input 255 or out of range.
// quarter 0..3 of a 4K input, part 0..1 of a DP input, or neither (-1) for the whole input.
std::optional<Cell> CellForInput(const MachineState& state, int input, int quarter, int part);

// ---------------------------------------------------------------------------
// Labels

// A character the label edit accepts: 32..90, 97..122 (and backspace while typing).
bool IsLabelChar(char16_t c);
// The stored form: characters outside the alphabet dropped, small letters in
// capitals, at most 20 characters.
QString NormalizeLabelText(const QString& text);
// The text with every occurrence of c removed.
QString RemoveChar(const QString& text, QChar c);
// A label's size in raster units from its text extent in pixels and the inner
// canvas width; the height is at least 64, the width too for a label made or
// changed here (a label reloaded from the machine keeps the width of its text).
enum class LabelWidth { AtLeast64, OfText };
void LabelSize(int cx, int cy, int canvasWidth, std::uint32_t& w, std::uint32_t& h,
               LabelWidth width = LabelWidth::AtLeast64);

// ---------------------------------------------------------------------------
// Machine exchange

// The caption value of an input window with this source, from the first
// input with that slot and port; nothing when no input has them.
std::optional<int> CaptionFor(const MachineState& state, std::uint8_t slot, std::uint8_t port, int sub);
// Writes the layout into the machine's window records (bus records 0..4, input records 0..9).
void WriteLayoutToState(const Layout& layout, MachineState& state);
// Reads the layout from the machine's window records; returns the number of shown input window records.
int ReadLayoutFromState(const MachineState& state, Layout& layout);
// Sets the sources of the ten input window records from the page's keys; writes the captions of the windows it finds.
void SetInputWindowSources(MachineState& state, const std::array<std::uint32_t, kInputWindows>& keys,
                           const std::array<std::int32_t, kInputWindows>& subs, std::array<int, kInputWindows>& captions);
// The sources a thumbnail layout gives the input windows: the machine's inputs in order.
void RebuildInputWindowSources(MachineState& state, std::array<int, kInputWindows>& captions);

// ---------------------------------------------------------------------------
// User layouts (n = 0..2 for user layouts 1..3)

// The file of user layout n; empty when it has no place (user layout 3 without a project).
QString UserLayoutPath(int n);
void SaveUserLayoutFile(const QString& path, const Layout& layout);
// False when the file does not exist (the layout is left as it is).
bool LoadUserLayoutFile(const QString& path, Layout& layout);

}  // namespace zeb::outputs
