/*
 * Owns the boxes and uses their order for both stacking and lookup: insertion places a layer box
 * by its id, and HitTest walks from the tail so that the topmost box wins. Lookups hand out plain
 * pointers that stay owned by the list; only Take gives ownership away.
 */
#include "canvas/cell_list.h"

#include <utility>

int CellList::IndexOf(const CCell* box) const {
  for (std::size_t i = 0; i < cells_.size(); ++i)
    if (cells_[i].get() == box) return int(i);
  return -1;
}

std::unique_ptr<CCell> CellList::Take(const CCell* box) {
  const int i = IndexOf(box);
  if (i < 0) return nullptr;
  // Moved out before the erase, which then drops an empty slot instead of deleting the box.
  std::unique_ptr<CCell> out = std::move(cells_[std::size_t(i)]);
  cells_.erase(cells_.begin() + i);
  return out;
}

CCell* CellList::InsertInLayerOrder(std::unique_ptr<CCell> box) {
  CCell* raw = box.get();
  if (!raw) return nullptr;
  if (raw->GetLayerId() == 0 || cells_.empty()) {
    cells_.insert(cells_.begin(), std::move(box));
    return raw;
  }
  for (auto it = cells_.begin(); it != cells_.end(); ++it) {
    if ((*it)->IsPlain() || (*it)->GetLayerId() > raw->GetLayerId()) {
      // Inserting invalidates the iterator, so the loop must end here.
      cells_.insert(it, std::move(box));
      return raw;
    }
  }
  cells_.push_back(std::move(box));
  return raw;
}

// Plain boxes are compared by id too, so they stay behind the layer boxes only while their id is
// not lower.
void CellList::SortByLayerId() {
  const std::size_t n = cells_.size();
  for (std::size_t pass = 1; pass < n; ++pass)
    for (std::size_t i = 0; i + 1 < n; ++i)
      if (cells_[i + 1]->GetLayerId() < cells_[i]->GetLayerId()) std::swap(cells_[i], cells_[i + 1]);
}

CCell* CellList::HitTest(zeb::Point p) const {
  for (auto it = cells_.rbegin(); it != cells_.rend(); ++it) {
    CCell* c = it->get();
    zeb::Rect r = c->GetCanvasRect();
    r.Normalize();
    if (!r.Contains(p) || c->IsHidden()) continue;
    if (!c->IsPlain() || !c->IsLocked()) return c;
  }
  return nullptr;
}

CCell* CellList::FindByLayerId(int layerId) const {
  for (const auto& c : cells_)
    if (c->GetLayerId() == layerId) return c.get();
  return nullptr;
}

CCell* CellList::FindLayerCellById(int layerId) const {
  for (const auto& c : cells_)
    if (!c->IsPlain() && c->GetLayerId() == layerId) return c.get();
  return nullptr;
}
