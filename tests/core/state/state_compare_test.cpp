// The six part comparisons of two machine states.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "tests/core/machine_fixture.h"

using StateCompare = MachineFixture;

namespace {

// Names the comparison a case runs. Outputs and backgrounds read the same output records, and
// layers and layer keys the same layer records, but each looks at different fields.
enum Kind { kInputs, kBoards, kOutputs, kBackgrounds, kLayers, kLayerKeys };

// One change made to one of two equal states. An expected result of true means that the comparison
// must ignore the change; false means that it must notice it.
struct Case {
  const char* name;
  Kind kind;
  std::function<void(MachineState&)> change;
  bool equal;
};

}  // namespace

TEST_F(StateCompare, EachComparisonLooksAtItsOwnFields) {
  // The type of an absent input or an empty board slot does not count, nor do boards from position
  // 8 up. Key settings matter only to LayerKeysEqual, and position, area and crop only to
  // LayersEqual.
  const Case cases[] = {
      {"input type of an absent input", kInputs, [](MachineState& s) { s.inputs[3].IPBOARDTYPE = 3; }, true},
      {"input type of a present input", kInputs,
       [](MachineState& s) { s.inputs[3].IPBOARDSLOT = 1; s.inputs[3].IPBOARDINDEX = 0; }, false},
      {"input index", kInputs, [](MachineState& s) { s.inputs[39].IPBOARDINDEX = 2; }, false},
      {"input brightness", kInputs, [](MachineState& s) { s.inputs[0].IPBOARDBRIGHTNESS = 1; }, true},
      {"board acked", kBoards, [](MachineState& s) { s.boards[7].OPBOARDACKED = 1; }, false},
      {"board type of an empty slot", kBoards, [](MachineState& s) { s.boards[2].OPBOARDTYPE = 4; }, true},
      {"board 8 and above", kBoards, [](MachineState& s) { s.boards[8].OPBOARDACKED = 1; }, true},
      {"output on", kOutputs, [](MachineState& s) { s.mainBlocks[0].outputs[7].OUTPUTONOFF = 1; }, false},
      {"output window", kOutputs, [](MachineState& s) { s.mainBlocks[0].outputs[2].OUTPUTDISPVACT = 9; }, false},
      {"output contrast", kOutputs, [](MachineState& s) { s.mainBlocks[0].outputs[2].OPCONTRAST = 9; }, false},
      {"output background red", kOutputs, [](MachineState& s) { s.mainBlocks[0].outputs[2].OPBKG_R = 1; }, true},
      {"output panel size", kOutputs, [](MachineState& s) { s.mainBlocks[0].outputs[2].OPPANELHACT = 1; }, true},
      {"background red, logo slot 3", kBackgrounds,
       [](MachineState& s) { s.mainBlocks[0].outputs[1].OPLOGOINFO = 3; }, false},
      {"background red only", kBackgrounds, [](MachineState& s) { s.mainBlocks[0].outputs[1].OPBKG_R = 1; }, true},
      {"layer position", kLayers, [](MachineState& s) { s.mainBlocks[0].layers[15].VSVACT = 1; }, false},
      {"layer area", kLayers, [](MachineState& s) { s.mainBlocks[0].layers[4].VSAREA = 2; }, false},
      {"layer crop origin", kLayers, [](MachineState& s) { s.mainBlocks[0].layers[4].VSZOOMVORG = 2; }, false},
      {"layer alpha", kLayers, [](MachineState& s) { s.mainBlocks[0].layers[4].VSALPHA = 2; }, true},
      {"layer colour key", kLayers, [](MachineState& s) { s.mainBlocks[0].layers[4].VSCOLORKEYONOFF = 1; }, true},
      {"key 0 on", kLayerKeys, [](MachineState& s) { s.mainBlocks[0].layers[0].VSCOLORKEYONOFF = 1; }, false},
      {"key 1 blue max", kLayerKeys, [](MachineState& s) { s.mainBlocks[0].layers[15].VSB1MAX = 1; }, false},
      {"layer alpha for keys", kLayerKeys, [](MachineState& s) { s.mainBlocks[0].layers[3].VSALPHA = 1; }, true},
      {"key layer index", kLayerKeys, [](MachineState& s) { s.mainBlocks[0].layers[3].keyLayerIndex = 1; }, true},
  };
  for (const Case& c : cases) {
    // Both states start anew from the default for every case, so the one change is the only
    // difference and no case affects the next.
    auto a = std::make_unique<MachineState>(ctx->defaultState);
    auto b = std::make_unique<MachineState>(ctx->defaultState);
    c.change(*b);
    bool result = false;
    switch (c.kind) {
      case kInputs: result = ctx->InputsEqual(a->inputs, b->inputs); break;
      case kBoards: result = ctx->OutputBoardsEqual(a->boards, b->boards); break;
      // Outputs and layers are taken from main block 0, the block the changes above write to; a
      // change to another block would go unseen.
      case kOutputs: result = ctx->OutputsEqual(a->mainBlocks[0].outputs, b->mainBlocks[0].outputs); break;
      case kBackgrounds:
        result = ctx->OutputBackgroundsEqual(a->mainBlocks[0].outputs, b->mainBlocks[0].outputs);
        break;
      case kLayers: result = ctx->LayersEqual(a->mainBlocks[0].layers, b->mainBlocks[0].layers); break;
      case kLayerKeys: result = ctx->LayerKeysEqual(a->mainBlocks[0].layers, b->mainBlocks[0].layers); break;
    }
    EXPECT_EQ(c.equal, result) << c.name;
  }
}

