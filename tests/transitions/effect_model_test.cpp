// The effects page's arithmetic: layout, mosaic and group areas, area clamps, records.
#include <gtest/gtest.h>

#include <memory>

#include "transitions/effect_model.h"

namespace fx = zeb::transitions;
using zeb::Rect;

namespace {

// A machine whose outputs o lie at (x, 0), 1920 x 1080, with the given presence and on/off.
struct Out {
  bool board;
  bool on;
  int x;
  int width = 1920;
  // 255 stands for an output without a board, whatever the board flag says.
  std::uint8_t slot = 0;
};

// Fills main block 1 alone, so callers must pass 1 as the block to compute. Outputs past the end
// of the list stay as constructed, and the tests count them as absent.
std::unique_ptr<MachineState> Machine(std::initializer_list<Out> outs) {
  auto s = std::make_unique<MachineState>();
  int o = 0;
  for (const Out& d : outs) {
    s->boards[o].OPBOARDACKED = d.board ? 1 : 0;
    OutputRecord& r = s->mainBlocks[1].outputs[o];
    r.OPBOARDSLOT = d.slot;
    r.OUTPUTONOFF = d.on ? 1 : 0;
    r.OUTPUTHS = d.x;
    r.OUTPUTHACT = std::uint16_t(d.width);
    r.OUTPUTVACT = 1080;
    ++o;
  }
  return s;
}

// Areas are stored as x, y, width and height but come back as edges: Set(..., 1, 2, 3, 4) reads as
// {1, 2, 4, 6}.
Rect Entry(const fx::AreaTable& t, int o, int e) { return t.Area(o, e); }

constexpr Rect kFull{0, 0, 1920, 1080};
constexpr Rect kUntouched{0, 0, 0, 0};  // entry 7 as constructed

}  // namespace

TEST(EffectLayout, RectanglesForTwoWidths) {
  // 1300 x 1000: w = 105, h = 59, t = 145, s = 102 (all worked out by hand from the placement rules).
  const fx::EffectLayout a = fx::ComputeEffectLayout(1300, 1000, {100, 20}, {170, 26});
  EXPECT_EQ(a.banner, (Rect{4, 36, 1293, 86}));
  EXPECT_EQ(a.labels[0], (Rect{8, 90, 113, 145}));
  EXPECT_EQ(a.labels[7], (Rect{8, 545, 113, 600}));
  EXPECT_EQ(a.cells[0], (Rect{125, 90, 230, 145}));
  EXPECT_EQ(a.cellRight, 230);
  // Tiles are t = 145 wide and 5 px apart, starting 5 px right of the cells. The seventh place is
  // thus 235 + 6 * 150 = 1135, which is where tile 0 goes.
  EXPECT_EQ(a.tiles[1], (Rect{235, 90, 380, 171}));
  EXPECT_EQ(a.tiles[0], (Rect{1135, 90, 1280, 171})) << "Fade takes the seventh place";
  EXPECT_EQ(a.durationRow, (Rect{235, 181, 1280, 262}));
  // Centred in the 81 px row with integer division: 181 + (81 - 20) / 2 = 211.
  EXPECT_EQ(a.durationLabel, (Rect{240, 211, 340, 231}));
  EXPECT_EQ(a.durationSlider, (Rect{345, 211, 515, 237}));
  EXPECT_EQ(a.durationEdit, (Rect{520, 211, 690, 237}));
  EXPECT_EQ(a.tools[0], (Rect{8, 610, 164, 660}));
  EXPECT_EQ(a.tools[1], (Rect{242, 272, 366, 322}));
  EXPECT_EQ(a.tools[4], (Rect{650, 272, 774, 322}));
  EXPECT_EQ(a.inputLabel, (Rect{786, 272, 1034, 322}));
  EXPECT_EQ(a.inputList, (Rect{1039, 272, 1204, 292}));
  EXPECT_EQ(a.advanceBox, (Rect{242, 342, 1292, 992}));
  EXPECT_EQ(a.groupBox, (Rect{252, 362, 1282, 795}));
  EXPECT_EQ(a.groupRects[0][0], (Rect{260, 386, 362, 443}));
  // The pitch is s + 12 = 114, so the ninth rectangle starts at 260 + 8 * 114 = 1172.
  EXPECT_EQ(a.groupRects[0][8], (Rect{1172, 386, 1274, 443}));
  // A 16 px button sits over the rectangle's top right corner, starting 4 px to the left of it and
  // 4 px above: 1274 - 4 = 1270, 386 - 4 = 382.
  EXPECT_EQ(a.groupButtons[0][8], (Rect{1270, 382, 1286, 398}));
  EXPECT_EQ(a.groupRects[1][0], (Rect{260, 453, 362, 510}));
  EXPECT_EQ(a.areaBox, (Rect{252, 815, 514, 987}));
  EXPECT_EQ(a.tools[5], (Rect{526, 825, 682, 875}));
  EXPECT_EQ(a.tools[7], (Rect{862, 825, 1018, 875}));
  EXPECT_EQ(a.tools[8], (Rect{1126, 825, 1282, 875}));
  EXPECT_EQ(a.tools[9], (Rect{1266, 966, 1290, 990}));
  EXPECT_EQ(a.areaLabels[0], (Rect{257, 851, 320, 875}));
  EXPECT_EQ(a.areaEdits[0], (Rect{322, 851, 385, 875}));
  EXPECT_EQ(a.areaLabels[1], (Rect{388, 851, 451, 875}));
  EXPECT_EQ(a.areaEdits[3], (Rect{453, 937, 516, 961}));

  // 100 wide: w = -3 and s = -6; the layout still runs with the negative sizes.
  const fx::EffectLayout n = fx::ComputeEffectLayout(100, 300, {100, 20}, {170, 26});
  // Right is 8 + w = 5, left of the left edge. Sizes are not clamped at zero, and the positions
  // that follow build on them: the cell starts at 5 + 12 = 17.
  EXPECT_EQ(n.labels[0], (Rect{8, 90, 5, 85}));
  EXPECT_EQ(n.cells[0], (Rect{17, 90, 14, 85}));
  EXPECT_EQ(n.cellRight, 14);
  EXPECT_EQ(n.groupBox, (Rect{36, 204, 82, 276}));
  EXPECT_EQ(n.groupRects[0][0], (Rect{44, 228, 38, 225}));
  // The same pitch rule with s = -6 gives 6 px, hence 44 + 6 = 50.
  EXPECT_EQ(n.groupRects[0][1], (Rect{50, 228, 44, 225}));
}

