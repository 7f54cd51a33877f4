// The multiviewer's model: overlap check, raster mapping, captions, the input
// pages (page count, layout, wrapping, default fill), the label alphabet, the
// exchange with the machine's window records and the user layout files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/files/ini.h"
#include "core/records/machine_state.h"
#include "outputs/multiviewer_model.h"

using zeb::outputs::Window;

namespace {

// Returns a copy, so a test can edit its layout without changing the built-in table.
zeb::outputs::Layout Layout0() { return zeb::outputs::BuiltInLayouts()[0]; }

// Value-initialises the record first, so its 4K quarter and DP part numbers stay zero unless a
// test fills them in. The input number is zero-based: number 0 is captioned "1".
InputRecord Input(std::uint8_t slot, std::uint8_t port, std::uint8_t type, std::uint8_t number) {
  InputRecord r{};
  r.IPBOARDSLOT = slot, r.IPBOARDINDEX = port, r.IPBOARDTYPE = type, r.inputNumber = number;
  return r;
}

// Marks each input record as absent by setting slot and port to 0xFF. Tests call it before adding
// their own inputs, so that only those can match a slot and port.
void NoInputs(MachineState& s) {
  for (InputRecord& r : s.inputs) r.IPBOARDSLOT = r.IPBOARDINDEX = 0xFF;
}

}  // namespace

// Layout entries 0 to 3 are the bus windows and 4 to 13 the input windows. Edges are half-open:
// entry 4 covers columns 0 to 191 and entry 5 starts at 192, so they only touch. Moving entry 5 to
// 191 makes them share a column. Windows that are off or have no area never count in these cases.
TEST(MultiviewerModel, OverlapCheck) {
  struct Case {
    const char* what;
    void (*change)(zeb::outputs::Layout&);
    bool overlap;
  } cases[] = {
      {"built-in layout 0 only touches", [](zeb::outputs::Layout&) {}, false},
      {"input windows sharing one pixel", [](zeb::outputs::Layout& l) { l[5].hs = 191; }, true},
      {"the same with one of them off", [](zeb::outputs::Layout& l) { l[5].hs = 191, l[5].on = false; }, false},
      {"bus window over an input window", [](zeb::outputs::Layout& l) { l[1].vact = 481; }, true},
      {"hidden bus window over an input window", [](zeb::outputs::Layout& l) { l[1].vact = 481, l[1].on = false; }, false},
      {"two bus windows", [](zeb::outputs::Layout& l) { l[2].hs = 959; }, true},
      {"zero-sized window inside another", [](zeb::outputs::Layout& l) { l[6] = Window{10, 10, 0, 0, true}; }, false},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case keeps one case's change from leaking into the next.
    zeb::outputs::Layout l = Layout0();
    c.change(l);
    EXPECT_EQ(zeb::outputs::WindowsOverlap(l), c.overlap) << c.what;
  }
  // Each built-in layout has to pass, because Download refuses to send a layout whose shown
  // windows overlap.
  for (int t = 0; t < zeb::outputs::kLayouts; ++t) EXPECT_FALSE(zeb::outputs::WindowsOverlap(zeb::outputs::BuiltInLayouts()[static_cast<std::size_t>(t)])) << t;
}

