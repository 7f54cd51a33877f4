// The command pane of the media-server page: the grid and its three
// placements, paging by key at the page ends, the Edit Mode drag, the cell and
// tile geometry, and the command editor's texts (names, TEXT/HEX/DEC, a stored
// request read back).
#include <gtest/gtest.h>

#include "devices/command_grid.h"
#include "devices/command_text.h"
#include "devices/device_cmd_cell.h"
#include "devices/device_config_dlg.h"
#include "devices/media_server_dlg.h"

namespace zeb::test {
namespace {

// Positions run row by row in four columns, with a gap of 10. At 1400 x 850, position 5 is column
// 1, row 1: left 710 + 174 = 884, top 46 + 83 = 129. The buttons hang from the bottom of the
// client area instead of the pane: 850 - 134 = 716 for the page row and 850 - 64 = 786 for the
// tool row.
TEST(CommandGridLayout, PositionsAndButtonsFollowTheClientSize) {
  struct Case {
    int w, h;
    int k;
    Rect position;
    int paneBottom;
    Rect page2, autoSort;
  } cases[] = {
      // content 1392 x 810; X0 = 710; cells 164 x 73 (73 from 590 / 8); unit 129
      {1400, 850, 0, {710, 46, 874, 119}, 700, {988, 716, 1117, 776}, {1127, 786, 1256, 846}},
      {1400, 850, 5, {884, 129, 1048, 202}, 700, {988, 716, 1117, 776}, {1127, 786, 1256, 846}},
      {1400, 850, 31, {1232, 627, 1396, 700}, 700, {988, 716, 1117, 776}, {1127, 786, 1256, 846}},
      // content 1912 x 1040; X0 = 970; cells 229 x 102; unit 181
      {1920, 1080, 6, {970 + 2 * 239, 36 + 10 + 112, 970 + 2 * 239 + 229, 36 + 10 + 112 + 102}, 36 + 8 * 112,
       {970 + 2 * 191, 946, 970 + 2 * 191 + 181, 1006}, {970 + 3 * 191, 1016, 970 + 3 * 191 + 181, 1076}},
      // small pages keep the minimum cell 160 x 72; content 792 x 560, X0 = 410, unit 69
      {800, 600, 1, {410 + 170, 46, 410 + 170 + 160, 118}, 36 + 8 * 82, {410 + 2 * 79, 466, 410 + 2 * 79 + 69, 526},
       {410 + 3 * 79, 536, 410 + 3 * 79 + 69, 596}},
  };
  for (const Case& c : cases) {
    CommandGrid g;
    g.SetClientSize(c.w, c.h);
    EXPECT_EQ(g.Position(c.k), c.position) << c.w << "x" << c.h << " position " << c.k;
    EXPECT_EQ(g.PaneBottom(), c.paneBottom) << c.w;
    // Button numbers start at 0, so 2 is the third button: 710 + 2 * (129 + 10) = 988.
    EXPECT_EQ(g.PageButtonRect(2), c.page2) << c.w;
    EXPECT_EQ(g.ToolButtonRect(3), c.autoSort) << c.w;
  }
}

TEST(CommandGridLayout, ThreePlacements) {
  CommandGrid g;
  g.SetClientSize(1400, 850);
  // The first argument is the command index, which also fixes the page (index / 32); the second is
  // the position on that page.
  g.Create(3, 7);
  g.Create(37, 1);
  g.Create(0, 2);
  // By position id.
  g.Place(false);
  EXPECT_EQ(g.At(3).rect, g.Position(7));
  EXPECT_EQ(g.At(0).rect, g.Position(2));
  EXPECT_EQ(g.At(37).rect, g.Position(1));
  // Index 37 belongs to the second page, so the cell is hidden while the first is shown, but it
  // still receives its rectangle.
  EXPECT_TRUE(g.At(37).hidden);
  EXPECT_FALSE(g.At(3).hidden);
  // Just added: the first position no cell of the page covers; the others stay.
  g.Create(1);
  // The mark lasts for one placement: the next Place gives the cell its position and resets
  // JustAdded to -1.
  g.MarkJustAdded(1);
  g.Place(false);
  EXPECT_EQ(g.At(1).posId, 0);
  EXPECT_EQ(g.At(1).rect, g.Position(0));
  g.Create(2);
  g.MarkJustAdded(2);
  g.Place(false);
  // Cell 37 also holds position 1, but on the second page, so it does not block the position here.
  EXPECT_EQ(g.At(2).posId, 1) << "position 0 is taken by cell 1, 2 by cell 0";
  EXPECT_EQ(g.JustAdded(), -1);
  // Auto Sort: every cell at (index mod 32), command 37 at position 5 of page 2.
  g.Place(true);
  // 37 mod 32 = 5; the position it had before is overwritten, as are those of the other cells.
  EXPECT_EQ(g.At(37).posId, 5);
  EXPECT_EQ(g.At(37).rect, g.Position(5));
  EXPECT_EQ(g.At(3).posId, 3);
  EXPECT_EQ(g.At(0).rect, g.Position(0));
  // The file keeps the position ids.
  const CommandCellSlots s = g.Slots();
  // Slots are indexed by command, not by position, and hold -1 where there is no cell.
  EXPECT_EQ(s[37], 5);
  EXPECT_EQ(s[4], -1);
  // A full page takes no new command.
  CommandGrid full;
  full.SetClientSize(1400, 850);
  // Indexes 0 to 31 are the whole first page, so no index is left to hand out.
  for (int i = 0; i < 32; ++i) full.Create(i, i);
  EXPECT_EQ(full.FirstFreeIndexOnPage(), -1);
}

// A step moves to the neighbouring existing cell of the page and, at its end, to the page next to
// it. With cells 1, 31, 32 and 40, down from 31 switches to page 1 and sends 32. Only the adjacent
// page is tried: with 1, 31 and 70, page 1 is empty, so the step stays put although 70 exists
// further on.
TEST(CommandGridPaging, StepsAtThePageEnds) {
  struct Case {
    const char* what;
    std::vector<int> cells;
    int page;
    int selected;  // -1 none
    bool down;
    int pageAfter;
    // -1 means that no command is to be sent. In these cases consumed is true only when the step
    // is stopped by the first or the last page.
    int send;
    bool consumed;
  } cases[] = {
      {"down inside the page", {1, 4, 9}, 0, 4, true, 0, 9, false},
      {"down from the last of page 1 to page 2", {1, 31, 32, 40}, 0, 31, true, 1, 32, false},
      {"down at the end, next page empty", {1, 31, 70}, 0, 31, true, 0, -1, false},
      {"down on page 5 at its end", {130, 159}, 4, 159, true, 4, -1, true},
      {"down with nothing selected switches, sends nothing", {3, 33}, 0, -1, true, 1, -1, false},
      {"up inside the page", {1, 4, 9}, 0, 9, false, 0, 4, false},
      {"up from the first of page 2 to page 1", {2, 30, 40, 50}, 1, 40, false, 0, 30, false},
      {"up on page 1 at its start", {2, 9}, 0, 2, false, 0, -1, true},
      {"up on page 1, nothing selected", {2, 9}, 0, -1, false, 0, -1, true},
  };
  for (const Case& c : cases) {
    CommandGrid g;
    g.SetClientSize(1400, 850);
    // Each cell sits at its natural position, so index order and screen order agree.
    for (int i : c.cells) g.Create(i, i % 32);
    g.ChoosePage(c.page);
    g.SelectOnly(c.selected);
    const CommandGrid::Step st = g.StepKey(c.down);
    EXPECT_EQ(g.CurrentPage(), c.pageAfter) << c.what;
    EXPECT_EQ(st.send, c.send) << c.what;
    EXPECT_EQ(st.consumed, c.consumed) << c.what;
    // The command sent must also be the one selected, otherwise the next key press would step from
    // the wrong cell.
    if (c.send >= 0) {
      EXPECT_EQ(g.FirstSelected(), c.send) << c.what;
    }
  }
}

TEST(CommandGridDrag, MovesOnlyBeyondSixtyPixelsAndSwapsPlaces) {
  CommandGrid g;
  g.SetClientSize(1400, 850);
  g.Create(0, 0);
  g.Create(1, 1);
  g.Place(false);
  // These rectangles hold for 1400 x 850 only, so the test returns to that size before using them
  // again after the resize.
  const Rect p0 = g.Position(0), p1 = g.Position(1), p6 = g.Position(6);
  const Point start{p0.left + 20, p0.top + 20};
  // Not in Edit Mode: a press only selects.
  EXPECT_FALSE(g.Press(start, false));
  EXPECT_TRUE(g.At(0).selected);
  // 200 pixels is far beyond the threshold, so the refusal comes from Edit Mode being off.
  EXPECT_FALSE(g.Move(Point{start.x + 200, start.y}));
  g.Release(Point{start.x + 200, start.y});
  // 60 pixels is not yet a drag; 61 is.
  ASSERT_TRUE(g.Press(start, true));
  // 60 pixels on both axes is about 85 along the diagonal, yet it is no drag: the threshold
  // applies to each axis, not to the distance.
  EXPECT_FALSE(g.Move(Point{start.x + 60, start.y + 60}));
  g.Release(Point{start.x + 60, start.y + 60});
  EXPECT_EQ(g.At(0).rect, p0);
  // Dropped on cell 1: the two change places and position ids.
  ASSERT_TRUE(g.Press(start, true));
  EXPECT_TRUE(g.Move(Point{p1.left + 5, p1.top + 5}));
  // The cell's left edge jumps to the pointer; the 20 pixels between the edge and the press point
  // are not kept.
  EXPECT_EQ(g.At(0).rect.left, p1.left + 5);
  g.Release(Point{p1.left + 5, p1.top + 5});
  EXPECT_EQ(g.At(0).rect, p1);
  EXPECT_EQ(g.At(0).posId, 1);
  EXPECT_EQ(g.At(1).rect, p0);
  EXPECT_EQ(g.At(1).posId, 0);
  EXPECT_EQ(g.Dragged(), -1);
  // A resize keeps the swap; a drop on a free position takes it; outside every position the cell goes back.
  g.SetClientSize(1600, 900);
  // Place works from the position ids, so this passes only if the drop exchanged the ids as well
  // as the rectangles.
  g.Place(false);
  EXPECT_EQ(g.At(0).rect, g.Position(1));
  g.SetClientSize(1400, 850);
  g.Place(false);
  // Cell 0 is picked up at position 1, where the swap left it.
  ASSERT_TRUE(g.Press(Point{p1.left + 3, p1.top + 3}, true));
  ASSERT_TRUE(g.Move(Point{p6.left + 2, p6.top + 2}));
  g.Release(Point{p6.left + 2, p6.top + 2});
  EXPECT_EQ(g.At(0).rect, p6);
  EXPECT_EQ(g.At(0).posId, 6);
  ASSERT_TRUE(g.Press(Point{p6.left + 3, p6.top + 3}, true));
  // The grid starts at x = 710 for this size, so x = 20 lies left of every position.
  ASSERT_TRUE(g.Move(Point{20, 400}));
  g.Release(Point{20, 400});
  EXPECT_EQ(g.At(0).rect, p6);
}

TEST(CellGeometry, CommandCellAndDeviceTile) {
  // For a cell 200 wide, the label and name keep 10 pixels at each side, and the corner mark is 16
  // x 16, ending 6 pixels before the right edge.
  const CmdCellGeometry c = ComputeCmdCellGeometry(Rect{0, 0, 200, 100});
  EXPECT_EQ(c.label, (Rect{10, 3, 190, 33}));
  EXPECT_EQ(c.name, (Rect{10, 36, 190, 96}));
  EXPECT_EQ(c.corner, (Rect{178, 4, 194, 20}));
  const DeviceTileGeometry t = ComputeDeviceTileGeometry(Rect{0, 0, 205, 120});
  EXPECT_EQ(t.header, (Rect{10, 3, 200, 19}));
  // Lines follow every 19 pixels, starting at 22, which is 3 below the header's bottom at 19.
  const int tops[5] = {22, 41, 60, 79, 98};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(t.lines[std::size_t(i)].top, tops[i]) << i;
  // Starts level with the first line and ends at the header's right edge.
  EXPECT_EQ(t.stateMark, (Rect{184, 22, 200, 38}));
}

TEST(CommandTexts, NamesAndTheirParts) {
  // With both flags off, the preset number passed in leaves no trace in the name.
  EXPECT_EQ(CommandName(0, 1, false, 1, false), QStringLiteral("PLAYING"));
  EXPECT_EQ(CommandName(5, 2, true, 12, true), QStringLiteral("Layer 2  STOP + LD  12  +  Take"));
  EXPECT_EQ(CommandName(6, 4, false, 1, false), QStringLiteral("SwitchScene 4"));
  EXPECT_EQ(CommandName(7, 4, false, 1, false), QStringLiteral("Custom"));
  EXPECT_TRUE(CommandDataText(7, 4).isEmpty());
  // Compared character by character, including the uneven blanks around the equals signs, so
  // reformatting the request fails here.
  EXPECT_EQ(CommandDataText(3, 2), QStringLiteral("<zebConsole type = \"request\" ver= \"1\"><cmdRequest cmd=\"SetLayerStatus\"/>"
                                                  "<cmdRequest type= \"posId\" value = \"2\"/><cmdRequest type= \"playStatus\" "
                                                  "value = \"PLAYING\"/></zebConsole>"));
  struct Case {
    const char* name;
    int op;  // 0 take off, 1 take on, 2 load off, 3 load on (preset 7)
    const char* out;
  } cases[] = {
      {"Stage  +  Take", 0, "Stage"},
      {"Stage", 0, "Stage"},
      {"Stage", 1, "Stage  +  Take"},
      {"Stage  +  Take", 1, "Stage  +  Take"},
      {"Stage + LD  12  +  Take", 2, "Stage  +  Take"},
      {"Stage + LD  12", 2, "Stage"},
      {"Stage", 2, "Stage"},
      {"Stage  +  Take", 3, "Stage + LD  7  +  Take"},
      {"Stage", 3, "Stage + LD  7"},
      {"Stage + LD  3", 3, "Stage + LD  3"},
  };
  for (const Case& c : cases) {
    const QString in = QString::fromLatin1(c.name);
    // Both functions can be repeated without stacking suffixes. The preset goes in before the take
    // part: "Stage  +  Take" becomes "Stage + LD  7  +  Take". A preset already in the name is
    // kept, so "LD  3" does not turn into 7.
    const QString out = c.op < 2 ? NameWithTake(in, c.op == 1) : NameWithLoadPreset(in, c.op == 3, 7);
    EXPECT_EQ(out, QString::fromLatin1(c.out)) << c.name << " op " << c.op;
  }
}

TEST(CommandTexts, TextHexDecTable) {
  struct Case {
    const char* in;
    // The forms are 0 for text, 1 for hex and 2 for decimal.
    int from, to;
    const char* out;
  } cases[] = {
      {"AB", 0, 1, "41 42 "},
      {"41 42 ", 1, 2, "65 66 "},
      {"AB", 0, 2, "65 66 "},
      {"65 66 ", 2, 0, "AB"},
      {"65 66", 2, 1, "41 42 "},
      {"41 42", 1, 0, "AB"},
      {"1 255 7", 2, 1, "01 FF 07 "},
      {"01 FF 07", 1, 2, "01 255 07 "},
      {"01\r\nFF\t07", 1, 2, "01 255 07 "},  // line ends and tabs separate values
      {"1\r\n2", 2, 1, "01 02 "},
      {"01  02 ", 1, 2, "01 02 "},          // no value between two blanks
      {"0G 02", 1, 2, "00 02 "},            // not hex: 0
      {"+7 x 3", 2, 1, "07 00 03 "},        // as a C program reads a number
      {"ab", 0, 0, "ab"},
  };
  // Hex and decimal output puts a blank after each value, the last included, and pads to two
  // digits: 7 becomes "07" while 255 stays as it is. Such a trailing blank adds no value when read
  // again, so "41 42 " gives just two. Converting to the same form returns the input untouched.
  for (const Case& c : cases)
    EXPECT_EQ(ConvertCommandData(QString::fromLatin1(c.in), c.from, c.to), QString::fromLatin1(c.out))
        << c.in << " " << c.from << "->" << c.to;
}

TEST(CommandTexts, StoredRequestsAreReadBack) {
  // The first rows feed CommandDataText straight into the reader, so the two must change together.
  // Kinds 0 and 2 read back without a value although 1 was passed in.
  struct Case {
    QString text;
    int kind, value;  // -1 when not named
  } cases[] = {
      {CommandDataText(0, 1), 0, -1},
      {CommandDataText(2, 1), 2, -1},
      {CommandDataText(4, 9), 4, 9},
      {CommandDataText(5, 3), 5, 3},
      {CommandDataText(6, 12), 6, 12},
      {QStringLiteral("hello"), -1, -1},
      {QStringLiteral("<zebConsole><cmdRequest cmd=\"Other\"/></zebConsole>"), -1, -1},
  };
  for (const Case& c : cases) {
    const StoredRequest r = ReadStoredRequest(c.text);
    EXPECT_EQ(r.kind.value_or(-1), c.kind) << c.text.toStdString();
    EXPECT_EQ(r.value.value_or(-1), c.value) << c.text.toStdString();
  }
}

TEST(ConfigNames, OnlyPlainFileNamesAreTaken) {
  struct Case {
    const char* name;
    bool ok;
  } cases[] = {
      {"cfgA", true},      {"2026-12-17", true}, {"a.b", true},      {"Stage left", true},
      {"", false},         {"../Info", false},   {"..", false},      {"a..b", false},
      {"sub/x", false},    {"sub\\x", false},    {"a\tb", false},    {"a\nb", false},
  };
  // Two dots in a row are refused anywhere, even inside "a..b", while a single dot or a blank is
  // accepted. Both kinds of slash and control characters such as tab are refused.
  for (const Case& c : cases) EXPECT_EQ(IsPlainConfigName(QString::fromLatin1(c.name)), c.ok) << c.name;
  // The title ends at the first dot of the file name, not the last: "a.b.ini" gives "a", not
  // "a.b".
  EXPECT_EQ(ConfigTitle(QStringLiteral("/p/DEVConfigFile/a.b.ini")), QStringLiteral("a"));
}

}  // namespace
}  // namespace zeb::test
