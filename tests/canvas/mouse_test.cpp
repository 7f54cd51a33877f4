// Mouse editing on the canvas with real mouse events: selection, moves, resizes,
// snapping at the release, the messages to the host page, the fit by double-click.
#include <QMouseEvent>
#include <QPainter>
#include <QPointingDevice>
#include <QTest>
#include <gtest/gtest.h>

#include "canvas_support.h"
#include "ui/scroll_helper.h"

using canvas_test::Msg;
using canvas_test::Scene;
using canvas_test::W;
using zeb::Rect;

namespace {

void Drag(QWidget* w, QPoint from, QPoint to, Qt::KeyboardModifiers mods = {}) {
  QTest::mousePress(w, Qt::LeftButton, mods, from);
  QTest::mouseMove(w, to);
  QTest::mouseRelease(w, Qt::LeftButton, mods, to);
}

}  // namespace

TEST(CanvasMouse, MoveKeepsDeviceSizeAndSnapsAtRelease) {
  struct Case {
    int dx;
    Rect canvas, device;
  } cases[] = {
      // Tops in line with output 0's top: placed exactly, the x from the canvas.
      {170, {177, 33, 337, 123}, {1062, 198, 2022, 738}},
      // Right edge 1 past output 0's right: its top-right corner, device edges copied.
      {161, {167, 33, 327, 123}, {1002, 198, 1962, 738}},
  };
  for (const Case& c : cases) {
    Scene s;
    ASSERT_EQ(s.layer->GetCanvasRect(), (Rect{7, 33, 167, 123}));
    ASSERT_EQ(s.layer->GetDeviceRect(), (Rect{42, 198, 1002, 738}));
    Drag(s.canvas, {87, 78}, {87 + c.dx, 78});
    EXPECT_EQ(s.layer->GetCanvasRect(), c.canvas) << c.dx;
    EXPECT_EQ(s.layer->GetDeviceRect(), c.device) << c.dx;
    EXPECT_EQ(s.host.Take(), (std::vector<Msg>{{UM_CELL_SELECTED, W(s.layer), 0}, {UM_CELL_CHANGED, W(s.layer), 0}}));
    EXPECT_EQ(s.canvas->GetSelectedCell(), s.layer);
    EXPECT_EQ(s.canvas->SnapMarker(), SNAP_MARKER_NONE);
    EXPECT_FALSE(s.canvas->HasCapture());
  }
}

TEST(CanvasMouse, SnapMarkerShowsDuringTheMoveOnly) {
  Scene s;
  QTest::mousePress(s.canvas, Qt::LeftButton, {}, {87, 78});
  QTest::mouseMove(s.canvas, {248, 78});
  EXPECT_EQ(s.canvas->SnapMarker(), SNAP_MARKER_TOP_RIGHT);
  EXPECT_EQ(s.canvas->SnapMarkerRect(), s.out0->GetCanvasRect());
  // The box follows the mouse freely while the marker shows.
  EXPECT_EQ(s.layer->GetCanvasRect(), (Rect{168, 33, 328, 123}));
  QTest::mouseRelease(s.canvas, Qt::LeftButton, {}, {248, 78});
  EXPECT_EQ(s.canvas->SnapMarker(), SNAP_MARKER_NONE);
  EXPECT_EQ(s.layer->GetCanvasRect(), (Rect{167, 33, 327, 123}));
}

TEST(CanvasMouse, ClicksPostOnlyTheSelection) {
  // Press and release in place.
  {
    Scene s;
    QTest::mouseClick(s.canvas, Qt::LeftButton, {}, {87, 78});
    EXPECT_EQ(s.host.Take(), (std::vector<Msg>{{UM_CELL_SELECTED, W(s.layer), 0}}));
  }
  // A drag that comes back to the press point is a click, though the box moved meanwhile.
  {
    Scene s;
    QTest::mousePress(s.canvas, Qt::LeftButton, {}, {87, 78});
    QTest::mouseMove(s.canvas, {120, 100});
    QTest::mouseMove(s.canvas, {87, 78});
    QTest::mouseRelease(s.canvas, Qt::LeftButton, {}, {87, 78});
    EXPECT_EQ(s.host.Take(), (std::vector<Msg>{{UM_CELL_SELECTED, W(s.layer), 0}}));
    EXPECT_EQ(s.layer->GetCanvasRect(), (Rect{7, 33, 167, 123}));
  }
  // A press on empty canvas or on a passive output: nothing, the selection stays.
  {
    Scene s;
    s.canvas->SelectCell(s.layer);
    QTest::mouseClick(s.canvas, Qt::LeftButton, {}, {500, 100});  // output 1, passive
    QTest::mouseClick(s.canvas, Qt::LeftButton, {}, {700, 500});  // nothing
    EXPECT_TRUE(s.host.Take().empty());
    EXPECT_EQ(s.canvas->GetSelectedCell(), s.layer);
  }
}

