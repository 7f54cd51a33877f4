// Box and canvas geometry without a window: conversions, grips, resizing, bounds,
// the box list, snapping and the byte form. Expected values are worked out by hand.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "canvas/canvas_geometry.h"
#include "canvas/cell.h"
#include "canvas/cell_list.h"
#include "canvas/cell_serial.h"
#include "canvas/snap.h"

using zeb::Point;
using zeb::Rect;

namespace {

std::unique_ptr<CCell> LayerBox(int layerId, Rect r = {0, 0, 10, 10}) {
  auto c = std::make_unique<CCell>(r, 0);
  c->SetLayerId(layerId);
  return c;
}
std::unique_ptr<CCell> PlainBox(Rect r = {0, 0, 10, 10}) {
  auto c = std::make_unique<CCell>(r, 0);
  c->SetPlain(true);
  return c;
}
std::vector<int> Ids(const CellList& l) {
  std::vector<int> v;
  for (const auto& c : l) v.push_back(c->GetLayerId());
  return v;
}

}  // namespace

TEST(CanvasConversion, DeviceToCanvasTable) {
  struct Case {
    Rect device;
    double scale;
    int w, h;
    Rect canvas;
  } cases[] = {
      {{1920, 0, 3840, 1080}, 6.0, 642, 182, {320, 0, 640, 180}},
      {{1920, 0, 3840, 1080}, 6.0, 641, 182, {320, 0, 641, 180}},  // one short of the client: sticks
      {{0, 0, 3846, 600}, 6.0, 640, 480, {0, 0, 640, 100}},         // 641, one past: the client width
      {{0, 0, 6000, 600}, 6.0, 640, 480, {0, 0, 640, 100}},         // far past: cut at the client
      {{1, 1, 601, 61}, 6.0, 1000, 1000, {0, 0, 100, 10}},          // left and top 1 map to 0
      {{2, 2, 602, 62}, 6.0, 1000, 1000, {0, 0, 100, 10}},          // 2/6 = 0.33 rounds to 0
      {{3, 3, 603, 63}, 6.0, 1000, 1000, {1, 1, 101, 11}},          // 0.5 rounds up
      {{1, 1, 101, 51}, 1.0, 1000, 1000, {0, 0, 100, 50}},          // at full scale 1 still maps to 0
      {{1, 1, 201, 101}, 2.0, 1000, 1000, {0, 0, 100, 50}},         // 0.5 would round up to 1
      {{2, 2, 202, 102}, 2.0, 1000, 1000, {1, 1, 101, 51}},         // from 2 on the plain division
      {{3, 3, 203, 103}, 2.0, 1000, 1000, {2, 2, 102, 52}},         // 1.5 rounds up
      {{960, 540, 1920, 1080}, 6.0, 1000, 1000, {160, 90, 320, 180}},
  };
  // A zero scale (no placement yet) gives infinities: held at the int range, not converted undefined.
  constexpr int kMax = std::numeric_limits<int>::max();
  EXPECT_EQ(zeb::canvas::DeviceToCanvasRect({10, 10, 20, 20}, 0.0, 0.0, 640, 480), (Rect{640, 480, kMax, kMax}));
  EXPECT_EQ(zeb::canvas::DeviceToCanvasRect({20, 20, 10, 10}, 0.0, 0.0, 640, 480).right, kMax);
  for (const Case& c : cases) {
    EXPECT_EQ(zeb::canvas::DeviceToCanvasRect(c.device, c.scale, c.scale, c.w, c.h), c.canvas)
        << c.device.left << "," << c.device.top << "," << c.device.right << "," << c.device.bottom << " at " << c.w;
  }
}

TEST(CanvasConversion, CanvasToDeviceTable) {
  struct Case {
    Rect canvas;
    double scale;
    Rect device;
  } cases[] = {
      {{1, 10, 101, 60}, 6.0, {0, 60, 600, 360}},  // left 1 gives 0; the width converted on its own
      {{0, 0, 160, 90}, 6.0, {0, 0, 960, 540}},
      {{2, 2, 12, 12}, 6.0, {12, 12, 72, 72}},
      {{3, 3, 4, 4}, 1.5, {5, 5, 7, 7}},  // 4.5 -> 5, width 1.5 -> 2
      {{1, 1, 11, 11}, 1.0, {0, 0, 10, 10}},  // at full scale too, left and top 1 give 0
      {{1, 1, 11, 11}, 2.0, {0, 0, 20, 20}},
      {{177, 33, 337, 123}, 6.0, {1062, 198, 2022, 738}},
  };
  for (const Case& c : cases) EXPECT_EQ(zeb::canvas::CanvasToDeviceRect(c.canvas, c.scale, c.scale), c.device);
}