TEST(MultiviewerModel, RasterMappingAndCaptions) {
  const zeb::Rect inner{100, 50, 1100, 612};  // 1000 wide
  // The raster is 1920 wide, so 960 raster pixels take half of the 1000 screen pixels: 500, from
  // 100 to 600.
  const zeb::Rect w0 = zeb::outputs::RasterToScreen(inner, 0, 0, 960, 480);
  EXPECT_EQ(w0.left, 100);
  EXPECT_EQ(w0.right, 600);
  const zeb::Rect moved{350, 50, 850, 300};
  // The way back: 350 lies 250 pixels into the canvas, and 250 * 1920 / 1000 = 480.
  EXPECT_EQ(zeb::outputs::ScreenToRaster(inner, moved).left, 480);
  // Left of the canvas never gives a negative raster position.
  EXPECT_EQ(zeb::outputs::ScreenToRaster(inner, zeb::Rect{90, 40, 200, 100}).left, 0);
  // The top is held at 0 in the same way, as 40 lies above the canvas top of 50.
  EXPECT_EQ(zeb::outputs::ScreenToRaster(inner, zeb::Rect{90, 40, 200, 100}).top, 0);

  // Captions start from zero-based numbers. Bit 0x80 marks a whole 4K input, so 0x85 is number 5
  // and reads "6-4K". Values 36 to 39 are the link inputs, which have a shorter form for the
  // narrow cells. Other values show the number plus one, so 35 reads "36".
  struct Caption {
    int value;
    const char* window;
    const char* cell;
  } captions[] = {{0x85, "6-4K", "6-4K"}, {36, "LINK1", "LK1"}, {39, "LINK4", "LK4"}, {35, "36", "36"}, {0, "1", "1"}};
  for (const Caption& c : captions) {
    EXPECT_EQ(zeb::outputs::WindowCaptionText(c.value), QString::fromLatin1(c.window));
    EXPECT_EQ(zeb::outputs::CellCaptionText(static_cast<std::uint32_t>(c.value)), QString::fromLatin1(c.cell));
  }
}

// The 40 cells are divided by the cells per page and rounded up: 40 / 3 gives 14 pages, the last
// with a single cell. Zero per page must give zero pages and not a division by zero.
TEST(MultiviewerInputPages, PageCountAndLayout) {
  struct Case {
    std::uint32_t n;
    int pages;
  } cases[] = {{1, 40}, {3, 14}, {4, 10}, {7, 6}, {10, 4}, {0, 0}};
  for (const Case& c : cases) EXPECT_EQ(zeb::outputs::PageCount(c.n), c.pages) << c.n;

  // Inner area 1400 x 800: pages 690 x 54, cells 59 wide, 64 apart.
  const zeb::Rect client{0, 0, 1408, 840};
  // Ten per page makes four pages, placed two across: page 1 sits 710 to the right of page 0, and
  // page 2 starts the next row 64 lower.
  const zeb::outputs::PageGeometry g = zeb::outputs::LayoutPages(client, 10);
  EXPECT_EQ(g.pages[0], (zeb::Rect{4, 76, 694, 130}));
  EXPECT_EQ(g.pages[1].left, 4 + 710);
  EXPECT_EQ(g.pages[2].top, 76 + 64);
  // Cells begin 48 inside the page's left edge. The tenth starts at 4 + 48 + 576 = 628 and ends at
  // 687, still inside the page's right edge at 694.
  for (int j = 0; j < 10; ++j) {
    EXPECT_EQ(g.cells[static_cast<std::size_t>(j)].left, 4 + 48 + 64 * j);
    EXPECT_EQ(g.cells[static_cast<std::size_t>(j)].Width(), 59);
  }
  // Entries past the page count stay empty rectangles.
  EXPECT_TRUE(g.pages[4].IsEmpty());
  // 40 pages: the lower page height.
  EXPECT_EQ(zeb::outputs::LayoutPages(client, 1).pages[0].Height(), (800 - 230) / 20);
  // Three per page: cell 39 is the first of page 13, nothing past it.
  const zeb::outputs::PageGeometry g3 = zeb::outputs::LayoutPages(client, 3);
  EXPECT_EQ(g3.cells[39].left, g3.pages[13].left + 48);
}