TEST(CanvasMouse, LockedLayerIsSelectedButNeverMoves) {
  Scene s;
  s.canvas->LockLayerCells(true);
  Drag(s.canvas, {87, 78}, {257, 120});
  EXPECT_EQ(s.layer->GetCanvasRect(), (Rect{7, 33, 167, 123}));
  EXPECT_EQ(s.layer->GetDeviceRect(), (Rect{42, 198, 1002, 738}));
  EXPECT_EQ(s.host.Take(), (std::vector<Msg>{{UM_CELL_SELECTED, W(s.layer), 0}}));
  EXPECT_EQ(s.canvas->GetSelectedCell(), s.layer);
}

TEST(CanvasMouse, ControlClickTogglesFlagsAndLeavesNoSelection) {
  Scene s;
  CCell* second = s.canvas->SetLayerCell(300, 300, 3000, 600, QStringLiteral("[ 2 ]_B"), 1, 3, 1);
  const Rect r2 = second->GetCanvasRect();
  const QPoint in2((r2.left + r2.right) / 2, (r2.top + r2.bottom) / 2);
  s.canvas->SelectCell(s.layer);
  QTest::mouseClick(s.canvas, Qt::LeftButton, Qt::ControlModifier, in2);
  EXPECT_TRUE(second->IsSelected());
  EXPECT_FALSE(s.layer->IsSelected());
  EXPECT_EQ(s.canvas->GetSelectedCell(), nullptr);
  QTest::mouseClick(s.canvas, Qt::LeftButton, Qt::ControlModifier, {87, 78});
  EXPECT_TRUE(s.layer->IsSelected());
  EXPECT_EQ(s.canvas->GetSelectedCell(), nullptr);
  QTest::mouseClick(s.canvas, Qt::LeftButton, Qt::ControlModifier, in2);
  EXPECT_FALSE(second->IsSelected());
  EXPECT_TRUE(s.host.Take().empty());
  // A plain click then makes that box the selected one; the other keeps its flag.
  QTest::mouseClick(s.canvas, Qt::LeftButton, {}, in2);
  EXPECT_EQ(s.canvas->GetSelectedCell(), second);
  EXPECT_TRUE(s.layer->IsSelected());
}

TEST(CanvasMouse, CornerResizeChangesOnlyRightAndBottom) {
  Scene s;
  // A layer whose device left and top do not survive a round trip through the canvas.
  CCell* box = s.canvas->SetLayerCell(600, 400, 605, 301, QStringLiteral("[ 3 ]_C"), 2, 4, 1);
  s.canvas->SetViewOrigin(Scene::kView);
  ASSERT_EQ(box->GetDeviceRect(), (Rect{647, 499, 1247, 899}));
  ASSERT_EQ(box->GetCanvasRect(), (Rect{108, 83, 208, 150}));
  s.host.Take();
  Drag(s.canvas, {207, 149}, {227, 159});
  EXPECT_EQ(box->GetCanvasRect(), (Rect{108, 83, 227, 159}));
  // right = 648 + 119 x 6, bottom = 498 + 76 x 6; left and top stay exact.
  EXPECT_EQ(box->GetDeviceRect(), (Rect{647, 499, 1362, 954}));
  EXPECT_EQ(s.host.Take(), (std::vector<Msg>{{UM_CELL_SELECTED, W(box), 0}, {UM_CELL_CHANGED, W(box), 0}}));
}