TEST(CanvasConversion, CropToPreviewPictureTable) {
  struct Case {
    Rect reference, crop;
    bool ok;
    Rect preview;
  } cases[] = {
      {{0, 0, 1920, 1080}, {0, 0, 1920, 1080}, true, {0, 0, 352, 240}},
      {{0, 0, 1920, 1080}, {960, 540, 1920, 1080}, true, {176, 120, 352, 240}},
      {{0, 0, 3840, 2160}, {0, 0, 1920, 1080}, true, {0, 0, 176, 120}},
      {{0, 0, 1000, 1000}, {1, 1, 334, 334}, true, {0, 0, 117, 79}},  // both ends truncated
      {{0, 0, 0, 1080}, {0, 0, 10, 10}, false, {7, 7, 7, 7}},         // no reference: left as it was
  };
  for (const Case& c : cases) {
    Rect got{7, 7, 7, 7};
    EXPECT_EQ(zeb::canvas::CropToPreviewRect(c.reference, c.crop, got), c.ok);
    EXPECT_EQ(got, c.preview) << c.crop.left << "," << c.crop.top << " of " << c.reference.Width();
  }
}

TEST(CanvasBox, GripZonesForMouseAndPen) {
  auto layer = LayerBox(0, {100, 100, 300, 200});
  auto plain = PlainBox({100, 100, 300, 200});
  struct Case {
    Point p;
    int mouse, pen;
  } cases[] = {
      {{100, 106}, 0, 0},  // 6 below the top-left corner, in the left strip: the left edge, not the corner
      {{100, 104}, 5, 5},  // above T + 5: the corner
      {{125, 102}, 1, 5},  // the pen's corner is 30 wide
      {{285, 185}, 4, 8},
      {{112, 150}, 0, 0},  // zone edges are included
      {{113, 150}, 4, 0},
      {{295, 150}, 2, 2},
      {{200, 195}, 3, 3},
      {{200, 101}, 1, 1},
      {{295, 105}, 7, 7},
      {{105, 195}, 6, 6},
      {{300, 200}, 8, 8},  // the bottom-right point itself
      {{301, 150}, 9, 9},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(layer->HitTestGrip(c.p), c.mouse) << "mouse " << c.p.x << "," << c.p.y;
    GripInputScope pen(true);
    EXPECT_EQ(layer->HitTestGrip(c.p), c.pen) << "pen " << c.p.x << "," << c.p.y;
  }
  EXPECT_EQ(plain->HitTestGrip({300, 200}), 4);  // edges included: only moved
  EXPECT_EQ(plain->HitTestGrip({100, 150}), 4);
  EXPECT_EQ(plain->HitTestGrip({301, 200}), 9);
  EXPECT_EQ(CCell::GripSize(), GRIP_SIZE);  // outside a pen event
  {
    GripInputScope pen(true);
    EXPECT_EQ(layer->GetGripRect(8), (Rect{270, 170, 300, 200}));
  }
  EXPECT_EQ(layer->GetGripRect(8), (Rect{288, 188, 300, 200}));
  EXPECT_EQ(layer->GetGripRect(0), (Rect{100, 105, 112, 188}));
  EXPECT_EQ(layer->GetGripRect(11), Rect{});
}

