// The inputs panel: tile texts and numbering, layout in both modes, scrolling,
// selection and its messages, the drag threshold, renaming and the source keys.
#include <QLineEdit>
#include <deque>
#include <QTest>

#include "core/device/command_codes.h"
#include "core/files/project_paths.h"
#include "core/panel/panel_keys.h"
#include "inputs/input_src_dlg.h"
#include "link/link.h"
#include "mainwindow/main_device_services.h"
#include "mainwindow/main_window_ids.h"
#include "platform/profile.h"
#include "tests/inputs/inputs_fixture.h"
#include "ui/dialog_seams.h"
#include "ui/framed_edit.h"

using namespace zeb;
using zeb::test::Posted;

namespace {

// A shown page that plays the roles the panel hands inputs to, and keeps what it is handed.
class InputRolePage : public CHostedPage,
                      public InputDropTarget,
                      public InputChoiceTarget,
                      public InputPictureFollower,
                      public InputPreviewFollower {
 public:
  InputRolePage() : CHostedPage(900, nullptr, QString()) {}
  // The drag moving is kept as a whole piece with input -1.
  void InputDraggedOver(Point screen) override { drags.push_back({{InputPiece::Whole, -1, 0}, screen}); }
  // A release lands in the same list as the moves before it and differs from them by naming a real
  // input, so a test tells a finished drag from a passing one by the piece: input -1 while moving,
  // input 0 or higher once let go.
  void InputDropped(const InputPiece& piece, Point screen) override { drags.push_back({piece, screen}); }
  // Despite its name, drops holds what a click put on the page; a piece let go after a drag goes
  // to drags instead.
  void InputClicked(const InputPiece& piece) override { drops.push_back(piece); }
  void ShowChosenInput(const InputPiece& piece) override { chosen.push_back(piece); }
  void InputPictureChanged(int input) override { pictures.push_back(input); }
  void InputPreviewSwitched(int inputKey) override { previews.push_back(inputKey); }
  void Clear() { drags.clear(), drops.clear(), chosen.clear(), pictures.clear(), previews.clear(); }
  struct Drag {
    InputPiece piece;
    Point at;
  };
  std::vector<Drag> drags;
  std::vector<InputPiece> drops, chosen;
  std::vector<int> pictures, previews;
};

class InputPanel : public test::InputsFixture {
 protected:
  // The role page is registered and shown before there is a panel, so the first rebuild already
  // finds a page to talk to. The panel itself is left null here: a test has to call New or Make
  // before it touches it.
  void SetUp() override {
    InputsFixture::SetUp();
    pages.Register(&target, -1, {});
    target.show();
  }
  // The new panel is built before the assignment destroys the one held until then, so pointers to
  // tiles of an earlier panel are dead after this call. A test that loops over cases fetches its
  // tiles again each time round.
  void New() {
    panel = std::make_unique<ZEB_InputSrcDlg>(&host);
    pages.Register(panel.get(), -1, {});
  }
  // The mode and the size are set before the rebuild, because the layout depends on both. The
  // rebuild itself chooses the tile at position 0, so the host's messages and the page's lists are
  // emptied last; what a test finds there afterwards comes from its own actions.
  void Make(int mode, QSize size) {
    New();
    panel->SetPanelMode(mode);
    panel->resize(size);
    panel->show();
    panel->RebuildCells();
    host.Take();
    target.Clear();
  }
  static InputPiece Whole(int input) { return {InputPiece::Whole, input, 0}; }
  // The whole, quarter or right-part tile by what it shows.
  struct Texts {
    const char* label;
    const char* number;
    const char* resolution;
  };
  static Texts Of(const InputSrcCell* t) {
    static std::string l, n, r;
    l = t->GetName().toStdString(), n = t->GetNumberText().toStdString(), r = t->GetSignalText().toStdString();
    return {l.c_str(), n.c_str(), r.c_str()};
  }
  // The tiles marked chosen, and the source keys lit as the chosen one (lamp value 2).
  std::vector<const InputSrcCell*> Marked() const {
    // The list runs over the position tiles first, then group by group over the quarters and the
    // right part, skipping tiles that do not exist. Comparing it with a one-element list therefore
    // proves two things at once: that tile is marked, and no other one is.
    std::vector<const InputSrcCell*> out;
    const auto take = [&](const InputSrcCell* t) {
      if (t && (t->GetFlags() & InputSrcCell::kSelected)) out.push_back(t);
    };
    for (int i = 0; i < ZEB_InputSrcDlg::kPositions; ++i) take(panel->Tile(i));
    for (int g = 0; g < ZEB_InputSrcDlg::kGroups; ++g) {
      if (const InputQuadGroup* q = panel->QuadGroup(g))
        for (const auto& t : q->quarters) take(t.get());
      if (const InputSplitGroup* r = panel->SplitGroup(g)) take(r->right.get());
    }
    return out;
  }
  // Either lamp counts, since an input with a signal is lit through lampB and one without through
  // lampA. The keys come out in ascending order.
  static std::vector<int> LitAsChosen() {
    std::vector<int> out;
    for (int k = kKeyFirstInput; k <= kKeyLastInput; ++k)
      if (GetSystemContext().keys[k].lampA == 2 || GetSystemContext().keys[k].lampB == 2) out.push_back(k);
    return out;
  }
  // Members are destroyed in reverse order, so the panel goes first, then the role page, and the
  // page host they were registered with goes last. Keep this order when adding members.
  PageHost pages{&host};
  InputRolePage target;
  std::unique_ptr<ZEB_InputSrcDlg> panel;
};

// Numbers count pieces, not inputs: the HDMI input takes 1, the two DP halves 2 and 3, the 4K
// input 4 to 7, which leaves 8 for DVI although it is only the fourth input. The whole 4K tile
// shares number 4 with its quarter -A. Quad and split groups have an index of their own, so group
// 0 is the first input of that kind, whatever its position.
TEST_F(InputPanel, TilesCarryTheirTypeNumberAndSignalTexts) {
  AddShowMachine();
  Make(0, {1600, 700});
  struct Case {
    const InputSrcCell* tile;
    const char* label;
    const char* number;
    const char* resolution;
  } cases[] = {
      {panel->Tile(0), "HDMI", "1", "1920 x 1080"},
      {panel->Tile(1), "DP-LEFTTOP", "2", "3840 x 2160"},
      {panel->SplitGroup(0)->right.get(), "DP-RIGHTTOP", "3", "3840 x 2160"},
      {panel->Tile(2), "HDMI", " 4   4K", "3840 x 2160"},
      {panel->QuadGroup(0)->quarters[0].get(), "HDMI-A", "4", "3840 x 2160"},
      {panel->QuadGroup(0)->quarters[2].get(), "HDMI-C", "6", "3840 x 2160"},
      {panel->QuadGroup(0)->quarters[3].get(), "HDMI-D", "7", "3840 x 2160"},
      {panel->Tile(3), "DVI", "8", "NO SIGNAL"},
      {panel->Tile(4), "LINK", "LINK  1", "1920 x 1080"},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.tile, nullptr) << c.label;
    EXPECT_EQ(c.tile->GetName(), QString::fromLatin1(c.label));
    EXPECT_EQ(c.tile->GetNumberText(), QString::fromLatin1(c.number)) << c.label;
    EXPECT_EQ(c.tile->GetSignalText(), QString::fromLatin1(c.resolution)) << c.label;
    EXPECT_EQ(c.tile->GetRemark(), QStringLiteral("Rename")) << c.label;
  }
  // The show machine has five inputs at positions 0 to 4, and a position without an input has no
  // tile.
  EXPECT_EQ(panel->Tile(5), nullptr);
}