// Enabled outputs with a board span a frame that is scaled to 1920 x 1080. Two outputs of 1920
// make it 3840 wide, so each gets 1920 * 1920 / 3840 = 960. An output that is off does not widen
// the frame: with the fourth one at 5760 the shares are still 960.
TEST(EffectAreas, CommonAreasOfTheMosaic) {
  struct Case {
    const char* what;
    std::unique_ptr<MachineState> state;
    Rect expected[4];
  };
  Case cases[] = {
      {"two enabled outputs side by side share the frame",
       Machine({{true, true, 0}, {true, true, 1920}}),
       {{0, 0, 960, 1080}, {960, 0, 1920, 1080}, kUntouched, kUntouched}},
      {"an absent board neither counts nor changes; an output that is off gets the whole frame",
       Machine({{true, true, 0}, {true, true, 1920}, {false, true, 3840}, {true, false, 5760}}),
       {{0, 0, 960, 1080}, {960, 0, 1920, 1080}, kUntouched, kFull}},
      {"an output without a board (slot 255) keeps its area",
       Machine({{true, true, 0}, {true, true, 1920, 1920, 255}}),
       {kFull, kUntouched, kUntouched, kUntouched}},
      {"no enabled output: every present output with a board takes the whole frame",
       Machine({{true, false, 0}, {true, false, 1920}}),
       {kFull, kFull, kUntouched, kUntouched}},
      {"enabled outputs without width give the whole frame, not a division by zero",
       Machine({{true, true, 100, 0}, {true, true, 100, 0}}),
       {kFull, kFull, kUntouched, kUntouched}},
  };
  for (Case& c : cases) {
    // A fresh table for each case: its common entry starts as zeros, so an output that was skipped
    // can be told from one that got the whole frame.
    fx::AreaTable t;
    fx::ComputeCommonAreas(*c.state, 1, t);
    for (int o = 0; o < 4; ++o) EXPECT_EQ(Entry(t, o, fx::kCommonEntry), c.expected[o]) << c.what << ", output " << o;
    EXPECT_EQ(Entry(t, 0, 3), kFull) << c.what << ": the advance entries are not touched";
  }
}