TEST(CanvasBox, ResizeKeepsEightByEightAndBounds) {
  const Rect client{0, 0, 640, 480};
  struct Case {
    int zone;
    Point p;
    Rect result;
  } cases[] = {
      {0, {196, 150}, {192, 100, 200, 200}},  // 4 left of the right edge: 8 wide, anchored right
      {0, {250, 150}, {192, 100, 200, 200}},  // dragged past the right edge
      {2, {104, 150}, {100, 100, 108, 200}},
      {1, {150, 199}, {100, 192, 200, 200}},
      {3, {150, 101}, {100, 100, 200, 108}},
      {8, {103, 103}, {100, 100, 108, 108}},
      {5, {50, 40}, {50, 40, 200, 200}},
      {6, {198, 300}, {192, 100, 200, 300}},
      {7, {700, 20}, {100, 20, 640, 200}},  // cut at the client's right
      {8, {300, 500}, {100, 100, 300, 480}},
      {4, {300, 300}, {100, 100, 200, 200}},  // the move zone resizes nothing
  };
  for (const Case& c : cases) {
    auto box = LayerBox(0, {100, 100, 200, 200});
    box->ResizeByGrip(client, c.zone, c.p);
    EXPECT_EQ(box->GetCanvasRect(), c.result) << "zone " << c.zone;
  }
}

TEST(CanvasBox, KeepInBoundsMovesAndClampCuts) {
  const Rect client{0, 0, 640, 480};
  auto box = LayerBox(0, {100, 100, 200, 200});
  box->SetBounds({50, 50, 400, 300});
  struct Case {
    Rect in, out;
  } keep[] = {
      {{10, 100, 110, 150}, {50, 100, 150, 150}},    // left of the bounds: keeps its width
      {{0, 60, 500, 100}, {50, 60, 400, 100}},       // wider than the bounds: cut to their width
      {{350, 280, 450, 330}, {300, 250, 400, 300}},  // past the far corner: moved back
      {{-20, -20, 30, 30}, {50, 50, 100, 100}},
  };
  for (const Case& c : keep) {
    Rect r = c.in;
    box->KeepInBounds(client, r);
    EXPECT_EQ(r, c.out);
  }
  Rect outside{500, 400, 600, 450};
  box->ClampToBounds(client, 8, outside);
  EXPECT_EQ(outside, Rect{});  // wholly outside the bounds: empty
  Rect partly{300, 200, 500, 400};
  box->ClampToBounds(client, 8, partly);
  EXPECT_EQ(partly, (Rect{300, 200, 400, 300}));

  // Without bounds the client is the limit; a proposed move past it is refused.
  auto free = LayerBox(0, {100, 100, 200, 200});
  Rect neg{-1, 100, 99, 200};
  free->TryMoveInBounds(client, neg);
  EXPECT_EQ(free->GetCanvasRect(), (Rect{100, 100, 200, 200}));
  Rect past{541, 100, 641, 200};
  free->TryMoveInBounds(client, past);
  EXPECT_EQ(free->GetCanvasRect(), (Rect{100, 100, 200, 200}));
  Rect ok{540, 380, 640, 480};
  free->TryMoveInBounds(client, ok);
  EXPECT_EQ(free->GetCanvasRect(), ok);
}

TEST(CanvasBox, DeviceRectNormalisedNonNegative) {
  CCell box({0, 0, 1, 1}, 0);
  box.SetDeviceRect({100, -20, -30, 50});
  EXPECT_EQ(box.GetDeviceRect(), (Rect{0, 0, 100, 50}));
  EXPECT_EQ(box.GetLayerId(), LAYER_ID_NONE);
  EXPECT_EQ(box.GetPrevCanvasRect(), (Rect{0, 0, 1, 1}));
}