TEST_F(StateCompare, PlainColourBackgroundComparesTheColour) {
  auto a = std::make_unique<MachineState>(ctx->defaultState);
  auto b = std::make_unique<MachineState>(ctx->defaultState);
  // Both sides need the 7: with it on one side only, the logo words themselves would differ and
  // the colour would prove nothing.
  a->mainBlocks[0].outputs[5].OPLOGOINFO = 7;
  b->mainBlocks[0].outputs[5].OPLOGOINFO = 7;
  EXPECT_TRUE(ctx->OutputBackgroundsEqual(a->mainBlocks[0].outputs, b->mainBlocks[0].outputs));
  b->mainBlocks[0].outputs[5].OPBKG_B = 9;
  EXPECT_FALSE(ctx->OutputBackgroundsEqual(a->mainBlocks[0].outputs, b->mainBlocks[0].outputs));
  // Only the whole 32-bit word 7 means a plain colour.
  a->mainBlocks[0].outputs[5].OPLOGOINFO = 0x107;
  b->mainBlocks[0].outputs[5].OPLOGOINFO = 0x107;
  // The low byte of 0x107 is still 7 and the blue values still differ, 0 against 9, yet the states
  // compare equal. A test of the low byte alone would fail here.
  EXPECT_TRUE(ctx->OutputBackgroundsEqual(a->mainBlocks[0].outputs, b->mainBlocks[0].outputs));
}

TEST_F(StateCompare, NullComparesEqual) {
  auto a = std::make_unique<MachineState>(ctx->defaultState);
  // A null on either side, or on both, counts as no difference. An answer of true therefore does
  // not prove that two arrays were compared.
  EXPECT_TRUE(ctx->InputsEqual(nullptr, a->inputs));
  EXPECT_TRUE(ctx->OutputBoardsEqual(a->boards, nullptr));
  EXPECT_TRUE(ctx->OutputsEqual(nullptr, nullptr));
  EXPECT_TRUE(ctx->OutputBackgroundsEqual(a->auxBlocks[1].outputs, nullptr));
  EXPECT_TRUE(ctx->LayersEqual(nullptr, a->mainBlocks[1].layers));
  EXPECT_TRUE(ctx->LayerKeysEqual(a->mainBlocks[1].layers, nullptr));
}

namespace {

// Byte ranges (inclusive) of one record that a comparison looks at.
struct ByteRange {
  // Both ends belong to the range: {6, 6} is one byte and {4, 23} is twenty.
  size_t first, last;
};

struct RangeCase {
  const char* name;
  Kind kind;
  // Must equal the real size of the record: a smaller value leaves its last bytes untested, a
  // larger one runs into the next record.
  size_t recordSize;
  int count;          // records in the array
  int comparedCount;  // records the comparison walks
  // Runs before the second state is copied from the first, so both sides start equal.
  std::function<void(MachineState&)> setup;  // applied to both sides
  std::vector<ByteRange> compared;
};

// Gives record i as raw bytes that can be changed in place; C++ allows any object to be accessed
// through unsigned char. Outputs and layers come from main block 1, and the comparisons in the
// test must be given the same block.
unsigned char* RecordBytes(MachineState& s, Kind kind, int i) {
  switch (kind) {
    case kInputs: return reinterpret_cast<unsigned char*>(&s.inputs[i]);
    case kBoards: return reinterpret_cast<unsigned char*>(&s.boards[i]);
    case kOutputs:
    case kBackgrounds: return reinterpret_cast<unsigned char*>(&s.mainBlocks[1].outputs[i]);
    case kLayers:
    case kLayerKeys: return reinterpret_cast<unsigned char*>(&s.mainBlocks[1].layers[i]);
  }
  // Reached only by a value outside the enumeration; each named kind returns above.
  return nullptr;
}

}  // namespace

