// The command pane's geometry and state (see the header).
#include "devices/command_grid.h"

#include <algorithm>
#include <cstdlib>

namespace zeb {

// Computes a fixed set of grid positions from the client size and keeps each cell's rectangle,
// position id, selection and visibility on top of them. SetClientSize moves no cell: cells reach
// the positions in Place, so a resize or Adopt takes effect on them after that call. A cell's page
// follows from its index alone, while its position id says where it stands on that page. Press,
// Move and Release make up one drag and share the start point, the start rectangle and the two
// flags.
void CommandGrid::SetClientSize(int w, int h) {
  content_ = Rect{4, 36, w - 4, h - 4};
  const int cw = content_.Width();
  x0_ = content_.left + cw / 2 + 10;
  unit_ = (cw / 2 - 50) / 5;
  cellW_ = std::max(kMinCellWidth, (cw / 2 - 40) / 4);
  // The 130 is where PageButtonRect starts above the bottom. A 1920 x 1080 client gives x0_ 970,
  // cells of 229 x 102 and a pane bottom of 36 + 8 * 112 = 932, above the page buttons at 946.
  cellH_ = std::max(kMinCellHeight, (content_.bottom - 130 - content_.top - 90) / 8);
  for (int k = 0; k < kCellsPerPage; ++k) {
    const int left = x0_ + (k % kColumns) * (cellW_ + kGap);
    const int top = content_.top + kGap + (k / kColumns) * (cellH_ + kGap);
    positions_[std::size_t(k)] = Rect{left, top, left + cellW_, top + cellH_};
  }
  paneBottom_ = content_.top + kRows * (cellH_ + kGap);
}

Rect CommandGrid::PaneRect() const { return Rect{(content_.right + 4) / 2 + 4, 36, content_.right, paneBottom_}; }

Rect CommandGrid::PageButtonRect(int page) const {
  const int left = x0_ + page * (unit_ + kGap);
  return Rect{left, content_.bottom - 130, left + unit_, content_.bottom - 70};
}

Rect CommandGrid::ToolButtonRect(int k) const {
  const int left = x0_ + k * (unit_ + kGap);
  return Rect{left, content_.bottom - 60, left + unit_, content_.bottom};
}

// Replaces a cell already at i, so its selection is lost. The rectangle is the placeholder until
// Place runs, and a position id out of range is clamped so that it can index positions_.
void CommandGrid::Create(int i, int posId) {
  if (i < 0 || i >= kCommandCellCount) return;
  Cell c;
  c.posId = std::clamp(posId, 0, kCellsPerPage - 1);
  c.hidden = i / kCellsPerPage != page_;
  cells_[std::size_t(i)] = c;
}

void CommandGrid::Remove(int i) {
  if (!Has(i)) return;
  cells_[std::size_t(i)].reset();
  // The drag and the just-added mark hold indexes, so they are dropped together with the cell they
  // name.
  if (drag_ == i) {
    drag_ = -1;
    armed_ = moving_ = false;
  }
  if (justAdded_ == i) justAdded_ = -1;
}

void CommandGrid::Clear() {
  for (auto& c : cells_) c.reset();
  justAdded_ = drag_ = -1;
  armed_ = moving_ = false;
}

CommandCellSlots CommandGrid::Slots() const {
  CommandCellSlots s;
  for (int i = 0; i < kCommandCellCount; ++i) s[std::size_t(i)] = Has(i) ? At(i).posId : -1;
  return s;
}

void CommandGrid::Adopt(const CommandCellSlots& cellSlots) {
  Clear();
  for (int i = 0; i < kCommandCellCount; ++i)
    if (cellSlots[std::size_t(i)] >= 0) Create(i, cellSlots[std::size_t(i)]);
}

int CommandGrid::FirstFreeIndexOnPage() const {
  for (int i = page_ * kCellsPerPage; i < (page_ + 1) * kCellsPerPage; ++i)
    if (!Has(i)) return i;
  return -1;
}

// Three ways: Auto Sort puts every cell at (index mod 32); without a command
// just added every cell goes to its own position id; a command just added
// takes the first position no cell of the page covers and the others stay.
std::array<bool, kCommandCellCount> CommandGrid::Place(bool autoSort) {
  std::array<bool, kCommandCellCount> moved{};
  auto moveTo = [&](int i, const Rect& r) {
    Cell& c = At(i);
    if (c.rect != r) moved[std::size_t(i)] = true;
    c.rect = r;
  };
  if (autoSort || justAdded_ < 0) {
    for (int i = 0; i < kCommandCellCount; ++i) {
      if (!Has(i)) continue;
      Cell& c = At(i);
      c.hidden = i / kCellsPerPage != page_;
      if (autoSort) c.posId = i % kCellsPerPage;
      moveTo(i, positions_[std::size_t(c.posId)]);
    }
    return moved;
  }
  // The mark is used up before anything else, so the next Place goes by position ids again.
  const int added = justAdded_;
  justAdded_ = -1;
  if (!Has(added)) return moved;
  for (int k = 0; k < kCellsPerPage; ++k) {
    bool taken = false;
    // Positions count as taken by the cells' current rectangles, not their position ids, so the
    // other cells must have been placed before. With cells on positions 0, 1 and 3 the new one
    // gets 2.
    for (int i = page_ * kCellsPerPage; i < (page_ + 1) * kCellsPerPage && !taken; ++i)
      taken = i != added && Has(i) && At(i).rect == positions_[std::size_t(k)];
    if (taken) continue;
    At(added).posId = k;
    moveTo(added, positions_[std::size_t(k)]);
    break;
  }
  return moved;
}

void CommandGrid::ChoosePage(int p) {
  if (p < 0 || p >= kPages) return;
  page_ = p;
  for (int i = 0; i < kCommandCellCount; ++i)
    if (Has(i)) At(i).hidden = i / kCellsPerPage != page_;
}

bool CommandGrid::PageHasCells(int p) const {
  for (int i = p * kCellsPerPage; i < (p + 1) * kCellsPerPage; ++i)
    if (Has(i)) return true;
  return false;
}

void CommandGrid::SelectOnly(int i) {
  for (int k = 0; k < kCommandCellCount; ++k)
    if (Has(k)) At(k).selected = k == i;
}

int CommandGrid::FirstSelected() const {
  for (int k = 0; k < kCommandCellCount; ++k)
    if (Has(k) && At(k).selected) return k;
  return -1;
}

// With cells 3, 7 and 34 and cell 7 selected, Page Down finds nothing after 7, turns to page 1 and
// sends 34; Page Up from 34 comes back to 7. Without a selection only the page can change.
CommandGrid::Step CommandGrid::StepKey(bool down) {
  const int first = page_ * kCellsPerPage, last = first + kCellsPerPage - 1;
  // s: the selected cell of this page (the last one going down, the first going up).
  int s = -1;
  for (int i = first; i <= last; ++i)
    if (Has(i) && At(i).selected && (down || s < 0)) s = i;
  bool atEdge = s < 0;
  if (!atEdge) {
    atEdge = true;
    if (down) {
      for (int i = s + 1; i <= last && atEdge; ++i) atEdge = !Has(i);
    } else {
      for (int i = first; i < s && atEdge; ++i) atEdge = !Has(i);
    }
  }
  Step out;
  if (atEdge) {
    const int next = down ? page_ + 1 : page_ - 1;
    // Past the first or last page the key is swallowed and the selection stays.
    if (next < 0 || next >= kPages) {
      out.consumed = true;
      return out;
    }
    // Only the neighbouring page is tried; when it is empty the page stays and the search below
    // finds nothing to send.
    if (PageHasCells(next)) ChoosePage(next);
  }
  if (s < 0) return out;
  const int f = page_ * kCellsPerPage, l = f + kCellsPerPage - 1;
  int k = -1;
  if (down) {
    for (int i = std::max(f, s + 1); i <= l && k < 0; ++i)
      if (Has(i)) k = i;
  } else {
    for (int i = std::min(l, s - 1); i >= f && k < 0; --i)
      if (Has(i)) k = i;
  }
  if (k >= 0) {
    At(s).selected = false;
    At(k).selected = true;
    out.send = k;
  }
  return out;
}

bool CommandGrid::Press(Point p, bool editMode) {
  drag_ = -1;
  armed_ = moving_ = false;
  int hit = -1;
  for (int i = page_ * kCellsPerPage; i < (page_ + 1) * kCellsPerPage && hit < 0; ++i)
    if (Has(i) && At(i).rect.Contains(p)) hit = i;
  SelectOnly(hit);
  if (hit < 0) return false;
  drag_ = hit;
  if (editMode) {
    armed_ = true;
    start_ = p;
    startRect_ = At(hit).rect;
  }
  return armed_;
}

bool CommandGrid::Move(Point p) {
  if (!armed_ || !Has(drag_)) return false;
  // Both axes must stay within the threshold to hold the cell still: from x = 1000, 1060 waits and
  // 1061 starts the drag. After that moving_ keeps the cell following even close to the start.
  if (!moving_ && std::abs(p.x - start_.x) <= kDragThreshold && std::abs(p.y - start_.y) <= kDragThreshold) return false;
  moving_ = true;
  Rect& r = At(drag_).rect;
  r = Rect{p.x, p.y, p.x + r.Width(), p.y + r.Height()};
  return true;
}

void CommandGrid::Release(Point p) {
  start_ = Point{-1, -1};
  // Read before the flags are cleared; a plain click in Edit Mode therefore leaves the cell where
  // it is.
  const bool wasMoving = armed_ && moving_ && Has(drag_);
  armed_ = moving_ = false;
  if (wasMoving) {
    Cell& d = At(drag_);
    int pos = -1;
    for (int k = 0; k < kCellsPerPage && pos < 0; ++k)
      if (positions_[std::size_t(k)].Contains(p)) pos = k;
    if (pos < 0) {
      d.rect = startRect_;
    } else {
      // The dragged cell is left out because its own rectangle has followed the pointer and could
      // match. The other cell receives startRect_, since the dragged cell's rectangle no longer
      // tells where it came from.
      int other = -1;
      for (int i = page_ * kCellsPerPage; i < (page_ + 1) * kCellsPerPage && other < 0; ++i)
        if (i != drag_ && Has(i) && At(i).rect.Contains(p)) other = i;
      if (other >= 0) {
        Cell& o = At(other);
        const int dragPos = d.posId;
        d.rect = o.rect;
        d.posId = o.posId;
        o.rect = startRect_;
        o.posId = dragPos;
      } else {
        d.rect = positions_[std::size_t(pos)];
        d.posId = pos;
      }
    }
  }
  drag_ = -1;
}

}  // namespace zeb