TEST(CanvasMouse, PenGripsAreWider) {
  Scene s(true);
  CCell* box = s.canvas->SetLayerCell(600, 400, 605, 301, QStringLiteral("[ 3 ]_C"), 2, 4, 1);
  s.canvas->SetViewOrigin(Scene::kView);  // canvas (108, 83, 208, 150)
  s.host.Take();
  // 20 pixels inside the bottom-right corner: the inside for a mouse, the corner for a pen.
  const QPointF at(188, 130);
  static QPointingDevice pen(QStringLiteral("test pen"), 4711, QInputDevice::DeviceType::Stylus,
                             QPointingDevice::PointerType::Pen, QInputDevice::Capability::Position, 1, 3);
  QMouseEvent press(QEvent::MouseButtonPress, at, s.canvas->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier, &pen);
  QApplication::sendEvent(s.canvas, &press);
  EXPECT_EQ(s.canvas->DragZone(), 8);
  EXPECT_EQ(s.canvas->DragMode(), DRAG_RESIZING);
  QMouseEvent release(QEvent::MouseButtonRelease, at, s.canvas->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier, &pen);
  QApplication::sendEvent(s.canvas, &release);
  EXPECT_EQ(CCell::GripSize(), GRIP_SIZE);  // outside a mouse event
  QTest::mousePress(s.canvas, Qt::LeftButton, {}, at.toPoint());
  EXPECT_EQ(s.canvas->DragZone(), 4);
  EXPECT_EQ(s.canvas->DragMode(), DRAG_MOVING);
  QTest::mouseRelease(s.canvas, Qt::LeftButton, {}, at.toPoint());
  (void)box;
}

TEST(CanvasMouse, ReleaseAfterABoundsShiftedMarkerBringsTheDeviceRectAlong) {
  canvas_test::AppInit app;
  canvas_test::Host host;
  auto* canvas = new CPictureCtrl(&host);
  canvas->setGeometry(0, 0, 400, 300);
  host.show();
  CCell* layer = canvas->SetLayerCell(480, 300, 600, 720, QStringLiteral("[ 1 ]_A"), 0, 1, 1);
  ASSERT_EQ(layer->GetCanvasRect(), (Rect{100, 120, 180, 170}));
  layer->SetBounds({0, 0, 250, 300});
  CCell* target = canvas->AddCell(480, 600, QStringLiteral("OUT"), 1560, 600, 0x0100);
  ASSERT_EQ(target->GetCanvasRect(), (Rect{260, 100, 340, 200}));
  host.Take();
  // The press clips the cursor to x <= 219 (bounds 250 less the 40 right of the press,
  // grown by 10); the step proposes right = 259, 1 short of the target's left: the marker
  // shows, but the bounds shift the box back to (170..250), out of reach of the snap.
  QTest::mousePress(canvas, Qt::LeftButton, {}, {140, 145});
  EXPECT_EQ(canvas->CursorClip(), (Rect{30, 15, 220, 285}));
  QTest::mouseMove(canvas, {300, 145});
  EXPECT_EQ(canvas->SnapMarker(), SNAP_MARKER_LEFT);
  EXPECT_EQ(layer->GetCanvasRect(), (Rect{170, 120, 250, 170}));
  EXPECT_EQ(layer->GetDeviceRect(), (Rect{600, 720, 1080, 1020}));  // held while the marker shows
  QTest::mouseRelease(canvas, Qt::LeftButton, {}, {300, 145});
  EXPECT_EQ(layer->GetCanvasRect(), (Rect{170, 120, 250, 170}));
  EXPECT_EQ(layer->GetDeviceRect(), (Rect{1020, 720, 1500, 1020}));  // where the box is
  EXPECT_EQ(host.Take(), (std::vector<Msg>{{UM_CELL_SELECTED, W(layer), 0}, {UM_CELL_CHANGED, W(layer), 0}}));
}