TEST_F(InputPanel, DpLabelsFollowTheResolutionClassOnAnInputChange) {
  Add(0, 0, 5, 2560, 1080);
  Number();
  Make(0, {1600, 700});
  EXPECT_EQ(panel->Tile(0)->GetName(), QStringLiteral("DP-LEFT"));
  EXPECT_EQ(panel->SplitGroup(0)->right->GetName(), QStringLiteral("DP-RIGHT"));
  // The record is changed behind the panel's back, as a device report would do it; the labels are
  // read again after OnInputSignalChanged. A width of 2560 gives DP-LEFT and DP-RIGHT, 1920 gives
  // plain DP on both halves.
  State().inputs[0].IPBOARDCAPHACTSTD = 1920;
  panel->OnInputSignalChanged(0);
  EXPECT_EQ(panel->Tile(0)->GetName(), QStringLiteral("DP"));
  EXPECT_EQ(panel->SplitGroup(0)->right->GetName(), QStringLiteral("DP"));
  panel->OnInputSignalChanged(40);  // outside the table: ignored
  // Turned unsigned, -1 becomes 4294967295, the largest index there is. Neither of these two calls
  // has an expectation after it: the test passes if they return.
  panel->OnInputSignalChanged(unsigned(-1));
}

TEST_F(InputPanel, ModeZeroPlacesFourColumnsWithQuartersOnTheirOwnRow) {
  AddShowMachine();
  Make(0, {1608, 536});  // W = 1600, H = 496: 4 rows, gap 24
  // With W = 1600 a column is 1596 / 4 = 399 wide. A quarter gets a fourth of what is left beside
  // one column, (1596 - 399) / 4 = 299 after integer division, so four quarters end at 4 + 4 * 299
  // = 1200.
  const int cw = (1600 - 4) / 4, qw = (1600 - 4 - cw) / 4;
  EXPECT_EQ(panel->Rows(), 4);
  EXPECT_EQ(panel->RowGap(), 24);
  EXPECT_EQ(panel->VisibleBottom(), 36 + 3 * 100 + 3 * 24);
  // A row is 100 high and the gap is (496 - 4 * 100) / 4 = 24, so the tops lie 124 apart: 36, 160,
  // 284 and 408. VisibleBottom is 408 as well, so the fourth row starts just where the visible
  // band ends.
  const int row2 = 36 + 124, row3 = 36 + 248, row4 = 36 + 372;
  struct Case {
    const char* what;
    const InputSrcCell* tile;
    Rect at;
  } cases[] = {
      {"HDMI", panel->Tile(0), {4, 36, 4 + cw, 136}},
      {"DP", panel->Tile(1), {4 + cw, 36, 4 + 2 * cw, 136}},
      {"DP right", panel->SplitGroup(0)->right.get(), {4 + 2 * cw, 36, 4 + 3 * cw, 136}},
      {"4K in the last column", panel->Tile(2), {4 + 3 * cw, 36, 4 + 4 * cw, 136}},
      // Its quarters would run off the panel: they start the next row.
      {"-A", panel->QuadGroup(0)->quarters[0].get(), {4, row2, 4 + qw, row2 + 100}},
      {"-D", panel->QuadGroup(0)->quarters[3].get(), {4 + 3 * qw, row2, 4 + 4 * qw, row2 + 100}},
      {"DVI after the quarters", panel->Tile(3), {4, row3, 4 + cw, row3 + 100}},
      // Position 3 with four extra tiles before it ends its row (3 + 4 + 1 is a multiple of 4).
      {"LINK", panel->Tile(4), {4, row4, 4 + cw, row4 + 100}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.tile->GetCellRect(), c.at) << c.what;
  EXPECT_EQ(panel->ContentBottom(), row4 + 100 + 24);
  // 1604 is the panel's width of 1608 less the margin of 4. The tile that comes closest is the one
  // in the last column, which ends at 4 + 4 * 399 = 1600.
  for (const Case& c : cases) EXPECT_LE(c.tile->GetCellRect().right, 1604) << c.what << " lies inside the panel";
}

TEST_F(InputPanel, ModeZeroSevenPlainInputsReachASecondRowThatScrollsIntoView) {
  for (int i = 0; i < 7; ++i) Add(i, std::uint8_t(i), 3, 1920, 1080);
  Number();
  Make(0, {808, 240});  // H = 200: two rows, only the first visible
  EXPECT_EQ(panel->Tile(4)->GetCellRect().top, 136);
  EXPECT_EQ(panel->ContentBottom(), 236);
  EXPECT_EQ(panel->VisibleBottom(), 136);
  // The content ends at 236 and the visible band at 136, so there are 100 pixels to scroll. One
  // step is a row of 100 with no gap, which uses them up; the second press has nowhere left to go.
  panel->OnScrollButton(ZEB_InputSrcDlg::IDC_SCROLL_DOWN);
  EXPECT_EQ(panel->ScrollY(), 100);
  panel->OnScrollButton(ZEB_InputSrcDlg::IDC_SCROLL_DOWN);
  EXPECT_EQ(panel->ScrollY(), 100) << "stops at the scroll limit";
  panel->OnScrollButton(ZEB_InputSrcDlg::IDC_SCROLL_UP);
  EXPECT_EQ(panel->ScrollY(), 0);
}

// The height leaves 1200 - 40 = 1160 pixels, room for ten rows at a pitch of 110, so the 9 comes
// from the cap and not from the size. Ten tiles are listed nonetheless: the DVI tile sits in the
// tenth place, at 36 + 9 * 110 = 1026, and the content ends at 1136.
TEST_F(InputPanel, ModeOneListsSignalFirstAndCapsRowsAtNine) {
  AddShowMachine();
  Make(1, {340, 1200});
  EXPECT_EQ(panel->Rows(), 9);
  // Signal first in position order: HDMI, DP + right, 4K + 4 quarters, LINK; then DVI.
  const int t = 36, pitch = 110;
  EXPECT_EQ(panel->Tile(0)->GetCellRect().top, t);
  EXPECT_EQ(panel->Tile(1)->GetCellRect().top, t + pitch);
  EXPECT_EQ(panel->SplitGroup(0)->right->GetCellRect().top, t + 2 * pitch);
  EXPECT_EQ(panel->Tile(2)->GetCellRect().top, t + 3 * pitch);
  EXPECT_EQ(panel->QuadGroup(0)->quarters[3]->GetCellRect().top, t + 7 * pitch);
  EXPECT_EQ(panel->Tile(4)->GetCellRect().top, t + 8 * pitch);
  EXPECT_EQ(panel->Tile(3)->GetCellRect().top, t + 9 * pitch) << "no signal: listed last";
  EXPECT_EQ(panel->ContentBottom(), t + 10 * pitch);
  // Quarters are slightly narrower than a full tile: 324 * 49 / 50 gives 317. The multiplication
  // has to come first, as 49 / 50 alone is 0 in integers.
  const int qw = (332 - 8) * 49 / 50;
  EXPECT_EQ(panel->QuadGroup(0)->quarters[0]->GetCellRect().Width(), qw);
}

// A tile is 100 high and only 90 pixels are left, so a plain division would give no rows at all.
// The count is held at 1, and scrolling down from there must not move the content.
TEST_F(InputPanel, APanelLowerThanOneRowStillLaysOutOneRow) {
  AddShowMachine();
  for (int mode : {0, 1}) {
    Make(mode, {340, 36 + 4 + 90});  // 90 px of content
    EXPECT_EQ(panel->Rows(), 1) << mode;
    EXPECT_EQ(panel->ScrollY(), 0) << mode;
    panel->OnScrollButton(ZEB_InputSrcDlg::IDC_SCROLL_DOWN);
    EXPECT_EQ(panel->ScrollY(), 0) << mode;
    // The height less the margins is negative here, 20 - 40 = -20. The resize stands last because
    // it would spoil the checks above; the next mode starts with a fresh panel.
    panel->resize(340, 20);  // no room at all: nothing is laid out, nothing breaks
  }
}

TEST_F(InputPanel, WheelAndKeysScrollWithinTheLimit) {
  for (int i = 0; i < 12; ++i) Add(i, std::uint8_t(i), 3, 1920, 1080);
  Number();
  Make(1, {340, 36 + 4 + 500});  // 5 rows: 4 tiles visible
  const int limit = panel->ScrollLimit();
  ASSERT_GT(limit, 0);
  // Qt counts 120 units of angle for one wheel notch, and a negative value turns the wheel towards
  // the user. One notch moves the list by one row: 100 for the tile and 10 for the gap.
  QWheelEvent down(QPointF(50, 100), panel->mapToGlobal(QPointF(50, 100)), {}, QPoint(0, -120), Qt::NoButton, {},
                   Qt::NoScrollPhase, false);
  QApplication::sendEvent(panel.get(), &down);
  EXPECT_EQ(panel->ScrollY(), 110);
  QTest::keyClick(panel.get(), Qt::Key_End);
  EXPECT_EQ(panel->ScrollY(), limit);
  QTest::keyClick(panel.get(), Qt::Key_Down);
  EXPECT_EQ(panel->ScrollY(), limit);
  QTest::keyClick(panel.get(), Qt::Key_Home);
  EXPECT_EQ(panel->ScrollY(), 0);
  // Input 12's tile can be reached, and its band test lets it show.
  QTest::keyClick(panel.get(), Qt::Key_End);
  // TileOnScreen gives the place after scrolling, so it can be compared with the visible band
  // directly. GetCellRect does not: tests that use it subtract ScrollY themselves.
  const Rect last = panel->TileOnScreen(11);
  EXPECT_GE(last.top, 36);
  EXPECT_LE(last.bottom, panel->VisibleBottom());
}

// New is used here instead of Make, because Make empties the page's lists after its rebuild and
// would throw away the very choice this test looks for.
TEST_F(InputPanel, RebuildSelectsThePositionZeroTileAndChoosesIt) {
  AddShowMachine();
  New();
  panel->resize(1600, 700);
  panel->RebuildCells();
  EXPECT_EQ(target.chosen, std::vector<InputPiece>{Whole(0)});
  EXPECT_TRUE(target.drops.empty()) << "a rebuild puts nothing on a canvas";
  EXPECT_TRUE(panel->Tile(0)->GetFlags() & InputSrcCell::kSelected);
}

// The third argument of SelectInputCell counts from 1 within the input, 0 being the whole: 3 is
// quarter -C, which the piece stores as index 2. On a DP input 1 is the right part, stored with
// index 0. Passing an index where the other count is meant picks the neighbouring quarter.
TEST_F(InputPanel, SelectionChoosesThePieceOnce) {
  AddShowMachine();
  Make(0, {1600, 700});
  // Quarter "-C" of the 4K input (slot 2, port 0).
  panel->SelectInputCell(2, 0, 3);
  EXPECT_EQ(target.chosen, (std::vector<InputPiece>{{InputPiece::Quarter, 2, 2}}));
  EXPECT_EQ(panel->LastChosenInput(), (InputPiece{InputPiece::Quarter, 2, 2}));
  for (int q = 0; q < 4; ++q)
    EXPECT_EQ((panel->QuadGroup(0)->quarters[size_t(q)]->GetFlags() & InputSrcCell::kSelected) != 0, q == 2) << q;
  EXPECT_FALSE(panel->Tile(0)->GetFlags() & InputSrcCell::kSelected);
  // A chosen quarter is no position tile, so SelectedCell has nothing to name and reports -1.
  EXPECT_EQ(panel->SelectedCell(), -1);
  // The right part of the DP input (slot 1), then the whole HDMI input, then the same again: the last chooses nothing.
  target.Clear();
  panel->SelectInputCell(1, 0, 1);
  panel->SelectInputCell(0, 0, 0);
  panel->SelectInputCell(0, 0, 0);
  EXPECT_EQ(target.chosen, (std::vector<InputPiece>{{InputPiece::RightPart, 1, 0}, Whole(0)}));
  EXPECT_TRUE(target.drops.empty());
}

// Choosing and putting are separate: a click in either mode chooses the tile, but the piece is put
// on a page only in mode 1 and only while a page that takes clicks is shown. The three cases
// change one condition at a time from the one that puts, (1, true).
TEST_F(InputPanel, AClickChoosesTheTileAndBesideACanvasPutsItOnTheShownPage) {
  AddShowMachine();
  struct Case {
    int mode;
    bool targetShown;
    std::vector<InputPiece> drops;
  } cases[] = {{0, true, {}}, {1, true, {Whole(1)}}, {1, false, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.targetShown ? " target shown" : " target hidden"));
    Make(c.mode, c.mode == 0 ? QSize(1600, 700) : QSize(340, 900));
    target.setVisible(c.targetShown);
    const Rect r = panel->TileOnScreen(1);
    QTest::mouseClick(panel.get(), Qt::LeftButton, {}, QPoint(r.left + 30, (r.top + r.bottom) / 2));
    EXPECT_EQ(target.chosen, std::vector<InputPiece>{Whole(1)}) << "the Input Setting page is told, shown or not";
    EXPECT_EQ(target.drops, c.drops);
  }
}

