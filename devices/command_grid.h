#pragma once
// The command pane of the media-server page as geometry and state, without
// widgets: 160 command cells on 5 pages of 4 x 8 grid positions, the current
// page, where each cell stands (its position id), selection, paging by key and
// the Edit Mode drag. The page owns one and turns its answers into repaints,
// button moves and sends.
#include <array>
#include <optional>

#include "core/rect.h"
#include "devices/protocol/device_file.h"

namespace zeb {

class CommandGrid {
 public:
  static constexpr int kPages = kCommandCellCount / kCellsPerPage;
  static constexpr int kColumns = 4, kRows = 8, kGap = 10;
  static constexpr int kMinCellWidth = 160, kMinCellHeight = 72;
  static constexpr int kDragThreshold = 60;

  struct Cell {
    Rect rect{10, 10, 20, 20};  // placeholder until laid out
    int posId = 0;
    bool selected = false;
    bool hidden = false;
  };

  // The grid for a page client area of w x h pixels: cell size, the 32
  // positions, the pane's bottom, and the page and tool buttons.
  void SetClientSize(int w, int h);
  const Rect& Position(int k) const { return positions_[std::size_t(k)]; }
  int CellWidth() const { return cellW_; }
  int CellHeight() const { return cellH_; }
  int PaneBottom() const { return paneBottom_; }
  // The pane rectangle that takes clicks: right half, from the title to the bottom of the grid.
  Rect PaneRect() const;
  // Page buttons 0..4, then Add Command, Edit Command, Edit Mode, Auto Sort.
  Rect PageButtonRect(int page) const;
  Rect ToolButtonRect(int k) const;

  // Cells: present or not, by command index.
  bool Has(int i) const { return i >= 0 && i < kCommandCellCount && cells_[std::size_t(i)].has_value(); }
  const Cell& At(int i) const { return *cells_[std::size_t(i)]; }
  Cell& At(int i) { return *cells_[std::size_t(i)]; }
  void Create(int i, int posId = 0);
  void Remove(int i);
  void Clear();
  // The position ids the device file keeps (-1 where no cell is).
  CommandCellSlots Slots() const;
  // Creates a cell for every slot >= 0 at its position id.
  void Adopt(const CommandCellSlots& cellSlots);

  // The first index of the current page without a cell; -1 when the page is full.
  int FirstFreeIndexOnPage() const;
  void MarkJustAdded(int i) { justAdded_ = i; }
  int JustAdded() const { return justAdded_; }

  // Places the cells (see the three ways in the .cpp). autoSort: every cell to
  // position (index mod 32). Returns the indexes of the cells that moved.
  std::array<bool, kCommandCellCount> Place(bool autoSort);

  int CurrentPage() const { return page_; }
  // Makes p the current page and shows only its cells.
  void ChoosePage(int p);
  bool PageHasCells(int p) const;

  // Selects i alone (-1: none).
  void SelectOnly(int i);
  int FirstSelected() const;

  // Page Down (down = true) / Page Up. consumed: the key goes no further;
  // send: the index to select and send, -1 for none. The page may change.
  struct Step {
    bool consumed = false;
    int send = -1;
  };
  Step StepKey(bool down);

  // The mouse in the pane. Press selects the cell under the point (and arms a
  // drag in Edit Mode); Move drags it once the pointer is more than 60 pixels
  // away; Release drops it: on another cell the two change places, on a free
  // position it takes that place, elsewhere it goes back.
  bool Press(Point p, bool editMode);  // true when the drag is armed
  bool Move(Point p);                  // true when the dragged cell moved
  void Release(Point p);
  int Dragged() const { return drag_; }
  bool Armed() const { return armed_; }

 private:
  std::array<std::optional<Cell>, kCommandCellCount> cells_{};
  std::array<Rect, kCellsPerPage> positions_{};
  Rect content_{};
  int x0_ = 0, unit_ = 0;
  int cellW_ = kMinCellWidth, cellH_ = kMinCellHeight, paneBottom_ = 0;
  int page_ = 0;
  int justAdded_ = -1;
  int drag_ = -1;
  bool armed_ = false, moving_ = false;
  Point start_{-1, -1};
  Rect startRect_{};
};

}  // namespace zeb