TEST(MultiviewerInputPages, PageEntriesWrapAndSelectionStaysInside) {
  zeb::outputs::InputPages p;
  // Each key equals its cell index, so the keys read back below show directly which cells were
  // taken.
  for (int i = 0; i < zeb::outputs::kCells; ++i) p.At(i).key = static_cast<std::uint16_t>(i);
  p.SetPerPage(4);
  // Page 9 with four per page starts at cell 36. PageEntries still fills all ten windows, running
  // on past the page and wrapping from cell 39 to cell 0.
  ASSERT_TRUE(p.SelectPage(9));
  std::array<std::uint32_t, 10> keys{};
  std::array<std::int32_t, 10> subs{};
  p.PageEntries(keys, subs);
  EXPECT_EQ(keys, (std::array<std::uint32_t, 10>{36, 37, 38, 39, 0, 1, 2, 3, 4, 5}));
  // Fewer pages: the selected page moves to the last one and every entry stays a cell.
  p.SetPerPage(10);
  // Ten per page leaves pages 0 to 3, so page 9 is pulled back to 3, whose entries are cells 30 to
  // 39.
  EXPECT_EQ(p.SelectedPage(), 3);
  p.PageEntries(keys, subs);
  EXPECT_EQ(keys, (std::array<std::uint32_t, 10>{30, 31, 32, 33, 34, 35, 36, 37, 38, 39}));
  // One per page on the last page: the run wraps to cell 0.
  p.SetPerPage(1);
  ASSERT_TRUE(p.SelectPage(39));
  p.SetPerPage(10);
  p.SetPerPage(1);
  // The pull-back is permanent: page 39 became 3 at ten per page, and returning to one per page
  // does not restore it.
  EXPECT_EQ(p.SelectedPage(), 3);
  EXPECT_FALSE(p.SelectPage(40));
  // Stepping stops at both ends.
  p.SetPerPage(10);
  // The second condition also accepts a false result when page 0 is already the selected one.
  ASSERT_TRUE(p.SelectPage(0) || p.SelectedPage() == 0);
  EXPECT_FALSE(p.StepPage(false));
  EXPECT_EQ(p.SelectedPage(), 0);
  EXPECT_TRUE(p.StepPage(true));
  p.SelectPage(3);
  EXPECT_FALSE(p.StepPage(true));
  EXPECT_EQ(p.SelectedPage(), 3);
}