// A key is 75 plus the number counted from 0, one less than the number on the tile: the 4K input
// holds numbers 3 to 6 and so keys 78 to 81, and DVI with number 7 has key 82. In the lamps 1
// means lit and 2 means chosen; lampB serves inputs with a signal, lampA those without.
TEST_F(InputPanel, SourceKeysChooseQuartersAndLightTheSelection) {
  AddShowMachine();
  Make(0, {1600, 700});
  // The 4K input is numbered 3: key 79 is its second quarter.
  panel->SelectInputByKey(79);
  EXPECT_EQ(panel->SelectedQuad(), (InputPiece{InputPiece::Quarter, 2, 1})) << "the input position, not a tile group";
  CSystemContext& c = GetSystemContext();
  EXPECT_EQ(c.keys[79].lampB, 2) << "the chosen quarter is lit in the signal colour";
  EXPECT_EQ(c.keys[75].lampB, 1) << "HDMI has a signal";
  EXPECT_EQ(c.keys[82].lampA, 1) << "DVI (number 7) lit in the no-signal colour";
  // Key 76 is the DP input's whole picture, 77 its right part.
  panel->SelectInputByKey(77);
  EXPECT_EQ(panel->SelectedSplit(), (InputPiece{InputPiece::RightPart, 1, 0}));
  // Choosing a right part gives up the chosen quarter, so no more than one of the two is set at a
  // time; input -1 stands for none.
  EXPECT_EQ(panel->SelectedQuad().input, -1);
  // The four keys of the 4K input change mode together, while key 77, chosen just before but
  // belonging to the DP input, must keep its own.
  panel->FlashQuadInputKeys(115);
  for (int k = 78; k <= 81; ++k) EXPECT_EQ(c.keys[k].mode, 5) << k;
  EXPECT_EQ(c.keys[77].mode, 0);
}

