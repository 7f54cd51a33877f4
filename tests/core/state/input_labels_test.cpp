// Type names, source labels, layer labels and input tags, with exact texts.
#include <gtest/gtest.h>

#include "core/state/input_labels.h"
#include "tests/core/machine_fixture.h"

// Pins the exact texts for input and board types, sources, layers and input tags. The fixture puts
// one current machine into the global context and numbers its inputs; the label tests then read
// that machine through GetSourceLabel, FormatLayerLabel and FormatInputTag. Shown numbers are one
// higher than those in the setup comments, so the input that starts at 4 reads [ 5 ]. The
// formatters take no context argument, so the tests share the one global object and the fixture
// empties its list before and after each test.
TEST(InputLabels, TypeNames) {
  const char* names[17] = {"AV",  "VGA", "DVI", "HDMI", "SDI", "DP",   "Eth", "N/A", "N/A",
                           "N/A", "N/A", "N/A", "HDMI", "LINK", "N/A", "N/A", "N/A"};
  for (int type = 0; type < 17; ++type)
    EXPECT_EQ(QString::fromLatin1(names[type]), InputTypeName(type, 0)) << type;
  // For type 12 the second argument picks the name: 0 gives HDMI, 1 gives DP, and 2 gives an empty
  // text, not N/A.
  EXPECT_EQ(QStringLiteral("DP"), InputTypeName(12, 1));
  EXPECT_EQ(QString(), InputTypeName(12, 2));
  EXPECT_EQ(QStringLiteral("N/A"), InputTypeName(255, 0));
  for (int type = 0; type < 8; ++type) EXPECT_EQ(QStringLiteral("DVI"), BoardTypeName(type));
  EXPECT_EQ(QString(), BoardTypeName(8));
  EXPECT_EQ(QString(), BoardTypeName(10));
}

// The global context's current machine holds: a 4K HDMI input numbered 4, a
// DisplayPort input numbered 2, two LINK inputs, a plain HDMI input, and an
// output board in slot 6.
class InputLabelFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    CSystemContext& ctx = GetSystemContext();
    // Snapshots hang off the list's records, so they are released while those records still exist.
    ctx.FreeAllPresetSnapshots();
    ctx.machines.clear();
    MachineRecord record;
    record.state = ctx.defaultState;
    std::strcpy(record.ipText, "192.168.1.9");
    // Marks the record as the current machine, the one the label functions use when no state is
    // passed.
    record.current = 1;
    MachineState& s = record.state;
    MachineFixture::SetInput(s, 0, 1, 0, 3);   // HDMI: 0
    MachineFixture::SetInput(s, 1, 1, 1, 3);   // HDMI: 1
    MachineFixture::SetInput(s, 2, 2, 0, 5);   // DisplayPort: 2 and 3
    MachineFixture::SetInput(s, 3, 3, 0, 12);  // 4K HDMI: 4 to 7
    MachineFixture::SetInput(s, 4, 7, 0, 13);  // LINK: 36
    MachineFixture::SetInput(s, 5, 7, 1, 13);  // LINK: 37
    MachineFixture::SetInput(s, 6, 255, 4, 3, 1920, 1080);  // absent despite its other bytes
    // Numbering needs the inputs in place: a plain HDMI input takes one number, DisplayPort two,
    // 4K HDMI four, and the LINK inputs start at 36.
    ctx.NumberInputsOnly(&s);
    s.boards[4].OPBOARDSLOT = 6;
    s.boards[4].OPBOARDINDEX = 1;
    s.boards[4].OPBOARDTYPE = 3;
    s.boards[5].OPBOARDSLOT = 6;
    s.boards[5].OPBOARDINDEX = 2;
    s.boards[5].OPBOARDTYPE = 10;
    ctx.machines.push_back(record);
  }
  void TearDown() override { GetSystemContext().machines.clear(); }

  static void SetDpSignal(uint16_t w, uint16_t h) {
    InputRecord& dp = GetSystemContext().GetCurrentState()->inputs[2];
    dp.IPBOARDCAPHACTSTD = w;
    dp.IPBOARDCAPVACTSTD = h;
  }
};