// Every byte of every record is changed in turn: the comparison must see
// exactly the bytes listed here, in exactly the records it walks.
TEST_F(StateCompare, EachComparisonSeesExactlyItsByteRanges) {
  // Gives every input and board a real slot and index, which makes the type byte count: the
  // compared range at the start of the record grows from {0, 1} to {0, 2}. The comma joins both
  // assignments into one loop body.
  auto present = [](MachineState& s) {
    for (InputRecord& in : s.inputs) in.IPBOARDSLOT = 1, in.IPBOARDINDEX = 0;
    for (BoardSlot& b : s.boards) b.OPBOARDSLOT = 1, b.OPBOARDINDEX = 0;
  };
  // With 7 in the logo word, bytes 32 to 35, the three colour bytes after it count as well, so the
  // range becomes {32, 38}.
  auto plainColour = [](MachineState& s) {
    for (OutputRecord& o : s.mainBlocks[1].outputs) o.OPLOGOINFO = 7;
  };
  auto none = [](MachineState&) {};
  // Bytes in no range must be ignored. In a layer record LayersEqual sees bytes 0 to 33 and
  // LayerKeysEqual bytes 35 to 48, so byte 34 and bytes 49 to 51 matter to neither.
  const RangeCase cases[] = {
      {"inputs, absent", kInputs, 156, 40, 40, none, {{0, 1}}},
      {"inputs, present", kInputs, 156, 40, 40, present, {{0, 2}}},
      {"boards, empty", kBoards, 10, 12, 8, none, {{0, 1}, {6, 6}}},
      {"boards, present", kBoards, 10, 12, 8, present, {{0, 2}, {6, 6}}},
      {"outputs", kOutputs, 44, 8, 8, none, {{4, 23}, {39, 41}}},
      {"backgrounds, logo", kBackgrounds, 44, 8, 8, none, {{32, 35}}},
      {"backgrounds, plain colour", kBackgrounds, 44, 8, 8, plainColour, {{32, 38}}},
      {"layers", kLayers, 52, 16, 16, none, {{0, 33}}},
      {"layer keys", kLayerKeys, 52, 16, 16, none, {{35, 48}}},
  };
  for (const RangeCase& c : cases) {
    auto a = std::make_unique<MachineState>(ctx->defaultState);
    c.setup(*a);
    auto b = std::make_unique<MachineState>(*a);
    int failures = 0;
    // Stops a case after five failures, as one wrong range would otherwise report the same bytes
    // for every record.
    for (int i = 0; i < c.count && failures < 5; ++i) {
      for (size_t offset = 0; offset < c.recordSize && failures < 5; ++offset) {
        bool seen = false;
        for (const ByteRange& r : c.compared) seen = seen || (offset >= r.first && offset <= r.last);
        // A difference is expected only if the byte is in a range and the record is one the
        // comparison walks. For boards, byte 6 of record 7 must be noticed, while byte 6 of record
        // 8 must not.
        const bool expectEqual = !(seen && i < c.comparedCount);
        unsigned char& byte = RecordBytes(*b, c.kind, i)[offset];
        // XOR with a value other than zero changes the byte whatever it held, so no step passes
        // merely because the new value equals the old one.
        byte ^= 0x5A;
        bool equal = false;
        switch (c.kind) {
          case kInputs: equal = ctx->InputsEqual(a->inputs, b->inputs); break;
          case kBoards: equal = ctx->OutputBoardsEqual(a->boards, b->boards); break;
          case kOutputs: equal = ctx->OutputsEqual(a->mainBlocks[1].outputs, b->mainBlocks[1].outputs); break;
          case kBackgrounds:
            equal = ctx->OutputBackgroundsEqual(a->mainBlocks[1].outputs, b->mainBlocks[1].outputs);
            break;
          case kLayers: equal = ctx->LayersEqual(a->mainBlocks[1].layers, b->mainBlocks[1].layers); break;
          case kLayerKeys: equal = ctx->LayerKeysEqual(a->mainBlocks[1].layers, b->mainBlocks[1].layers); break;
        }
        // The same XOR restores the byte. Without it differences would pile up, and later bytes
        // that should be ignored would seem to be compared.
        byte ^= 0x5A;
        if (equal != expectEqual) {
          ++failures;
          // The wording tells what the comparison did wrong: "compared" for a byte it should have
          // ignored, "ignored" for one it should have noticed.
          ADD_FAILURE() << c.name << ": record " << i << " byte " << offset << (expectEqual ? " compared" : " ignored");
        }
      }
    }
  }
}