// Six HDMI inputs come first, so the right part is the eighth tile in the list and quarter -D the
// thirteenth, both far below the two that show. Choosing a piece has to find its own tile and
// scroll to that one, not to the tile of the whole input.
TEST_F(InputPanel, AQuarterOrRightPartChosenByKeyIsScrolledIntoView) {
  for (int i = 0; i < 6; ++i) Add(i, std::uint8_t(i), 3, 1920, 1080);
  Add(6, 6, 5, 3840, 2160);
  Add(7, 7, 12, 3840, 2160);
  Number();
  struct Case {
    const char* what;
    int sub;  // of the input pressed: 4 the 4K input's quarter -D, 1 the DP input's right part
  } cases[] = {{"quarter -D", 4}, {"right part", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Make(1, {340, 36 + 4 + 300});  // three rows: only the first two tiles show
    if (c.sub == 4) panel->SelectInputCell(7, 0, 4);
    else panel->SelectInputCell(6, 0, 1);
    const InputSrcCell* tile = c.sub == 4 ? panel->QuadGroup(0)->quarters[3].get() : panel->SplitGroup(0)->right.get();
    ASSERT_EQ(Marked(), std::vector<const InputSrcCell*>{tile});
    EXPECT_GT(panel->ScrollY(), 0);
    // The tile's rectangle is in content coordinates. Less ScrollY it must lie wholly between the
    // top margin of 36 and the bottom of the visible band.
    EXPECT_GE(tile->GetCellRect().top - panel->ScrollY(), 36);
    EXPECT_LE(tile->GetCellRect().bottom - panel->ScrollY(), panel->VisibleBottom());
  }
}

// Input 0 is HDMI and position 40 is outside the table: both are refused with false and must leave
// the link silent. For the 4K input the quarters change their label from HDMI to DP, and one
// command goes out that names input 2 and connector 1.
TEST_F(InputPanel, ConnectorChangeOnlyForA4KInput) {
  AddShowMachine();
  Make(0, {1600, 700});
  EXPECT_FALSE(panel->ApplyConnectorChange(0));
  EXPECT_FALSE(panel->ApplyConnectorChange(40));
  EXPECT_TRUE(test::RecordingLink::Commands().empty());
  State().inputs[2].IPBOARD4KPort = 1;
  EXPECT_TRUE(panel->ApplyConnectorChange(2));
  EXPECT_EQ(panel->QuadGroup(0)->quarters[1]->GetName(), QStringLiteral("DP-B"));
  const auto sent = Sent_(CMD_INPUT_CONNECTOR);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].bytes, Payload({2, 1}));
}