TEST_F(InputLabelFixture, SourceLabels) {
  CSystemContext& ctx = GetSystemContext();
  // Part 0 of the 4K input is the whole picture and carries the 4K mark. Parts 1 to 4 are its
  // quarters, numbered from 5: part 2 gives 5 + 2 - 1 = 6 and part 4 gives 8.
  struct Case {
    uint8_t slot, index;
    int part;
    const char* label;
  } cases[] = {
      {1, 1, 0, "[ 2 ]  HDMI"},      {1, 1, 3, "[ 2 ]  HDMI"},      {3, 0, 0, "[ 5  4K]  HDMI"},
      {3, 0, 1, "[ 5 ]  HDMI"},      {3, 0, 2, "[ 6 ]  HDMI"},      {3, 0, 4, "[ 8 ]  HDMI"},
      {7, 0, 0, "[ LK1 ]  LINK"},    {7, 1, 0, "[ LK2 ]  LINK"},    {2, 0, 0, "[ 3 ]  DP"},
      {2, 0, 1, "[ 4 ]  DP"},        {2, 0, 3, "[ 4 ]  DP"},        {9, 9, 0, ""},
      {6, 1, 0, "DVI"},              {6, 2, 0, ""},
      // Parts outside an input's quarters or DisplayPort parts (from a
      // layer's VSAREA) show the input's own number.
      {3, 0, 5, "[ 5 ]  HDMI"},      {3, 0, 255, "[ 5 ]  HDMI"},    {2, 0, 4, "[ 3 ]  DP"},
      {2, 0, 200, "[ 3 ]  DP"},
      // Absent inputs (slot or index 255) are no source, whatever their other bytes.
      {255, 255, 0, ""},             {255, 4, 0, ""},
      // Nor is an empty board position (slot 255, index 0 in the default state).
      {255, 0, 0, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(QString::fromLatin1(c.label), ctx.GetSourceLabel(c.slot, c.index, nullptr, c.part))
        << int(c.slot) << "/" << int(c.index) << " part " << c.part;

  // A state passed in replaces the current machine: slot 1, index 1 is "[ 2 ]  HDMI" there but "[
  // 1 ]  SDI" here.
  auto other = std::make_unique<MachineState>(ctx.defaultState);
  MachineFixture::SetInput(*other, 0, 1, 1, 4);
  EXPECT_EQ(QStringLiteral("[ 1 ]  SDI"), ctx.GetSourceLabel(1, 1, other.get(), 0));
}

TEST_F(InputLabelFixture, DisplayPortSuffixFollowsTheResolution) {
  CSystemContext& ctx = GetSystemContext();
  // The part's parity picks the number, 3 for even and 4 for odd. The signal size picks the
  // suffix: a corner for all four parts at 3840x2160, a side for parts 0 and 1 only at 2560x1440,
  // none at 1920x1080.
  struct Case {
    uint16_t w, h;
    const char* labels[4];
  } cases[] = {
      {3840, 2160, {"[ 3 ]  DP-LT", "[ 4 ]  DP-RT", "[ 3 ]  DP-LB", "[ 4 ]  DP-RB"}},
      {2560, 1440, {"[ 3 ]  DP-LEFT", "[ 4 ]  DP-RIGHT", "[ 3 ]  DP", "[ 4 ]  DP"}},
      {1920, 1080, {"[ 3 ]  DP", "[ 4 ]  DP", "[ 3 ]  DP", "[ 4 ]  DP"}},
  };
  for (const Case& c : cases) {
    SetDpSignal(c.w, c.h);
    for (int part = 0; part < 4; ++part)
      EXPECT_EQ(QString::fromLatin1(c.labels[part]), ctx.GetSourceLabel(2, 0, nullptr, part)) << c.w << " " << part;
    EXPECT_EQ(QStringLiteral("[ 3 ]  DP"), ctx.GetSourceLabel(2, 0, nullptr, 9)) << "no suffix out of range";
  }
}

TEST_F(InputLabelFixture, LayerLabelsAndInputTags) {
  SetDpSignal(3840, 2160);
  struct Case {
    int layer;
    uint8_t slot, index;
    int part;
    const char* label;
  } cases[] = {
      {3, 3, 0, 0, "[ 3 ]_INPUT:[ 5  4K]  HDMI"}, {3, 3, 0, 2, "[ 3 ]_INPUT:[ 6 ]  HDMI-B"},
      {0, 3, 0, 4, "[ 0 ]_INPUT:[ 8 ]  HDMI-D"},  {12, 3, 0, 9, "[ 12 ]_INPUT:[ 5 ]  HDMI"},
      {1, 2, 0, 1, "[ 1 ]_INPUT:[ 4 ]  DP-RT"},   {5, 1, 0, 0, "[ 5 ]_INPUT:[ 1 ]  HDMI"},
      {2, 9, 9, 0, "[ 2 ]_INPUT:"},               {7, 6, 1, 1, "[ 7 ]_INPUT:DVI"},
  };
  // Quarters gain a letter here that GetSourceLabel does not add: part 2 ends in -B and part 4 in
  // -D, while part 9 gets none.
  for (const Case& c : cases)
    EXPECT_EQ(QString::fromLatin1(c.label), FormatLayerLabel(c.layer, c.slot, c.index, c.part)) << c.label;

  EXPECT_EQ(QStringLiteral("_IN:[ 5 ]"), FormatInputTag(0, 3, 0));
  // The tag shows a LINK input by its plain number, 36 + 1 = 37, not as LK1.
  EXPECT_EQ(QStringLiteral("_IN:[ 37 ]"), FormatInputTag(99, 7, 0));
  EXPECT_EQ(QString(), FormatInputTag(0, 9, 9));
  EXPECT_EQ(QString(), FormatInputTag(0, 255, 255));
  EXPECT_EQ(QString(), FormatInputTag(0, 255, 4));
  EXPECT_EQ(QStringLiteral("[ 4 ]_INPUT:"), FormatLayerLabel(4, 255, 255, 0));

  GetSystemContext().machines.clear();
  // Without a current machine even the layer prefix is dropped, unlike the unknown source above,
  // which keeps it.
  EXPECT_EQ(QString(), FormatLayerLabel(1, 3, 0, 0));
  EXPECT_EQ(QString(), FormatInputTag(0, 3, 0));
  EXPECT_EQ(QString(), GetSystemContext().GetSourceLabel(3, 0, nullptr, 0));
}