// Seven inputs make eleven cells: one for each of the four plain inputs, four for the 4K input
// (type 12), two for the DP input (type 5) and one for the link input. Quarters have sub-indexes 1
// to 4, while the DP halves have 0 and 1.
TEST(MultiviewerInputPages, DefaultFillAndPuttingInputs) {
  MachineState s;
  NoInputs(s);
  for (int i = 0; i < 4; ++i) s.inputs[i] = Input(1, static_cast<std::uint8_t>(i), 1, static_cast<std::uint8_t>(i));
  s.inputs[4] = Input(2, 0, 12, 4);
  for (int q = 0; q < 4; ++q) s.inputs[4].preCrop[q].partNumber = static_cast<std::uint8_t>(4 + q);
  s.inputs[5] = Input(3, 0, 5, 8);
  // A DP input's part records as the machine numbers them: 0 and 2 the first
  // half, 1 and 3 the second.
  for (int m = 0; m < 4; ++m) s.inputs[5].dpParts[m].dpPartNumber = static_cast<std::uint8_t>(8 + m % 2);
  s.inputs[6] = Input(4, 1, 13, 36);
  zeb::outputs::InputPages p;
  p.DefaultFill(s, 11);
  // A key holds the slot in the low byte and the port in the high byte, so slot 4, port 1 gives
  // 0x0104.
  auto key = [](int slot, int port) { return static_cast<std::uint16_t>(slot | port << 8); };
  const zeb::outputs::Cell expect[11] = {{0, key(1, 0), 0}, {1, key(1, 1), 0}, {2, key(1, 2), 0}, {3, key(1, 3), 0},
                               {4, key(2, 0), 1}, {5, key(2, 0), 2}, {6, key(2, 0), 3}, {7, key(2, 0), 4},
                               {8, key(3, 0), 0}, {9, key(3, 0), 1}, {36, key(4, 1), 0}};
  for (int i = 0; i < 11; ++i) EXPECT_EQ(p.At(i), expect[i]) << "cell " << i;
  // The remaining cells repeat the same run of eleven: cell 11 equals cell 0, and cell 39 equals
  // cell 6, since 28 % 11 = 6.
  for (int i = 11; i < 40; ++i) EXPECT_EQ(p.At(i), expect[(i - 11) % 11]) << "cell " << i;
  EXPECT_EQ(zeb::outputs::CellCaptionText(p.At(10).caption), QStringLiteral("LK1"));

  // A quarter or part of -1 means the whole input. Quarter 2 is zero-based, so its sub-index is 3
  // and its caption 4 + 2 = 6. The DP tiles read part records 1 and 2, numbered 8 + 1 % 2 = 9 and
  // 8 + 2 % 2 = 8, which is why part 0 has the higher number.
  struct Put {
    int input, quarter, part;
    std::uint32_t caption;
    std::int32_t sub;
  } puts[] = {
      {4, -1, -1, 0x84, 0},  // whole 4K input: "5-4K"
      {4, 2, -1, 6, 3},      // its quarter 2
      {5, -1, 0, 9, 1},      // the panel's DP "RIGHT" tile (part 0): record 1, sub-index 1
      {5, -1, 1, 8, 2},      // part 1: record 2, sub-index 2
      {5, -1, -1, 8, 0},     // the whole DP input
      {0, -1, -1, 0, 0},
  };
  for (const Put& u : puts) {
    const auto c = zeb::outputs::CellForInput(s, u.input, u.quarter, u.part);
    // An assertion that ends the test, because the lines after it dereference the optional.
    ASSERT_TRUE(c);
    EXPECT_EQ(c->caption, u.caption) << u.input << " " << u.quarter << " " << u.part;
    EXPECT_EQ(c->sub, u.sub) << u.input << " " << u.quarter << " " << u.part;
    // Quarters and parts share their input's key; only the sub-index tells them apart.
    EXPECT_EQ(c->key, s.inputs[u.input].IPBOARDSLOT | s.inputs[u.input].IPBOARDINDEX << 8);
  }
  // The "RIGHT" tile put into a cell is what the default fill gives the DP
  // input's second cell, and the multiviewer window showing it reads the same number.
  EXPECT_EQ(*zeb::outputs::CellForInput(s, 5, -1, 0), expect[9]);
  EXPECT_EQ(zeb::outputs::CaptionFor(s, 3, 0, expect[9].sub), static_cast<int>(expect[9].caption));
  EXPECT_EQ(zeb::outputs::CellCaptionText(zeb::outputs::CellForInput(s, 5, -1, 0)->caption), QStringLiteral("10"));
  EXPECT_EQ(zeb::outputs::CellCaptionText(zeb::outputs::CellForInput(s, 4, -1, -1)->caption), QStringLiteral("5-4K"));
  EXPECT_FALSE(zeb::outputs::CellForInput(s, 255, -1, -1));
  EXPECT_FALSE(zeb::outputs::CellForInput(s, 40, -1, -1));
}

// The legal characters are not one continuous range: '[', '_' and '`' lie between 'Z' and 'a' and
// are refused. Normalising drops illegal characters, turns letters into capitals and cuts the text
// at 20 characters.
TEST(MultiviewerLabels, AlphabetAndNormalisation) {
  struct Char {
    char16_t c;
    bool ok;
  } chars[] = {{' ', true}, {'0', true}, {'Z', true}, {'a', true}, {'z', true}, {'[', false},
               {'_', false}, {'~', false}, {'`', false}, {31, false}, {0x4E2D, false}};
  for (const Char& c : chars) EXPECT_EQ(zeb::outputs::IsLabelChar(c.c), c.ok) << int(c.c);

  struct Text {
    QString in;
    QString out;
  } texts[] = {
      {QStringLiteral("ab1"), QStringLiteral("AB1")},
      {QStringLiteral("a[b~c"), QStringLiteral("ABC")},
      {QStringLiteral("abcdefghijklmnopqrstuvwxyz"), QStringLiteral("ABCDEFGHIJKLMNOPQRST")},
      {QString::fromUtf16(u"\u4E2D\u6587x"), QStringLiteral("X")},
      {QString(), QString()},
  };
  for (const Text& t : texts) EXPECT_EQ(zeb::outputs::NormalizeLabelText(t.in), t.out) << t.in.toStdString();
  // Unlike normalising, this removes one given character wherever it occurs and keeps the case.
  EXPECT_EQ(zeb::outputs::RemoveChar(QStringLiteral("a[b["), u'['), QStringLiteral("ab"));

  std::uint32_t w = 0, h = 0;
  zeb::outputs::LabelSize(10, 20, 1000, w, h);  // one character: at least 64 x 64
  EXPECT_EQ(w, 64u);
  EXPECT_EQ(h, 64u);
  zeb::outputs::LabelSize(92, 70, 1000, w, h);
  EXPECT_EQ(w, 192u);
  EXPECT_EQ(h, 70u);
  // Reloaded from the machine: the width of the text alone, the height still at least 64.
  zeb::outputs::LabelSize(10, 20, 1000, w, h, zeb::outputs::LabelWidth::OfText);
  // The 34 stays below 64, so the minimum width applies only in the default mode.
  EXPECT_EQ(w, 34u);
  EXPECT_EQ(h, 64u);
}