// ---- Pointer work: press, drag, release, double click -----------------------------

class InputPanelPointer : public InputPanel {
 protected:
  // The point is already corrected for scrolling, so it can go straight into Press. It is near the
  // tile's left edge, which lets a drag to the left leave the panel after a short way.
  QPoint Centre(int position) const {
    const Rect r = panel->TileOnScreen(position);
    return {r.left + 30, (r.top + r.bottom) / 2};
  }
  void Press(QPoint p) { QTest::mousePress(panel.get(), Qt::LeftButton, {}, p); }
  // The event is built by hand so that it says what a real drag says: no button caused the move,
  // but the left one is still held. sendEvent delivers it before it returns, so the panel's state
  // can be checked on the next line.
  void MoveTo(QPoint p) {
    QMouseEvent e(QEvent::MouseMove, p, panel->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(panel.get(), &e);
  }
  void Release(QPoint p) { QTest::mouseRelease(panel.get(), Qt::LeftButton, {}, p); }
};

// The distance must be greater than 60 along one axis. (60, 60) does not start a drag although the
// way is about 85 pixels in a straight line, so the axes are compared separately; (61, 0) and (0,
// -61) do, and the sign does not matter.
TEST_F(InputPanelPointer, ADragStartsBeyondSixtyPixelsAndOnlyInModeOne) {
  AddShowMachine();
  Make(1, {340, 800});
  const QPoint p = Centre(0);
  struct Case {
    QPoint by;
    bool drags;
  } cases[] = {{{60, 60}, false}, {{61, 0}, true}, {{0, -61}, true}, {{-60, 0}, false}};
  for (const Case& c : cases) {
    Press(p);
    MoveTo(p + c.by);
    EXPECT_EQ(panel->IsDragging(), c.drags) << c.by.x() << "," << c.by.y();
    EXPECT_EQ(panel->DragPicture().IsActive(), c.drags);
    Release(p);  // over the panel: a drop there sends nothing
    EXPECT_FALSE(panel->DragPicture().IsActive());
  }
  target.Clear();
  Press(p);
  MoveTo(p + QPoint(0, 80));
  Release(p + QPoint(0, 80));
  // Moves inside the panel may or may not be reported, so the test does not count them. What it
  // rules out is an entry with a real input, which would be a drop.
  for (const InputRolePage::Drag& d : target.drags) EXPECT_EQ(d.piece, Whole(-1)) << "a drop on the panel";
  EXPECT_TRUE(target.drops.empty());
  EXPECT_TRUE(target.chosen.empty());
  // The mode changes on the living panel, without a rebuild by the test. The 200 pixels that
  // follow are far past the threshold, so only the mode can hold the drag back.
  panel->SetPanelMode(0);
  Press(p);
  MoveTo(p + QPoint(200, 0));
  EXPECT_FALSE(panel->IsDragging()) << "mode 0 never drags";
  Release(p);
}

TEST_F(InputPanelPointer, ADropOutsideThePanelNamesTheInputAndTheScreenPoint) {
  AddShowMachine();
  Make(1, {340, 800});
  // Moved to 1000, the panel leaves free screen to its left, and the points 200 and 300 pixels
  // left of the tile still have positive screen coordinates.
  panel->move(1000, 0);
  const QPoint p = Centre(0);
  Press(p);
  MoveTo(p - QPoint(100, 0));  // the drag starts
  const QPoint over = p - QPoint(200, 0);
  MoveTo(over);
  const QPoint out = p - QPoint(300, 0);
  Release(out);
  const auto at = [&](QPoint q) { return Point{panel->mapToGlobal(q).x(), panel->mapToGlobal(q).y()}; };
  // Two moves and a release give only two entries: the move that starts the drag is not reported,
  // the next one comes with input -1, and the release names the input. Points are handed over in
  // screen coordinates, hence the mapping in at.
  ASSERT_EQ(target.drags.size(), 2u);
  EXPECT_EQ(target.drags[0].piece, Whole(-1)) << "the drag moving";
  EXPECT_EQ(target.drags[0].at, at(over));
  EXPECT_EQ(target.drags[1].piece, Whole(0)) << "released there";
  EXPECT_EQ(target.drags[1].at, at(out));
  // Nothing takes the drag while no such page shows.
  target.hide();
  target.Clear();
  Press(p);
  MoveTo(p - QPoint(100, 0));
  MoveTo(over);
  Release(out);
  EXPECT_TRUE(target.drags.empty());
}

// Beside a canvas a click on a quarter or right-part tile puts that piece on the
// shown page, a drag out of the panel drops it there; the tile is marked and its key lit.
TEST_F(InputPanelPointer, AQuarterOrRightPartClickedOrDraggedIsThePiecePutAndLit) {
  AddShowMachine();
  for (PreCropWindow& q : State().inputs[2].preCrop) q.IPBOARD4KHACT = 1920;
  struct Case {
    const char* what;
    int quarter;  // -1: the DP input's right part
    bool dragged;
    InputPiece piece;
    int key;
  } cases[] = {
      {"-A clicked", 0, false, {InputPiece::Quarter, 2, 0}, 78},
      {"-D clicked", 3, false, {InputPiece::Quarter, 2, 3}, 81},
      {"-C dragged", 2, true, {InputPiece::Quarter, 2, 2}, 80},
      {"right part clicked", -1, false, {InputPiece::RightPart, 1, 0}, 77},
      {"right part dragged", -1, true, {InputPiece::RightPart, 1, 0}, 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh panel for each case keeps the mark and the lit key of one case out of the next. The
    // tile is looked up after it, since the old tiles went with the old panel.
    Make(1, {340, 1200});
    panel->move(1000, 0);
    const InputSrcCell* tile =
        c.quarter < 0 ? panel->SplitGroup(0)->right.get() : panel->QuadGroup(0)->quarters[size_t(c.quarter)].get();
    const Rect r = tile->GetCellRect();
    const QPoint p(r.left + 30, (r.top + r.bottom) / 2 - panel->ScrollY());
    Press(p);
    // The first move passes the threshold and starts the drag, the second carries it on outside,
    // and the release at the same point drops the piece. Earlier entries are moves with input -1,
    // which is why the piece is read from the last one.
    if (c.dragged) {
      MoveTo(p - QPoint(100, 0));
      MoveTo(p - QPoint(300, 0));
    }
    Release(c.dragged ? p - QPoint(300, 0) : p);
    if (c.dragged) {
      ASSERT_FALSE(target.drags.empty());
      EXPECT_EQ(target.drags.back().piece, c.piece);
      EXPECT_TRUE(target.drops.empty());
    } else {
      EXPECT_EQ(target.drops, std::vector<InputPiece>{c.piece});
      EXPECT_EQ(panel->LastChosenInput(), c.piece);
    }
    EXPECT_EQ(Marked(), std::vector<const InputSrcCell*>{tile});
    EXPECT_EQ(LitAsChosen(), std::vector<int>{c.key});
  }
}

// The machine reports its inputs anew between the press on a quarter or right
// part and its release: the tiles are made again, so the chosen piece's tile
// group may have moved. The release marks, puts and lights the chosen input's
// piece, found by its input; nothing when that input has no such tile any more.
TEST_F(InputPanelPointer, AChosenPartFollowsItsInputThroughARebuildOfTheTiles) {
  struct Case {
    const char* what;
    std::uint8_t type;  // of the inputs at positions 1, 3 and 5
    int quarter;        // pressed on the input at position 3; -1 its right part
    int becomesHdmi;    // the position that is an HDMI input in the new report
    bool kept;
  } cases[] = {
      {"quarter, an earlier 4K input gone", 12, 1, 1, true},
      {"quarter, its own input no 4K any more", 12, 1, 3, false},
      {"right part, an earlier DP input gone", 5, -1, 1, true},
      {"right part, its own input no DP any more", 5, -1, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Slot and index 255 mark a position as empty. The whole table is wiped for each case, because
    // the case before has turned one input into HDMI.
    for (InputRecord& in : State().inputs) in = InputRecord{}, in.IPBOARDSLOT = 255, in.IPBOARDINDEX = 255;
    // With inputs of one kind at 1, 3 and 5 the groups 0, 1 and 2 belong to them in that order, so
    // the press below, on group 1, is on input 3.
    for (int at : {1, 3, 5}) {
      InputRecord& in = Add(at, std::uint8_t(at), c.type, 3840, 2160);
      for (PreCropWindow& q : in.preCrop) q.IPBOARD4KHACT = 1920;
    }
    Number();
    Make(1, {340, 1200});
    const InputSrcCell* pressed = c.quarter < 0 ? panel->SplitGroup(1)->right.get()
                                                : panel->QuadGroup(1)->quarters[size_t(c.quarter)].get();
    // The rectangle and the point are taken before the press: the report below makes the tiles
    // anew, and the pointer to the pressed one must not be used after it.
    const Rect r = pressed->GetCellRect();
    const QPoint p(r.left + 30, (r.top + r.bottom) / 2 - panel->ScrollY());
    Press(p);
    // Type 3 is HDMI, which has neither quarters nor a right part. Changed at position 1 it moves
    // input 3 from group 1 to group 0; changed at position 3 it takes away the very tile that was
    // pressed.
    State().inputs[size_t(c.becomesHdmi)].IPBOARDTYPE = 3;
    Number();
    panel->OnDeviceEvent(EVT_INPUT, 0);
    const InputRecord& chosen = State().inputs[3];
    // The expected key is worked out from the new numbers. With input 1 now HDMI and numbered 0,
    // input 3 starts at number 1: its quarter -B has part number 2 and its right part is 1 + 1, so
    // both give key 75 + 2 = 77.
    const std::vector<int> lit =
        !c.kept ? std::vector<int>{}
        : c.quarter < 0 ? std::vector<int>{kKeyFirstInput + 1 + chosen.inputNumber}
                        : std::vector<int>{kKeyFirstInput + chosen.preCrop[size_t(c.quarter)].partNumber};
    EXPECT_EQ(LitAsChosen(), lit) << "after the rebuild";
    Release(p);
    const InputPiece piece = c.quarter < 0 ? InputPiece{InputPiece::RightPart, 3, 0}
                                           : InputPiece{InputPiece::Quarter, 3, c.quarter};
    EXPECT_EQ(target.drops, c.kept ? std::vector<InputPiece>{piece} : std::vector<InputPiece>{});
    // The tile is fetched again from group 0, where input 3 has moved. A panel that remembered the
    // group index instead of the input would mark a piece of input 5 here.
    const InputSrcCell* tile = !c.kept        ? nullptr
                               : c.quarter < 0 ? panel->SplitGroup(0)->right.get()
                                               : panel->QuadGroup(0)->quarters[size_t(c.quarter)].get();
    EXPECT_EQ(Marked(), tile ? std::vector<const InputSrcCell*>{tile} : std::vector<const InputSrcCell*>{});
    EXPECT_EQ(LitAsChosen(), lit) << "after the release";
  }
}

TEST_F(InputPanelPointer, RenameInPlaceWritesOneLineToTheNamesFile) {
  AddShowMachine();
  Make(0, {1600, 700});
  // The lambda goes the way a user does: a double click on the name opens the edit, and code 13,
  // the Enter key, finishes it. A failing ASSERT leaves only the lambda, so the checks after the
  // call still run.
  const auto rename = [&](int position, const QString& typed) {
    InputSrcCell* t = panel->Tile(position);
    Rect name = t->SecondTextBox();
    QTest::mouseDClick(panel.get(), Qt::LeftButton, {}, QPoint((name.left + name.right) / 2, (name.top + name.bottom) / 2));
    ASSERT_NE(panel->RenameEdit(), nullptr);
    ASSERT_TRUE(panel->RenameEdit()->isVisible());
    panel->RenameEdit()->setText(typed);
    SendMessage(panel.get(), UM_EDIT_FINISH, 13, ZEB_InputSrcDlg::IDC_RENAME_EDIT);
  };
  // Written as typed, the line break would end the entry and X=1 would become a key of its own in
  // the file. The break is dropped and the rest joined, and the second read below shows that no
  // key X came into being.
  rename(2, QStringLiteral("Cam\r\nX=1"));
  const QString file = GetInputNamesFilePath(GetSystemContext().GetCurrentMacText());
  EXPECT_EQ(GetPrivateProfileString(QStringLiteral("IPBOARDREMARKENAME"), QStringLiteral("IPREMARKNAME2"), {}, 64, file),
            QStringLiteral("CamX=1"));
  EXPECT_EQ(GetPrivateProfileString(QStringLiteral("IPBOARDREMARKENAME"), QStringLiteral("X"), QStringLiteral("<none>"), 64, file),
            QStringLiteral("<none>"));
  EXPECT_EQ(panel->QuadGroup(0)->quarters[3]->GetRemark(), QStringLiteral("CamX=1")) << "quarters follow";
  EXPECT_EQ(panel->GetInputRemarkName(2), QStringLiteral("CamX=1"));
  // An empty name brings the word Rename back on the tile. GetInputRemarkName must still answer
  // with an empty string, or the placeholder would pass for a name the user gave.
  rename(0, QString());
  EXPECT_EQ(panel->Tile(0)->GetRemark(), QStringLiteral("Rename"));
  EXPECT_EQ(panel->GetInputRemarkName(0), QString()) << "the placeholder is no name";
  EXPECT_EQ(panel->RenameEdit()->maxLength(), 15);
}

TEST_F(InputPanelPointer, APictureIsCopiedAndItsDeleteMarkRemovesIt) {
  AddShowMachine();
  Make(0, {1600, 700});
  QImage img(64, 36, QImage::Format_RGB888);
  img.fill(Qt::red);
  const QString chosen = Folder() + "pick.bmp";
  ASSERT_TRUE(img.save(chosen, "BMP"));
  DialogSeams answers;
  // The seam answers in place of the file dialog, so the double click on the picture area runs
  // through without waiting for a user.
  answers.chooseBmpFile = [&](QWidget*) { return chosen; };
  ScopedDialogSeams seams(answers);
  InputSrcCell* t = panel->Tile(0);
  const Rect pic = t->PictureArea();
  QTest::mouseDClick(panel.get(), Qt::LeftButton, {}, QPoint((pic.left + pic.right) / 2, (pic.top + pic.bottom) / 2));
  const QString stored = GetInputImagePath(0, QString());
  EXPECT_TRUE(QFile::exists(stored));
  // The notice is posted, not sent: the list is still empty right after the click and fills once
  // processEvents has run. Deleting the picture works the same way, which is why the list is read
  // after the event loop both times.
  EXPECT_TRUE(target.pictures.empty()) << "told after the panel's own work";
  QCoreApplication::processEvents();
  EXPECT_EQ(target.pictures, std::vector<int>{0}) << "the pages showing input pictures are told";
  const Rect mark = t->DeleteMarkBox();
  // The press alone deletes the file; no release is needed.
  Press(QPoint(mark.left + 4, mark.top + 4));
  EXPECT_FALSE(QFile::exists(stored));
  QCoreApplication::processEvents();
  EXPECT_EQ(target.pictures, (std::vector<int>{0, 0}));
}

TEST_F(InputPanel, APreviewSwitchedOffAndOnKeepsTheMapAndTellsTheMachineOnlyWhenOn) {
  AddShowMachine();
  CSystemContext& c = GetSystemContext();
  EthEntry* map = State().ethMap;
  // All eighteen entries get an id, but only 8 and 17 are on at first. Entry 0 is then tied to
  // slot 0, index 0, the place of input 0, and switched on, which gives that input the preview the
  // test switches.
  for (int j = 0; j < 18; ++j) map[j].ETHID = std::uint8_t(j), map[j].ETHONOFF = j == 8 || j == 17;
  map[0].ETHSLOT = 0, map[0].ETHINDEX = 0, map[0].ETHONOFF = 1;
  Make(1, {340, 800});
  panel->AttachPreviews(c.GetPreviewChannels());
  ASSERT_TRUE(panel->Tile(0)->IsPreviewShown());
  // The panel asks before it switches, and each question takes the next answer: 2 refuses, 1
  // agrees. Once the list is used up the seam goes on agreeing. It holds answers by reference, so
  // the list has to outlive it.
  std::deque<int> answers{2, 1, 1};  // Cancel, then OK twice
  DialogSeams seams;
  seams.showMessage = [&](const QString&, int) {
    const int a = answers.empty() ? 1 : answers.front();
    if (!answers.empty()) answers.pop_front();
    return a;
  };
  ScopedDialogSeams scoped(seams);
  test::RecordingLink::Clear();
  // The key packs the slot in the low byte and the index in the next one; the shift binds tighter
  // than the bar. For input 0 both are 0, and so is the key.
  const int key = State().inputs[0].IPBOARDSLOT | State().inputs[0].IPBOARDINDEX << 8;
  panel->TogglePreview(0);  // cancelled
  EXPECT_TRUE(panel->Tile(0)->IsPreviewShown());
  EXPECT_TRUE(target.previews.empty());
  panel->TogglePreview(0);  // off
  EXPECT_FALSE(panel->Tile(0)->IsPreviewShown());
  EXPECT_EQ(target.previews, std::vector<int>{key}) << "the pages showing the input drop its preview";
  const QString file = GetEthMapFilePath(c.GetCurrentMacText());
  EXPECT_EQ(GetPrivateProfileString(QStringLiteral("ETHMPIP"), QStringLiteral("ETHONOFF0"), {}, 8, file), QStringLiteral("0"));
  EXPECT_TRUE(Sent_(CMD_ETH_MAP).empty()) << "switching off tells the machine nothing";
  panel->TogglePreview(0);  // on again: the first free entry
  EXPECT_TRUE(panel->Tile(0)->IsPreviewShown());
  EXPECT_EQ(target.previews, (std::vector<int>{key, key})) << "and show it again";
  EXPECT_EQ(Sent_(CMD_ETH_MAP).size(), 1u);
  // The panel lets go of the channels before they are stopped, so it holds none of them when it is
  // destroyed after the test body.
  panel->AttachPreviews(nullptr);
  c.StopAllPreviews();
}

}  // namespace
