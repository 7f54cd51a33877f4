// The record sizes every incoming event is checked against, and the section
// spans, against tables written from the event and record layouts.
// GCC 12 reports std::vector::insert into a small vector as reading past its
// source when inlined here (known false positives of -Warray-bounds and
// -Wstringop-overread).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overread"
#endif
#include "link/link.h"
#include "link/link_frame.h"
#include "link/link_sections.h"

#include "core/records/machine_state.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace zeb::link;

// The record layouts and the size table must agree.
static_assert(kEventRecordSize[EVT_BOARD_SLOT].min == sizeof(BoardSlot));
// These assertions compare one bound each. For the ids in kExactSizes, the test below pins min and
// max to the same number, so a record that changes size stops the build whichever bound is named
// here.
static_assert(kEventRecordSize[EVT_INPUT].min == sizeof(InputRecord));
static_assert(kEventRecordSize[EVT_INPUT_CHANGED].max == sizeof(InputRecord));
static_assert(kEventRecordSize[EVT_ETH_ENTRY].min == sizeof(EthEntry));
static_assert(kEventRecordSize[EVT_MAIN_OUTPUT_0].min == sizeof(OutputRecord));
static_assert(kEventRecordSize[EVT_AUX_OUTPUT_1].max == sizeof(OutputRecord));
static_assert(kEventRecordSize[EVT_MAIN_LAYER_0].min == sizeof(LayerRecord));
static_assert(kEventRecordSize[EVT_AUX_LAYER_1].max == sizeof(LayerRecord));
static_assert(kEventRecordSize[EVT_AUX_LOOP].min == sizeof(AuxLoopTable));
static_assert(kEventRecordSize[EVT_DEVICE_INFO].min == sizeof(BoardInfoRecord));
static_assert(kEventRecordSize[EVT_BOARD_STATUS].min == sizeof(BoardStatus));
static_assert(kEventRecordSize[EVT_INPUT_PARTS].min == 4 * sizeof(PreCropWindow));
static_assert(kEventRecordSize[EVT_OUTPUT_EFFECT].min == sizeof(EffectRecord));
static_assert(kEventRecordSize[EVT_MV_INPUT_WINDOW].min == sizeof(MvInputWindow));
static_assert(kEventRecordSize[EVT_MV_BUS_WINDOW].min == sizeof(MvBusWindow));
static_assert(kEventRecordSize[EVT_MAIN_BLEND].min == sizeof(BlendRecord));
static_assert(kEventRecordSize[EVT_AUX_BLEND_CURVE].max == sizeof(BlendRecord));
// Only the lower bound equals the record, because the label's text follows it and makes the frame
// longer.
static_assert(kEventRecordSize[EVT_MV_LABEL].min == sizeof(OsdLabelRecord));
static_assert(kEventRecordSize[EVT_INPUT_VGA].min == sizeof(InputRecord::vgaAdjust));
// The timing event carries the stretch of InputRecord from IPBOARDEDIDSLOT up to, but not
// including, preCrop. A field added or moved between those two changes the length expected on the
// wire.
static_assert(kEventRecordSize[EVT_INPUT_TIMING].min == offsetof(InputRecord, preCrop) - offsetof(InputRecord, IPBOARDEDIDSLOT));
static_assert(kMachineStateSize == sizeof(MachineState));

// Record lengths of every event that arrives from the wire.
const std::map<uint16_t, uint32_t> kExactSizes = {
    {3, 1},   {4, 1},   {5, 10},  {6, 23},  {7, 2},   {8, 10},  {9, 156}, {10, 156}, {11, 14}, {12, 3},
    {13, 44}, {14, 44}, {15, 52}, {16, 52}, {17, 44}, {18, 44}, {19, 52}, {20, 52},  {21, 9},  {22, 32},
    {23, 34}, {24, 12}, {25, 44}, {26, 56}, {27, 1},  {28, 14}, {29, 1},  {30, 15},  {31, 15}, {32, 12},
    {33, 36}, {34, 52}, {35, 52}, {36, 52}, {37, 52}, {38, 20}, {42, 32}, {43, 8},   {44, 2},  {46, 20},
    {47, 9},  {48, 20}, {49, 6},  {50, 2},  {51, 1},  {52, 2},  {53, 1},  {54, 5},   {55, 2},  {57, 0},
    {58, 1},  {64, 1},  {65, 1},  {0, 22},  {1, 22}};
// Never accepted from the wire: value requests, ids the program posts itself,
// and the external-device events that the link makes from its own connections.
const uint16_t kNeverFromWire[] = {39, 40, 41, 45, 56, 59, 60, 61, 63, 66, 67};

TEST(LinkFrame, EventSizeTableMatchesTheEventTable) {
  for (const auto& [id, size] : kExactSizes) {
    EXPECT_EQ(kEventRecordSize[id].min, size) << "id " << id;
    EXPECT_EQ(kEventRecordSize[id].max, size) << "id " << id;
  }
  // A minimum above the maximum is an empty range: no record length can satisfy it, so the id is
  // refused whatever its size.
  for (uint16_t id : kNeverFromWire) EXPECT_GT(kEventRecordSize[id].min, kEventRecordSize[id].max) << "id " << id;
  EXPECT_EQ(kEventRecordSize[EVT_PREVIEW_STREAM].min, 1u);
  EXPECT_EQ(kEventRecordSize[EVT_MV_LABEL].min, 40u);
}