TEST(CanvasMouse, DragPastThePagesLeftEdgeAsksToScroll) {
  canvas_test::AppInit app;
  canvas_test::Host host;
  host.resize(400, 300);
  auto* canvas = new CPictureCtrl(&host);
  canvas->setGeometry(-100, 0, 800, 600);  // the page shows canvas x 100..500
  host.show();
  CCell* layer = canvas->SetLayerCell(600, 300, 900, 300, QStringLiteral("[ 1 ]_A"), 0, 1, 1);
  ASSERT_EQ(layer->GetCanvasRect(), (Rect{150, 50, 250, 100}));
  host.Take();
  QTest::mousePress(canvas, Qt::LeftButton, {}, {200, 75});
  QTest::mouseMove(canvas, {95, 75});
  QTest::mouseMove(canvas, {90, 75});
  QTest::mouseMove(canvas, {100, 75});  // on the page's edge: inside
  QTest::mouseMove(canvas, {150, 40});
  QTest::mouseRelease(canvas, Qt::LeftButton, {}, {150, 40});
  const std::vector<Msg> got = host.Take();
  const std::vector<Msg> want = {{UM_CELL_SELECTED, W(layer), 0},
                                 {WM_HSCROLL, SB_LINELEFT, 0},
                                 {WM_HSCROLL, SB_LINELEFT, 0},
                                 {UM_CELL_CHANGED, W(layer), 0}};
  // The sent scroll requests arrive at once, before the posted selection is delivered.
  std::vector<Msg> sorted = {want[1], want[2], want[0], want[3]};
  EXPECT_EQ(got, sorted);
}

TEST(CanvasMouse, DoubleClickFitsToOutputsAndRestores) {
  Scene s;
  // Across both outputs: canvas (257, 50, 424, 133).
  s.canvas->SetCellDeviceRect({1500, 100, 2500, 600}, s.layer);
  ASSERT_EQ(s.layer->GetCanvasRect(), (Rect{257, 50, 424, 133}));
  s.host.Take();
  QTest::mouseDClick(s.canvas, Qt::LeftButton, {}, {300, 90});
  EXPECT_EQ(s.layer->GetCanvasRect(), (Rect{7, 33, 647, 213}));
  EXPECT_EQ(s.layer->GetDeviceRect(), (Rect{42, 198, 3882, 1278}));  // left from output 0, right from 1
  EXPECT_EQ(s.layer->GetPrevCanvasRect(), (Rect{257, 50, 424, 133}));
  std::vector<Msg> got = s.host.Take();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back(), (Msg{UM_CELL_CHANGED, W(s.layer), 0}));
  // The second double-click restores the canvas rectangle; the device one comes from it.
  QTest::mouseDClick(s.canvas, Qt::LeftButton, {}, {300, 90});
  EXPECT_EQ(s.layer->GetCanvasRect(), (Rect{257, 50, 424, 133}));
  EXPECT_EQ(s.layer->GetDeviceRect(), (Rect{1542, 300, 2544, 798}));
}

TEST(CanvasMouse, FitCountsOverlapOnlyVisibleOutputsLockedOnesToo) {
  struct Case {
    Rect device;  // without the view origin
    bool hideOut0;
    Rect canvas, fitted;
  } cases[] = {
      // Touching output 0 only along its right edge: output 1 alone.
      {{1920, 100, 2500, 600}, false, {327, 33, 647, 213}, {1962, 198, 3882, 1278}},
      // Across both, output 0 hidden: output 1 alone.
      {{1500, 100, 2500, 600}, true, {327, 33, 647, 213}, {1962, 198, 3882, 1278}},
      // Inside output 0 (locked, passive): fitted to it.
      {{100, 100, 600, 400}, false, {7, 33, 327, 213}, {42, 198, 1962, 1278}},
  };
  for (const Case& c : cases) {
    Scene s;
    s.canvas->SetCellDeviceRect(c.device, s.layer);
    if (c.hideOut0) s.out0->SetVisible(0);
    Rect g;
    EXPECT_EQ(s.canvas->FitToSplitCell(s.layer, g), c.canvas);
    EXPECT_EQ(g, c.fitted);
  }
  // No output under it: nothing happens and nothing is posted.
  Scene s;
  s.out0->SetVisible(0);
  s.out1->SetVisible(0);
  QTest::mouseDClick(s.canvas, Qt::LeftButton, {}, {87, 78});
  EXPECT_EQ(s.layer->GetCanvasRect(), (Rect{7, 33, 167, 123}));
  for (const Msg& m : s.host.Take()) EXPECT_NE(m.msg, UM_CELL_CHANGED);
}

TEST(CanvasBoxes, RemovalClearsTheSelection) {
  Scene s(false);
  s.canvas->SelectCell(s.layer);
  s.canvas->RemoveCell(s.layer);
  EXPECT_EQ(s.canvas->GetSelectedCell(), nullptr);
  EXPECT_EQ(s.canvas->Cells().size(), 2u);
  s.canvas->SelectCell(s.out0);
  s.canvas->RemoveAllCells();
  EXPECT_EQ(s.canvas->GetSelectedCell(), nullptr);
  EXPECT_TRUE(s.canvas->Cells().empty());
  EXPECT_EQ(s.canvas->CurrentScaleX(), 0.0);
}

