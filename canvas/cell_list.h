#pragma once
// The canvas's boxes in drawing and stacking order: layer boxes first in ascending
// layer id, then the plain boxes in the order they were added. The list owns them.
#include <cstddef>
#include <memory>
#include <vector>

#include "canvas/cell.h"

class CellList {
 public:
  std::size_t size() const { return cells_.size(); }
  bool empty() const { return cells_.empty(); }
  CCell* at(std::size_t i) const { return cells_[i].get(); }
  int IndexOf(const CCell* box) const;
  bool Contains(const CCell* box) const { return IndexOf(box) >= 0; }

  void Append(std::unique_ptr<CCell> box) { cells_.push_back(std::move(box)); }
  // Takes the box out of the list; null when it is not in it.
  std::unique_ptr<CCell> Take(const CCell* box);
  void Clear() { cells_.clear(); }

  // Layer id 0 or an empty list: at the head. Otherwise before the first plain box or
  // the first box with a greater layer id; else at the tail. Equal ids keep their order
  // (the new one goes after them).
  CCell* InsertInLayerOrder(std::unique_ptr<CCell> box);
  // Bubble sort by layer id, count - 1 passes, swapping only on a strictly lower later id.
  void SortByLayerId();

  // From the tail: the first box whose canvas rectangle holds the point (right and bottom
  // excluded), that is not hidden and is a layer box or an unlocked plain box.
  CCell* HitTest(zeb::Point p) const;
  // From the head: the first box with that layer id (any kind / layer boxes only).
  CCell* FindByLayerId(int layerId) const;
  CCell* FindLayerCellById(int layerId) const;

  auto begin() const { return cells_.begin(); }
  auto end() const { return cells_.end(); }

 private:
  std::vector<std::unique_ptr<CCell>> cells_;
};