// Builds a datagram from a 12-byte header, with id and arg low byte first, and the record bytes.
// Id 27 with arg 0 gives 5A 45 42 4C 01 80 1B 00 00 00 00 00. The record's length is not checked,
// so tests can build frames that are too short or too long.
std::vector<uint8_t> EventFrame(uint16_t id, int32_t arg, std::vector<uint8_t> rec) {
  const uint8_t head[12] = {'Z', 'E', 'B', 'L', 1, 0x80, uint8_t(id), uint8_t(id >> 8),
                            uint8_t(arg), uint8_t(arg >> 8), uint8_t(arg >> 16), uint8_t(arg >> 24)};
  std::vector<uint8_t> f(sizeof head + rec.size());
  std::copy(std::begin(head), std::end(head), f.begin());
  std::copy(rec.begin(), rec.end(), f.begin() + sizeof head);
  return f;
}

// Tries each fixed-size event at its exact length, one byte over and one byte under, so an
// off-by-one in either bound shows up.
TEST(LinkFrame, EveryEventIsCheckedAtItsRecordLength) {
  for (const auto& [id, size] : kExactSizes) {
    ParsedFrame out;
    std::vector<uint8_t> rec(size, 0);
    if (id <= 1) rec = std::vector<uint8_t>(22, 0);  // MAC, no video board
    // The temporary frame lives until the end of this full expression, long enough for the parse.
    // Only the result is checked, and nothing in out is read afterwards.
    EXPECT_EQ(ParseDatagram(EventFrame(id, 0, rec).data(), 12 + rec.size(), &out), ParseResult::Ok) << id;
    rec.push_back(0);
    auto f = EventFrame(id, 0, rec);
    EXPECT_EQ(ParseDatagram(f.data(), f.size(), &out), ParseResult::TooLong) << id;
    // An event with an empty record has no shorter form, and size - 1 would wrap around in
    // unsigned arithmetic.
    if (size > 0) {
      // The record holds size + 1 bytes by now, so this removes two.
      rec.resize(size - 1);
      f = EventFrame(id, 0, rec);
      EXPECT_EQ(ParseDatagram(f.data(), f.size(), &out), ParseResult::TooShort) << id;
    }
  }
}

TEST(LinkFrame, SearchAnswerAndLabelAreTakenApart) {
  std::vector<uint8_t> rec = {1, 2, 3, 4, 5, 6};
  // The 10 characters are padded with zeros to 16, which with the 6 MAC bytes makes the required
  // 22. The parser hands the two parts over separately, hence the length of 6 below.
  const char video[16] = "127.0.0.77";
  rec.insert(rec.end(), video, video + 16);
  auto f = EventFrame(EVT_SEARCH_ANSWER, 0, rec);
  ParsedFrame out;
  ASSERT_EQ(ParseDatagram(f.data(), f.size(), &out), ParseResult::Ok);
  EXPECT_EQ(out.event.length, 6u);
  EXPECT_EQ(out.event.videoIp, "127.0.0.77");

  // The length is right at 22, so the refusal comes from the content and not from the size check.
  rec.assign(22, 0xEE);  // no NUL in the address text
  f = EventFrame(EVT_SEARCH_ANSWER, 0, rec);
  EXPECT_EQ(ParseDatagram(f.data(), f.size(), &out), ParseResult::Malformed);

  std::vector<uint8_t> label(40, 0);
  // Three UTF-16 units, low byte first, make the frame's payload 46 bytes. The event's length
  // stays at the 40 of the fixed part, and the text is reported on its own.
  label.insert(label.end(), {'P', 0, 'G', 0, 'M', 0});
  f = EventFrame(EVT_MV_LABEL, 0, label);
  ASSERT_EQ(ParseDatagram(f.data(), f.size(), &out), ParseResult::Ok);
  EXPECT_EQ(out.event.text, u"PGM");
  EXPECT_EQ(out.event.length, 40u);
  label.push_back('X');  // half a code unit
  f = EventFrame(EVT_MV_LABEL, 0, label);
  EXPECT_EQ(ParseDatagram(f.data(), f.size(), &out), ParseResult::Malformed);
}

// Checks the number of spans and the first span exactly; later spans, as in sections 1 and 3 with
// 16 each, are only held to the bounds of the state. Sections may overlap: section 8 covers bytes
// 12 to 363, inside section 0's 4 to 1611.
TEST(LinkFrame, SectionSpans) {
  struct Case {
    uint8_t section;
    uint32_t firstOffset, firstLength;
    size_t spans;
  } cases[] = {
      {0, 4, 1608, 1},      {2, 1612, 1608, 1},  {4, 10132, 1608, 1}, {6, 11740, 1608, 1},
      {1, 399, 15, 16},     {3, 2007, 15, 16},   {8, 12, 352, 1},     {9, 1620, 352, 1},
      {10, 10140, 352, 1},  {11, 11748, 352, 1}, {14, 3396, 112, 1},  {16, 364, 832, 1},
      {17, 1972, 832, 1},   {13, 13536, 1104, 1}, {20, 14640, 800, 1}, {15, 3220, 296, 2},
  };
  for (const auto& c : cases) {
    auto p = SectionSpans(c.section);
    // Must be an ASSERT: with an empty result, p[0] below would read past the end.
    ASSERT_EQ(p.size(), c.spans) << int(c.section);
    EXPECT_EQ(p[0].offset, c.firstOffset) << int(c.section);
    EXPECT_EQ(p[0].length, c.firstLength) << int(c.section);
    // A span may end exactly at the end of the state, but not beyond it.
    for (const auto& span : p) EXPECT_LE(span.offset + span.length, kMachineStateSize);
  }
  // Covers gaps between the known numbers, the first number after 20 and the largest uint8_t. The
  // cast to int makes a failure print a number instead of a character.
  for (uint8_t unknown : {5, 7, 12, 18, 19, 21, 255}) EXPECT_TRUE(SectionSpans(unknown).empty()) << int(unknown);
}

}  // namespace