TEST(EffectAreas, GroupAreasGoToEachMembersOwnEffect) {
  auto s = Machine({{true, true, 0}, {true, true, 1920}, {true, true, 3840}});
  // Indexed by output: output 0 has effect 1 and output 1 has effect 3, so their areas land in
  // entries 1 and 3.
  const std::uint8_t effects[8] = {1, 3, 0, 0, 0, 0, 0, 0};
  // Each slot holds an output number, 255 meaning empty. Output 2 is present but not listed; were
  // it counted, the frame would be 5760 wide and output 0 would get 640 instead of 960.
  std::uint8_t members[8] = {0, 1, 255, 255, 255, 255, 255, 255};
  fx::AreaTable t;
  fx::ComputeGroupAreas(*s, 1, members, effects, t);
  EXPECT_EQ(Entry(t, 0, 1), (Rect{0, 0, 960, 1080}));
  EXPECT_EQ(Entry(t, 1, 3), (Rect{960, 0, 1920, 1080}));
  EXPECT_EQ(Entry(t, 0, fx::kCommonEntry), kUntouched);
  EXPECT_EQ(Entry(t, 2, 0), kFull) << "not a member";

  // Output 2 held by slot 8 while board 7 is absent: not a member, its area stays.
  fx::AreaTable u;
  // Output 2 has effect 0, so entry 0 is where its area would be written if it counted as a
  // member. The odd values reveal any write.
  u.Set(2, 0, 1, 2, 3, 4);
  std::uint8_t held[8] = {0, 1, 255, 255, 255, 255, 255, 2};
  fx::ComputeGroupAreas(*s, 1, held, effects, u);
  EXPECT_EQ(Entry(u, 2, 0), (Rect{1, 2, 4, 6}));
  EXPECT_EQ(Entry(u, 0, 1), (Rect{0, 0, 960, 1080})) << "the frame is that of outputs 0 and 1 alone";
}

// The edited field gives way and the others stand. With x = 1500 and width 600 the area would end
// at 2100, so editing x stores 1920 - 600 = 1320, while editing the width stores 1920 - 1500 =
// 420. Fractions are cut off: 100.9 becomes 100.
TEST(EffectAreas, EditsKeepTheAreaInsideTheFrame) {
  struct Case {
    int id;
    float x, y, w, h;
    std::uint16_t stored;
  } cases[] = {
      {fx::kEditX, 1500, 0, 600, 1080, 1320},   {fx::kEditWidth, 1500, 0, 600, 1080, 420},
      {fx::kEditY, 0, 600, 1920, 600, 480},     {fx::kEditHeight, 0, 500, 1920, 700, 580},
      {fx::kEditX, 100.9f, 0, 600, 1080, 100},  {fx::kEditWidth, 0, 0, 1920, 1080, 1920},
      {fx::kEditHeight, 0, 0, 1920, 64, 64},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fx::ClampedAreaValue(c.id, c.x, c.y, c.w, c.h), c.stored) << c.id << " " << c.x << " " << c.w;
}

TEST(EffectRecords, CommitWritesTheAreaOfTheMode) {
  MachineState s;
  // Marks the bytes that a commit must leave alone; they are checked again at the end.
  for (int o = 0; o < 8; ++o) s.effects[o].reserved0 = 0xAB, s.effects[o].effectOutput = std::uint8_t(o), s.effects[o].effectGroup = 2;
  fx::AreaTable t;
  // Output 0 gets different areas in the common entry and in entry 3, its own effect, so the
  // stored x tells which one was used: 960 for all outputs, 10 for advance.
  t.Set(0, fx::kCommonEntry, 960, 0, 960, 1080);
  t.Set(0, 3, 10, 20, 30, 40);
  const std::uint8_t effects[8] = {3, 2, 0, 0, 0, 0, 0, 0};
  fx::WriteEffectRecords(s, fx::kModeAllOutput, false, effects, t);
  // The unary + promotes a byte to int, so that a failure prints a number and not a character.
  EXPECT_EQ(+s.effects[0].effectType, 3);
  EXPECT_EQ(+s.effects[0].effectGroupFlag, 1) << "direction: wipe from the top";
  EXPECT_EQ(+s.effects[1].effectGroupFlag, 0);
  EXPECT_EQ(+s.effects[0].effectAreaX, 960);
  EXPECT_EQ(+s.effects[0].effectAdvance, 0);
  fx::WriteEffectRecords(s, fx::kModeAdvance, true, effects, t);
  EXPECT_EQ(+s.effects[0].effectAreaX, 10);
  EXPECT_EQ(+s.effects[0].effectAreaHeight, 40);
  EXPECT_EQ(+s.effects[0].effectAdvance, 1);
  // Output 1 has effect 2, whose entry was never set, so the full frame it was constructed with is
  // written.
  EXPECT_EQ(+s.effects[1].effectAreaWidth, 1920);
  EXPECT_EQ(+s.effects[5].reserved0, 0xAB);
  EXPECT_EQ(+s.effects[5].effectOutput, 5);
  EXPECT_EQ(+s.effects[5].effectGroup, 2) << "the group byte is the group operations'";
}

TEST(EffectKeys, KeysChooseEffects) {
  // Paired by position with the effects below. The two key rows interleave: 119 to 121 give 1, 3,
  // 5 and 128 to 130 give 2, 4, 6; keys 122, 123 and 131 give 0.
  const int keys[] = {119, 128, 120, 129, 121, 130, 122, 123, 131};
  const int effects[] = {1, 2, 3, 4, 5, 6, 0, 0, 0};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(fx::EffectForKey(keys[i]), effects[i]) << keys[i];
}