TEST(CanvasList, InsertSortAndTailFirstHitTest) {
  CellList list;
  list.Append(LayerBox(1));
  list.Append(LayerBox(5));
  list.Append(PlainBox());
  list.Append(PlainBox());
  list.at(2)->SetLayerId(LAYER_ID_NONE);
  list.at(3)->SetLayerId(LAYER_ID_NONE);
  list.InsertInLayerOrder(LayerBox(3));
  EXPECT_EQ(Ids(list), (std::vector<int>{1, 3, 5, 255, 255}));
  list.InsertInLayerOrder(LayerBox(0));
  EXPECT_EQ(Ids(list), (std::vector<int>{0, 1, 3, 5, 255, 255}));
  CCell* second3 = list.InsertInLayerOrder(LayerBox(3));
  EXPECT_EQ(list.IndexOf(second3), 3);  // after the earlier 3

  CellList empty;
  empty.InsertInLayerOrder(LayerBox(7));
  EXPECT_EQ(Ids(empty), (std::vector<int>{7}));

  // Bubble sort: equal ids keep their order, plain boxes end at the tail.
  CellList s;
  s.Append(LayerBox(5));
  CCell* a2 = s.at(0);
  s.Append(LayerBox(2));
  a2 = s.at(1);
  auto p = PlainBox();
  p->SetLayerId(LAYER_ID_NONE);
  s.Append(std::move(p));
  s.Append(LayerBox(1));
  s.Append(LayerBox(2));
  CCell* b2 = s.at(4);
  s.SortByLayerId();
  EXPECT_EQ(Ids(s), (std::vector<int>{1, 2, 2, 5, 255}));
  EXPECT_LT(s.IndexOf(a2), s.IndexOf(b2));

  // Hit test from the tail: where a layer box and an unlocked plain box overlap, the plain box.
  CellList h;
  CCell* layer = h.InsertInLayerOrder(LayerBox(0, {0, 0, 100, 100}));
  h.Append(PlainBox({50, 50, 150, 150}));
  CCell* plain = h.at(1);
  EXPECT_EQ(h.HitTest({60, 60}), plain);
  EXPECT_EQ(h.HitTest({10, 10}), layer);
  EXPECT_EQ(h.HitTest({150, 60}), nullptr);  // right edge excluded
  EXPECT_EQ(h.HitTest({149, 149}), plain);
  plain->SetLocked(true);
  EXPECT_EQ(h.HitTest({60, 60}), layer);  // a locked plain box is passed through
  EXPECT_EQ(h.HitTest({120, 120}), nullptr);
  layer->SetLocked(true);
  EXPECT_EQ(h.HitTest({10, 10}), layer);  // a locked layer box is still hit
  layer->SetVisible(0);
  EXPECT_EQ(h.HitTest({10, 10}), nullptr);
  EXPECT_EQ(h.FindByLayerId(0), layer);
  EXPECT_EQ(h.FindLayerCellById(LAYER_ID_NONE), nullptr);
}

// ---- snapping ---------------------------------------------------------------

namespace {
constexpr Rect kTargetCanvas{100, 100, 200, 200};
constexpr Rect kUnit{0, 0, 1, 1};
struct SnapScene {
  CCell target;
  CCell moving;
  zeb::canvas::SnapInput in{false, 6.0, 6.0};
  SnapScene() : target(kTargetCanvas, 0), moving(kUnit, 0) {
    target.SetDeviceRect({600, 600, 1200, 1200});
    moving.SetDeviceRect({300, 700, 600, 1000});
  }
  int Test(Rect m) {
    const Rect before = m;
    const Rect dev = moving.GetDeviceRect();
    const int k = zeb::canvas::SnapToNeighbour(m, target.GetCanvasRect(), target, moving, in, false);
    EXPECT_EQ(m, before) << "test mode moved the rectangle";
    EXPECT_EQ(moving.GetDeviceRect(), dev) << "test mode changed the device rectangle";
    return k;
  }
  int Apply(Rect& m) { return zeb::canvas::SnapToNeighbour(m, target.GetCanvasRect(), target, moving, in, true); }
};
}  // namespace

TEST(CanvasSnap, ToleranceCornersFirstAndTestModeChangesNothing) {
  SnapScene s;
  struct Case {
    Rect m;
    int kind;
  } cases[] = {
      {{48, 120, 98, 170}, SNAP_MARKER_LEFT},          // right edge 2 left of the target's left: matches
      {{47, 120, 97, 170}, SNAP_MARKER_NONE},          // 3: no match
      {{49, 101, 99, 151}, SNAP_MARKER_TOP_LEFT},      // tops within 2 as well: the corner wins
      {{30, 150, 99, 200}, SNAP_MARKER_BOTTOM_LEFT},   // equal bottoms: the corner variant
      {{101, 20, 151, 70}, SNAP_MARKER_NONE},          // left edges in line but wholly above
      {{101, 48, 151, 99}, SNAP_MARKER_TOP_LEFT},      // ... unless its bottom is near the top
      {{202, 120, 252, 170}, SNAP_MARKER_RIGHT},
      {{120, 201, 170, 251}, SNAP_MARKER_BOTTOM},
      {{120, 40, 170, 98}, SNAP_MARKER_TOP},
      {{198, 198, 250, 250}, SNAP_MARKER_BOTTOM_RIGHT},
      {{150, 150, 180, 180}, SNAP_MARKER_NONE},        // inside, no edge near
  };
  for (const Case& c : cases) EXPECT_EQ(s.Test(c.m), c.kind) << c.m.left << "," << c.m.top;
}

