// The simulated machine's background memory: what each operation of code 28
// keeps and answers, and the hold that keeps it silent.
#include <gtest/gtest.h>

#include <sstream>
#include <utility>
#include <vector>

#include "sim/background_controls.h"

namespace {

using Report = std::pair<int, std::vector<uint8_t>>;

// Builds a 32-byte payload with head at the front, the operation code in byte 31 and 0x55 in
// between, so a byte the case left unset shows up as filler instead of a plausible zero. head must
// hold at most 31 bytes: a 32nd would be overwritten by op, and more would run past the vector.
std::vector<uint8_t> Command(uint8_t op, std::vector<uint8_t> head) {
  std::vector<uint8_t> p(32, 0x55);
  for (std::size_t i = 0; i < head.size(); ++i) p[i] = head[i];
  p[31] = op;
  return p;
}

TEST(SimBackgrounds, OperationsKeepTheMemoryAndAnswer) {
  MachineState s;
  std::vector<Report> got;
  auto report = [&](uint16_t id, const std::vector<uint8_t>& r) { got.emplace_back(id, r); };
  // One byte per output, one bit per slot: slot 2 is 0x04, and saving slot 5 on output 1 adds
  // 0x20, giving 0x24.
  const std::vector<uint8_t> masks{0x04, 0x24, 0, 0, 0, 0, 0, 0};
  struct Case {
    const char* name;
    std::vector<uint8_t> payload;
    std::vector<Report> answers;
  } cases[] = {
      {"save slot 2 on outputs 0 and 1, 7 and 0xFF are no slots",
       Command(0xFB, {0x55, 0x55, 1, 2, 2, 7, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), {{27, {2}}, {43, {4, 4, 0, 0, 0, 0, 0, 0}}}},
      {"save slot 5 on output 1", Command(0xFB, {0x55, 0x55, 1, 0xFF, 5, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
       {{27, {2}}, {43, masks}}},
      {"load", Command(0xFA, {0x55, 0x55, 0, 5, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), {{27, {3}}}},
      {"reload all", Command(0xF7, {}), {{27, {4}}}},
      {"colour", Command(0xFC, {2, 7, 0, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x10, 0x20, 0x30}), {}},
      {"clear all", Command(0xF9, {}), {{27, {5}}, {43, {0, 0, 0, 0, 0, 0, 0, 0}}}},
  };
  // The cases share s and must run in this order: report 27 counts on from 2 to 5, and the colour
  // case neither answers nor advances it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    got.clear();
    zeb::sim::ApplyBackgroundCommand(s, c.payload.data(), report);
    EXPECT_EQ(got, c.answers);
  }
  // Set by the load case; clearing the slots leaves it alone.
  EXPECT_EQ(s.mainBlocks[0].outputs[0].OPLOGOINFO & 0xFF, 5);
  EXPECT_EQ(s.mainBlocks[0].outputs[2].OPLOGOINFO & 0xFF, 7);
  EXPECT_EQ(+s.mainBlocks[0].outputs[2].OPBKG_G, 0x20);

  // Held: taken without a word; given again: answered.
  std::istringstream hold("1"), give("0");
  EXPECT_EQ(zeb::sim::BackgroundControl("bkghold", hold, s, report), "ok");
  got.clear();
  zeb::sim::ApplyBackgroundCommand(s, Command(0xFB, {0x55, 0x55, 1, 3}).data(), report);
  EXPECT_TRUE(got.empty());
  // Slot 3 would have set 0x08 here, so the held command changed nothing.
  EXPECT_EQ(+s.bkgSlotMasks[0], 0);
  EXPECT_EQ(zeb::sim::BackgroundControl("bkghold", give, s, report), "ok");
  zeb::sim::ApplyBackgroundCommand(s, Command(0xFB, {0x55, 0x55, 1, 3}).data(), report);
  EXPECT_EQ(got.size(), 2u);
  std::istringstream bad("1 2 3");
  EXPECT_NE(zeb::sim::BackgroundControl("bkgslots", bad, s, report), "ok");
}

}  // namespace