// Entries 0 to 3 go to the bus records and entries 4 to 13 to the input window records 0 to 9.
// Entry 4 is also written to bus record 4.
TEST(MultiviewerMachine, LayoutGoesIntoTheRecordsAndComesBack) {
  MachineState s;
  zeb::outputs::Layout l = Layout0();
  // Switched off so that the two records made from this entry differ: bus record 4 must still be
  // shown, input record 0 must not.
  l[4].on = false;
  l[4].hs = 1728;
  l[2].on = false;
  s.mvInputWindows[3].mvInput = 7, s.mvInputWindows[3].mvPage = 0x12;
  zeb::outputs::WriteLayoutToState(l, s);
  // The unary plus promotes the narrow field to int, so a failure prints a number and not a
  // character.
  EXPECT_EQ(+s.mvBusWindows[2].mvShown, 0);
  EXPECT_EQ(+s.mvBusWindows[0].mvKind, 0);
  // Record 4 carries input window 1, shown and flagged whatever its own switch.
  EXPECT_EQ(+s.mvBusWindows[4].mvShown, 1);
  EXPECT_EQ(+s.mvBusWindows[4].mvKind, 1);
  EXPECT_EQ(+s.mvBusWindows[4].mvX, 1728);
  EXPECT_EQ(+s.mvInputWindows[0].mvShown, 0);
  EXPECT_EQ(+s.mvInputWindows[0].mvX, 0x06C0);
  EXPECT_EQ(+s.mvInputWindows[3].mvInput, 7);  // sources stay
  EXPECT_EQ(+s.mvInputWindows[3].mvPage, 0x12);

  for (int k = 0; k < 10; ++k) s.mvInputWindows[k].mvShown = k < 3 ? 1 : 0;
  zeb::outputs::Layout back{};
  // The result is the number of input windows shown in the records, three here, which the editor
  // takes as its inputs per page.
  EXPECT_EQ(zeb::outputs::ReadLayoutFromState(s, back), 3);
  EXPECT_EQ(back[1], l[1]);
  EXPECT_FALSE(back[2].on);
  EXPECT_EQ(back[5].hs, 192);
}