TEST(CanvasSnap, ApplyPlacesCanvasAndCopiesDeviceEdges) {
  // Corner, moving: translated; device right/top from the target's left/top, size kept.
  {
    SnapScene s;
    Rect m{49, 101, 99, 151};
    EXPECT_EQ(s.Apply(m), SNAP_MARKER_TOP_LEFT);
    EXPECT_EQ(m, (Rect{50, 100, 100, 150}));
    EXPECT_EQ(s.moving.GetDeviceRect(), (Rect{300, 600, 600, 900}));
  }
  // Corner, resizing a layer box: only the matched device edges move.
  {
    SnapScene s;
    s.in.resizing = true;
    s.moving.SetDeviceRect({290, 610, 590, 1000});
    Rect m{49, 101, 99, 151};
    EXPECT_EQ(s.Apply(m), SNAP_MARKER_TOP_LEFT);
    EXPECT_EQ(m, (Rect{50, 100, 100, 150}));
    EXPECT_EQ(s.moving.GetDeviceRect(), (Rect{290, 600, 600, 1000}));
  }
  // A plain box keeps its device size even while resizing.
  {
    SnapScene s;
    s.in.resizing = true;
    s.moving.SetPlain(true);
    s.moving.SetDeviceRect({290, 610, 590, 1000});
    Rect m{49, 101, 99, 151};
    s.Apply(m);
    EXPECT_EQ(s.moving.GetDeviceRect(), (Rect{300, 600, 600, 990}));
  }
  // Edge: device right from the target, the top from the placed canvas rectangle.
  {
    SnapScene s;
    Rect m{48, 120, 98, 170};
    EXPECT_EQ(s.Apply(m), SNAP_MARKER_LEFT);
    EXPECT_EQ(m, (Rect{50, 120, 100, 170}));
    EXPECT_EQ(s.moving.GetDeviceRect(), (Rect{300, 720, 600, 1020}));
  }
  // Bottom edge, resizing a layer box: bottom from the target, left from the canvas, width kept.
  {
    SnapScene s;
    s.in.resizing = true;
    Rect m{120, 40, 170, 199};
    EXPECT_EQ(s.Apply(m), SNAP_MARKER_BOTTOM);
    EXPECT_EQ(m, (Rect{120, 41, 170, 200}));
    EXPECT_EQ(s.moving.GetDeviceRect(), (Rect{720, 700, 1020, 1200}));
  }
}

TEST(CanvasBox, ByteFormRoundTrip) {
  CCell box({1, -2, 300, 400}, 0x1234);
  box.SetSelected(true);
  box.SetVisible(0);
  zeb::LeWriter w;
  box.Store(w);
  const std::vector<std::uint8_t> expected = {0x01, 0x00, 0x00, 0x00, 0xFE, 0xFF, 0xFF, 0xFF, 0x2C, 0x01, 0x00,
                                              0x00, 0x90, 0x01, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x34, 0x12};
  EXPECT_EQ(w.data(), expected);  // the selected bit is not stored
  EXPECT_FALSE(box.IsSelected());

  CCell back;
  zeb::LeReader r(w.data());
  ASSERT_TRUE(back.Load(r));
  EXPECT_EQ(back.GetCanvasRect(), (Rect{1, -2, 300, 400}));
  EXPECT_EQ(back.GetFlags(), 2u);
  EXPECT_EQ(back.GetId(), 0x1234);

  CCell shortBox({5, 5, 6, 6}, 0);
  zeb::LeReader cut(w.data().data(), w.data().size() - 1);
  EXPECT_FALSE(shortBox.Load(cut));
  EXPECT_EQ(shortBox.GetCanvasRect(), (Rect{5, 5, 6, 6}));
}
