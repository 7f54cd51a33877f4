// Panel key setters and the lamp masks built from the key table.
#include "core/panel/key_table.h"
#include "tests/core/device_fixture.h"

namespace zeb::test {
namespace {

using KeyTableTest = DeviceTest;

TEST_F(KeyTableTest, SettersChangeOnlyOnAChangeAndPushOnce) {
  CSystemContext& c = GetSystemContext();
  c.SetPanelReady(true);
  c.SetPanelReady(true);
  EXPECT_EQ(window.lampPushes, 1);
  for (int k : {139, 143, 144, 177 + 76, 177 + 77, 177 + 78}) {
    EXPECT_EQ(c.keys[k].lampB, 1) << k;
    EXPECT_EQ(c.keys[k].changed, 1) << k;
  }
  c.SetPanelLocked(true);
  EXPECT_EQ(c.keys[137].lampB, 1);
  EXPECT_EQ(c.keys[177 + 10].lampB, 1);
  c.SetPanelLocked(false);
  EXPECT_EQ(c.keys[137].lampB, 0);
  EXPECT_EQ(window.lampPushes, 3);
  c.SetPanelToggleB(true);
  EXPECT_EQ(c.keys[141].lampB, 1);
  EXPECT_EQ(c.keys[177 + 74].lampB, 1);
}

TEST_F(KeyTableTest, GroupKeyLamps) {
  CSystemContext& c = GetSystemContext();
  c.currentGroup = 3;
  c.keys[125].lampB = 1;
  c.SetGroupKeyLeds(true);
  EXPECT_EQ(c.keys[135].lampA, 1) << "the current group has no members";
  EXPECT_EQ(c.keys[135].lampB, 0);
  for (int k : {125, 134, 126, 127, 136}) EXPECT_EQ(c.keys[k].lampB, 0) << k;
  EXPECT_EQ(c.keys[32].lampB, 1);
  c.groupMembers[3][4] = 9;
  c.SetGroupKeyLeds(true);
  EXPECT_EQ(c.keys[135].lampB, 1);
  EXPECT_EQ(c.keys[135].lampA, 0);
  c.SetGroupKeyLeds(false);
  EXPECT_EQ(c.keys[32].lampB, 0);
  EXPECT_EQ(c.keys[135].lampB, 0);
}

TEST(LampMasks, OnlyChangedKeysTakePartAndModesReplaceLamps) {
  KeyRecord keys[20] = {};
  keys[0] = {1, 0, 0, 0, 0, 1};   // lamp A on, lamp B off
  keys[1] = {2, 2, 0, 0, 0, 1};   // both state 2
  keys[9] = {1, 1, 0, 0, 4, 1};   // selected: mode 4 only
  keys[10] = {1, 1, 0, 0, 3, 1};  // highlight: mode 3 only
  keys[11] = {0, 1, 0, 0, 5, 1};  // flash: lamps and mode 5
  keys[12] = {1, 1, 0, 0, 0, 0};  // unchanged: nowhere
  const LampMasks m = BuildLampMasks(keys, 20);
  // Order of the masks: 189, 192, 183, 182, 186, 185, 184, 187, 188.
  auto byte0 = [&](int i) { return m.masks[i][0]; };
  auto byte1 = [&](int i) { return m.masks[i][1]; };
  EXPECT_EQ(byte1(0), 0x02);                  // 189: key 9
  EXPECT_EQ(byte1(1), 0x08);                  // 192: key 11
  EXPECT_EQ(byte0(2), 0x00);                  // 183: neither key 0 nor key 1 has lamp A off
  EXPECT_EQ(byte1(2), 0x08);                  //   key 11 (lamp A 0)
  EXPECT_EQ(byte0(3), 0x01);                  // 182: key 0
  EXPECT_EQ(byte0(4), 0x01);                  // 186: key 0
  EXPECT_EQ(byte1(5), 0x08);                  // 185: key 11
  EXPECT_EQ(byte0(6), 0x02);                  // 184: key 1
  EXPECT_EQ(byte0(7), 0x02);                  // 187: key 1
  EXPECT_EQ(byte1(8), 0x04);                  // 188: key 10
  for (const KeyRecord& k : keys) EXPECT_EQ(k.changed, 0);
  const LampMasks again = BuildLampMasks(keys, 20);
  for (const LampMask& mask : again.masks)
    for (std::uint8_t b : mask) EXPECT_EQ(b, 0) << "a push right after a push sends empty masks";
}

}  // namespace
}  // namespace zeb::test