TEST(CanvasBoxes, PlacementViewOriginAndLabels) {
  Scene s(false);
  // Layer boxes before plain boxes, in layer order.
  CCell* l3 = s.canvas->SetLayerCell(100, 100, 0, 0, QStringLiteral("[ 4 ]_D"), 3, 5, 1);
  CCell* l1 = s.canvas->SetLayerCell(100, 100, 0, 0, QStringLiteral("[ 2 ]_B"), 1, 6, 1);
  const CellList& cells = s.canvas->Cells();
  ASSERT_EQ(cells.size(), 5u);
  EXPECT_EQ(cells.at(0), s.layer);
  EXPECT_EQ(cells.at(1), l1);
  EXPECT_EQ(cells.at(2), l3);
  EXPECT_EQ(cells.at(3), s.out0);
  // The same layer id updates the box in place; ids 16..31 take the colour of id - 16.
  EXPECT_EQ(s.canvas->SetLayerCell(50, 50, 0, 0, QStringLiteral("x"), 3, 7, 0), l3);
  EXPECT_EQ(cells.size(), 5u);
  CCell* l17 = s.canvas->SetLayerCell(50, 50, 0, 0, QStringLiteral("y"), 17, 8, 1);
  EXPECT_EQ(l17->GetColor(), 0x4031F2u);
  EXPECT_EQ(cells.at(3), l17);
  // A plain box placed at device x 0 under view origin 42 shows x 0; its device rect holds 42.
  s.canvas->SetPlainCellsPassive(false);
  s.canvas->SetCellDeviceRect({0, 0, 1920, 1080}, s.out0);
  EXPECT_EQ(s.out0->GetDeviceRect().left, 42);
  QImage img(800, 600, QImage::Format_RGB32);
  QPainter p(&img);
  s.canvas->Paint(&p, {0, 0, 800, 600});
  EXPECT_EQ(s.out0->GetPosText(), QStringLiteral("Pos:[0,0]"));
  EXPECT_EQ(s.out0->GetSizeText(), QStringLiteral("Size:[1920,1080]"));
}

TEST(CanvasKeys, EnterAndEscapeStopAtTheCanvasTheWheelIsLeftToThePage) {
  Scene s;
  s.canvas->setFocus();
  QTest::keyClick(s.canvas, Qt::Key_Escape);
  QTest::keyClick(s.canvas, Qt::Key_Return);
  QTest::keyClick(s.canvas, Qt::Key_A);
  EXPECT_EQ(s.host.keys, (std::vector<int>{Qt::Key_A}));
  QWheelEvent wheel(QPointF(87, 78), s.canvas->mapToGlobal(QPointF(87, 78)), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(s.canvas, &wheel);
  EXPECT_FALSE(wheel.isAccepted());  // left to the page (a real wheel event propagates up)
  EXPECT_EQ(s.layer->GetCanvasRect(), (Rect{7, 33, 167, 123}));
}

TEST(CanvasMouse, AGrabEndedElsewhereEndsTheDragWithoutAChange) {
  Scene s;
  QTest::mousePress(s.canvas, Qt::LeftButton, {}, {87, 78});
  ASSERT_TRUE(s.canvas->HasCapture());
  // A move with the button up: the release went to another window.
  QMouseEvent move(QEvent::MouseMove, QPointF(150, 100), s.canvas->mapToGlobal(QPointF(150, 100)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(s.canvas, &move);
  EXPECT_FALSE(s.canvas->HasCapture());
  EXPECT_EQ(s.layer->GetCanvasRect(), (Rect{7, 33, 167, 123}));
  EXPECT_EQ(s.host.Take(), (std::vector<Msg>{{UM_CELL_SELECTED, W(s.layer), 0}}));
  // The next press starts afresh.
  QTest::mouseRelease(s.canvas, Qt::LeftButton, {}, {150, 100});
  Drag(s.canvas, {87, 78}, {97, 178});
  EXPECT_EQ(s.layer->GetCanvasRect(), (Rect{17, 133, 177, 223}));
}