TEST(MultiviewerMachine, SourcesAndCaptions) {
  MachineState s;
  NoInputs(s);
  s.inputs[0] = Input(1, 0, 1, 0);
  s.inputs[1] = Input(2, 3, 12, 8);
  s.inputs[2] = Input(3, 1, 5, 12);
  EXPECT_EQ(zeb::outputs::CaptionFor(s, 2, 3, 0), 0x88);
  EXPECT_EQ(zeb::outputs::WindowCaptionText(*zeb::outputs::CaptionFor(s, 2, 3, 0)), QStringLiteral("9-4K"));
  // Quarters count from the input's own number: 8 + 2 - 1 = 9. Sub-index 0 stands for the whole
  // input and gives 0x80 | 8 instead.
  EXPECT_EQ(zeb::outputs::CaptionFor(s, 2, 3, 2), 9);
  // DP halves count from sub-index 0, so sub-index 1 is the second half: 12 + 1 = 13.
  EXPECT_EQ(zeb::outputs::CaptionFor(s, 3, 1, 1), 13);
  EXPECT_FALSE(zeb::outputs::CaptionFor(s, 9, 9, 0));

  std::array<std::uint32_t, 10> keys{};
  std::array<std::int32_t, 10> subs{};
  keys[0] = 2 | 3 << 8, subs[0] = 2;
  keys[1] = 9 | 9 << 8;
  // Prefilled with each window's own index, so an entry left alone can be told from one that was
  // set.
  std::array<int, 10> captions{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  zeb::outputs::SetInputWindowSources(s, keys, subs, captions);
  EXPECT_EQ(+s.mvInputWindows[0].mvInput, 2);
  // The page byte holds the sub-index in its high nibble and the port in the low one: sub-index 2
  // on port 3 is 0x23.
  EXPECT_EQ(+s.mvInputWindows[0].mvPage, 0x23);
  EXPECT_EQ(captions[0], 9);
  EXPECT_EQ(captions[1], 1);  // unknown source: caption unchanged

  // Rebuilding ignores the sources set above and walks the inputs in order: one window for the
  // plain input, four for the 4K quarters and two for the DP halves, seven in all.
  zeb::outputs::RebuildInputWindowSources(s, captions);
  const std::uint8_t input[7] = {1, 2, 2, 2, 2, 3, 3}, page[7] = {0x00, 0x13, 0x23, 0x33, 0x43, 0x01, 0x11};
  const int caption[7] = {0, 8, 9, 10, 11, 12, 13};
  for (int k = 0; k < 7; ++k) {
    EXPECT_EQ(+s.mvInputWindows[k].mvInput, input[k]) << k;
    EXPECT_EQ(+s.mvInputWindows[k].mvPage, page[k]) << k;
    EXPECT_EQ(captions[static_cast<std::size_t>(k)], caption[k]) << k;
  }
}

TEST(MultiviewerUserLayouts, FilesRoundTripAndReadLeniently) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("PVWUSER2.ini"));
  zeb::outputs::Layout l = Layout0();
  zeb::outputs::SaveUserLayoutFile(path, l);
  // The section number is the layout entry, so section 4 is the first input window and section 13
  // the last.
  EXPECT_EQ(IniRead(path, QStringLiteral("PREVIEWNODESTR4"), QStringLiteral("PREVIEWVS")), QStringLiteral("960"));
  EXPECT_EQ(IniRead(path, QStringLiteral("PREVIEWNODESTR4"), QStringLiteral("PREVIEWHACT")), QStringLiteral("192"));
  EXPECT_EQ(IniRead(path, QStringLiteral("PREVIEWNODESTR13"), QStringLiteral("PREVIEWONOFF")), QStringLiteral("1"));
  zeb::outputs::Layout back{};
  ASSERT_TRUE(zeb::outputs::LoadUserLayoutFile(path, back));
  EXPECT_EQ(back, l);

  const QString partial = dir.filePath(QStringLiteral("partial.ini"));
  QFile f(partial);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // A number is read up to the first character that does not fit, after leading blanks: " 5000x"
  // gives 5000 and "abc" gives 0. A nonzero switch counts as on. Nothing is limited to the raster,
  // so 5000 and -3 come through unchanged.
  f.write("[PREVIEWNODESTR0]\r\nPREVIEWHS= 5000x\r\nPREVIEWVS=-3\r\nPREVIEWHACT=abc\r\nPREVIEWVACT=70\r\nPREVIEWONOFF=2\r\n");
  f.close();
  // Starts from a filled layout to show that sections absent from the file reset their windows to
  // defaults and do not keep the old values.
  zeb::outputs::Layout read = Layout0();
  ASSERT_TRUE(zeb::outputs::LoadUserLayoutFile(partial, read));
  EXPECT_EQ(read[0], (Window{5000, -3, 0, 70, true}));
  for (int i = 1; i < zeb::outputs::kWindows; ++i) EXPECT_EQ(read[static_cast<std::size_t>(i)], Window{}) << i;
  EXPECT_FALSE(zeb::outputs::LoadUserLayoutFile(dir.filePath(QStringLiteral("none.ini")), read));
  // A failed load leaves the caller's layout as it was.
  EXPECT_EQ(read[0].hs, 5000);
}
