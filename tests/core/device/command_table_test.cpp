// The command table: code + state fixture -> the 32 payload bytes.
// Offsets and expected bytes are written out by hand from the wire layout.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/device/command_sender.h"

namespace {

using zeb::Payload;

// A MachineState as raw bytes, with helpers that write at absolute offsets.
struct StateBytes {
  std::vector<std::uint8_t> b = std::vector<std::uint8_t>(15704, 0);
  // Every write ends here, and at() throws on an offset outside the state, so a wrong offset in a
  // case fails the test and does not corrupt memory.
  void u8(std::size_t at, std::uint8_t v) { b.at(at) = v; }
  void u16(std::size_t at, std::uint16_t v) { u8(at, v & 0xFF), u8(at + 1, v >> 8); }
  void i32(std::size_t at, std::int32_t v) {
    // The unsigned copy keeps the bit pattern of a negative value, so -1 is stored as four FF
    // bytes.
    std::uint32_t u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) u8(at + i, (u >> (8 * i)) & 0xFF);
  }
};

// Absolute offsets in the state.
constexpr std::size_t MainBlock(int b) { return 4 + 1608 * b; }
// Starts four bytes after the AUX program number at 10128, as the Main blocks start four bytes
// after the one at 0.
constexpr std::size_t AuxBlock(int b) { return 10132 + 1608 * b; }
// Layer 15 ends at 360 + 16 * 52 = 1192, where the blend records begin, so an index of 16 would
// read blend data.
constexpr std::size_t Layer(std::size_t block, int n) { return block + 360 + 52 * n; }
constexpr std::size_t Output(std::size_t block, int i) { return block + 8 + 44 * i; }
constexpr std::size_t Blend(std::size_t block, int o) { return block + 1192 + 52 * o; }
constexpr std::size_t Input(int i) { return 3636 + 156 * i; }
constexpr std::size_t Eth(int i) { return 9876 + 14 * i; }
constexpr std::size_t Label(int i) { return 13840 + 40 * i; }

// Bytes that are not named must be filler 0x55. A zero taken from the state or the caller
// therefore has to be listed explicitly, which is why the cases below spell out long runs of
// zeros.
Payload Expect(std::map<int, int> set) {
  Payload p;
  p.fill(0x55);
  for (auto [i, v] : set) p[i] = static_cast<std::uint8_t>(v);
  return p;
}

// Turns a payload into text so that a mismatch prints readable bytes for both sides.
std::string Hex(const Payload& p) {
  std::string s;
  char buf[4];
  for (auto v : p) std::snprintf(buf, sizeof buf, "%02X ", v), s += buf;
  return s;
}

// Unlisted caller bytes are 0 and unlisted expected bytes are 0x55, so copying a caller byte by
// mistake shows as 00. An empty fill leaves the state zeroed.
struct Case {
  const char* name;
  std::uint16_t code;
  std::map<int, int> data;            // caller bytes (others 0)
  std::function<void(StateBytes&)> fill;
  Payload expected;
};

// Builds one payload that must succeed. The sources are taken by value, so setting the state
// pointer does not alter the caller's copy; with a null st the pointer passed in stays as it was.
Payload Build(std::uint16_t code, const std::map<int, int>& data, StateBytes* st, zeb::CommandSources src = {}) {
  std::uint8_t d[32] = {};
  for (auto [i, v] : data) d[i] = static_cast<std::uint8_t>(v);
  if (st) src.currentState = st->b.data();
  // If the build fails, the test is marked failed but continues, and the caller then compares
  // whatever the payload holds, zeros if it was not touched.
  Payload p{};
  EXPECT_TRUE(zeb::BuildCommandPayload(code, d, src, p)) << "code " << code;
  return p;
}

TEST(CommandTable, LayoutsFromStateAndCallerBytes) {
  const std::vector<Case> cases = {
      {"main layer 2 of block 0 with negative x", 6, {{0, 2}},
       [](StateBytes& s) {
         auto r = Layer(MainBlock(0), 2);
         // These four bytes are scattered: +1 and +2 lead the payload, +0 goes to byte 27, and +3
         // becomes the high half of byte 26, giving 0x11 together with the 1 at +32.
         s.u8(r + 0, 3), s.u8(r + 1, 4), s.u8(r + 2, 1), s.u8(r + 3, 1);
         s.u16(r + 4, 0x0102), s.u16(r + 6, 0x0304), s.u16(r + 8, 0x0506), s.u16(r + 10, 0x0708);
         s.u16(r + 12, 0x090A), s.u16(r + 14, 0x0B0C);
         // Three bytes of each value are sent. 0x01234567 travels as 67 45 23, and 1920, which is
         // 0x780, as 80 07 00.
         s.i32(r + 16, -10), s.i32(r + 20, 0x01234567), s.i32(r + 24, 1920), s.i32(r + 28, 1080);
         s.u8(r + 32, 1), s.u8(r + 33, 2), s.u8(r + 34, 200);
       },
       Expect({{0, 4}, {1, 1}, {2, 0x02}, {3, 0x01}, {4, 0x04}, {5, 0x03}, {6, 0x06}, {7, 0x05},
               {8, 0x08}, {9, 0x07}, {10, 0x0A}, {11, 0x09}, {12, 0x0C}, {13, 0x0B},
               {14, 0xF6}, {15, 0xFF}, {16, 0xFF}, {17, 0x67}, {18, 0x45}, {19, 0x23},
               {20, 0x80}, {21, 0x07}, {22, 0x00}, {23, 0x38}, {24, 0x04}, {25, 0x00},
               {26, 0x11}, {27, 3}, {28, 2}, {30, 2}, {31, 200}})},
      {"AUX layer source 1 reads AUX block 1", 45, {{0, 7}},
       [](StateBytes& s) {
         auto r = Layer(AuxBlock(1), 7);
         // With +3 left at zero, byte 26 is 1, which shows that the flag at +32 is the low half.
         // Bytes 27 and 30 also differ here, 9 from the record and 7 from the caller.
         s.u8(r + 0, 9), s.u8(r + 1, 5), s.u8(r + 2, 6), s.u8(r + 32, 1), s.u8(r + 34, 255);
       },
       Expect({{0, 5}, {1, 6}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}, {10, 0}, {11, 0},
               {12, 0}, {13, 0}, {14, 0}, {15, 0}, {16, 0}, {17, 0}, {18, 0}, {19, 0}, {20, 0}, {21, 0},
               {22, 0}, {23, 0}, {24, 0}, {25, 0}, {26, 1}, {27, 9}, {28, 0}, {30, 7}, {31, 255}})},
      {"main output form", 9, {{0, 1}},
       [](StateBytes& s) {
         auto o = Output(MainBlock(1), 1);
         // 70000 is 0x11170, so bytes 16 to 19 are 70 11 01 00. The full 32 bits are kept, and -1
         // fills bytes 20 to 23 with FF.
         s.u8(o + 0, 2), s.u8(o + 1, 3), s.i32(o + 4, 70000), s.i32(o + 8, -1);
         s.u16(o + 12, 0x0780), s.u16(o + 14, 0x0438), s.u16(o + 16, 0x1122), s.u16(o + 18, 0x3344);
         // The last two values written here, at +24 and +26, are sent first, as bytes 4 to 7, and
         // those from +16 to +22 follow in bytes 8 to 15.
         s.u16(o + 20, 0x5566), s.u16(o + 22, 0x7788), s.u16(o + 24, 0x99AA), s.u16(o + 26, 0xBBCC);
         s.u8(o + 39, 1), s.u8(o + 40, 50), s.u8(o + 41, 60);
       },
       Expect({{0, 2}, {1, 3}, {2, 1}, {4, 0xAA}, {5, 0x99}, {6, 0xCC}, {7, 0xBB}, {8, 0x22}, {9, 0x11},
               {10, 0x44}, {11, 0x33}, {12, 0x66}, {13, 0x55}, {14, 0x88}, {15, 0x77},
               {16, 0x70}, {17, 0x11}, {18, 0x01}, {19, 0x00}, {20, 0xFF}, {21, 0xFF}, {22, 0xFF}, {23, 0xFF},
               {24, 1}, {25, 50}, {26, 60}, {27, 0x80}, {28, 0x07}, {29, 0x38}, {30, 0x04}})},
      {"AUX output form moves the size up", 41, {{0, 0}},
       [](StateBytes& s) {
         auto o = Output(AuxBlock(0), 0);
         s.u8(o + 0, 7), s.u8(o + 1, 1), s.u16(o + 12, 0x0780), s.u16(o + 14, 0x0438);
         // The 50 and 60 are set although the AUX form does not carry them. The size takes their
         // place at bytes 25 to 28, and a builder using the Main form would reveal them.
         s.u8(o + 39, 1), s.u8(o + 40, 50), s.u8(o + 41, 60);
       },
       Expect({{0, 7}, {1, 1}, {2, 1}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}, {10, 0}, {11, 0},
               {12, 0}, {13, 0}, {14, 0}, {15, 0}, {16, 0}, {17, 0}, {18, 0}, {19, 0}, {20, 0}, {21, 0},
               {22, 0}, {23, 0}, {24, 0}, {25, 0x80}, {26, 0x07}, {27, 0x38}, {28, 0x04}})},
      {"colour keys of layer 15, block 1", 33, {{0, 15}},
       [](StateBytes& s) {
         auto r = Layer(MainBlock(1), 15);
         // Each key holds its own offset, so the expected bytes can be read as source positions:
         // 42 is missing between 41 and 43 and appears at byte 13.
         for (int i = 35; i <= 48; ++i) s.u8(r + i, static_cast<std::uint8_t>(i));
       },
       Expect({{0, 35}, {1, 36}, {2, 37}, {3, 38}, {4, 39}, {5, 40}, {6, 41}, {7, 43}, {8, 44}, {9, 45},
               {10, 46}, {11, 47}, {12, 48}, {13, 42}, {30, 15}})},
      {"edge blend of the edited Main block, values high byte first", 34, {{0, 3}, {1, 0}},
       [](StateBytes& s) {
         s.i32(0, 0);  // program block 0: block 1 is edited
         auto b = Blend(MainBlock(1), 3);
         // Edge 0 sets bit 0 of the flag byte through +0, and its values go out high byte first,
         // as 12 34 and AB CD.
         s.u8(b + 0, 1), s.u8(b + 1, 0), s.u8(b + 2, 22), s.u8(b + 3, 2), s.u16(b + 4, 0x1234), s.u16(b + 6, 0xABCD);
         // Edge 3 starts at +24. Its side flag at +25 is bit 7, so the flag byte becomes 0x81. Its
         // six bytes begin at 3 + 3 * 6 = 21, where the 10 lands, and 0x0001 is sent as 00 01 in
         // bytes 23 and 24.
         s.u8(b + 25, 1), s.u8(b + 26, 10), s.u16(b + 28, 0x0001);
         s.u8(Blend(MainBlock(0), 3) + 2, 99);  // the program block is not read
       },
       Expect({{0, 3}, {1, 0}, {2, 0x81}, {3, 22}, {4, 2}, {5, 0x12}, {6, 0x34}, {7, 0xAB}, {8, 0xCD},
               {9, 0}, {10, 0}, {11, 0}, {12, 0}, {13, 0}, {14, 0}, {15, 0}, {16, 0}, {17, 0}, {18, 0},
               {19, 0}, {20, 0}, {21, 10}, {22, 0}, {23, 0x00}, {24, 0x01}, {25, 0}, {26, 0}})},
      {"blend curve of the edited AUX block", 35, {{0, 2}, {1, 1}},
       [](StateBytes& s) {
         s.i32(10128, 1);  // AUX program 1: block 0 is edited
         auto b = Blend(AuxBlock(0), 2);
         // The values equal their offsets, so payload bytes 0 to 15 holding 36 to 51 show that the
         // four bytes from +32 to +35 are left out.
         for (int i = 32; i < 52; ++i) s.u8(b + i, static_cast<std::uint8_t>(i));
       },
       Expect({{0, 36}, {1, 37}, {2, 38}, {3, 39}, {4, 40}, {5, 41}, {6, 42}, {7, 43}, {8, 44}, {9, 45},
               {10, 46}, {11, 47}, {12, 48}, {13, 49}, {14, 50}, {15, 51}, {20, 2}, {21, 1}})},
      {"multiviewer label text bytes", 49, {{0, 4}, {1, 0xAA}},
       [](StateBytes& s) {
         auto l = Label(4);
         // Both positions are cut to their low 16 bits: 0x10203 travels as 03 02, and -2 as FE FF.
         s.i32(l + 0, 0x10203), s.i32(l + 4, -2), s.u8(l + 16, 4);
         // The three bytes from +32 come out reversed as F2 F1 F0, and the one at +35 follows them
         // unchanged.
         s.u8(l + 32, 0xF0), s.u8(l + 33, 0xF1), s.u8(l + 34, 0xF2), s.u8(l + 35, 3);
       },
       Expect({{0, 4}, {1, 0x03}, {2, 0x02}, {3, 0xFE}, {4, 0xFF}, {5, 0xF2}, {6, 0xF1}, {7, 0xF0}, {8, 3},
               {9, 'a'}, {10, 'b'}, {11, 'c'}, {12, 0}, {13, 0}, {14, 0}, {15, 0}, {16, 0}, {17, 0}, {18, 0},
               {19, 0}, {20, 0}, {21, 0}, {22, 0}, {23, 0}, {24, 0}, {25, 0}, {26, 0}, {27, 0}, {28, 0},
               {31, 0xAA}})},
      {"ETH map skips entries 8 and 17", 15, {},
       [](StateBytes& s) {
         // The low half of 0x12 moves to the high half of the wire byte, giving 20. Entry 16 adds
         // its 2 from +13 and gives 22. As entry 8 is passed over, entry 9 takes bytes 16 and 17.
         for (int i = 0; i < 18; ++i) s.u8(Eth(i), static_cast<std::uint8_t>(100 + i)), s.u8(Eth(i) + 1, 0x12),
             s.u8(Eth(i) + 13, i == 16 ? 2 : 0);
       },
       Expect({{0, 100}, {1, 0x20}, {2, 101}, {3, 0x20}, {4, 102}, {5, 0x20}, {6, 103}, {7, 0x20},
               {8, 104}, {9, 0x20}, {10, 105}, {11, 0x20}, {12, 106}, {13, 0x20}, {14, 107}, {15, 0x20},
               {16, 109}, {17, 0x20}, {18, 110}, {19, 0x20}, {20, 111}, {21, 0x20}, {22, 112}, {23, 0x20},
               {24, 113}, {25, 0x20}, {26, 114}, {27, 0x20}, {28, 115}, {29, 0x20}, {30, 116}, {31, 0x22}})},
      {"pre-crop window 2 of input 5", 27, {{0, 5}, {1, 2}},
       [](StateBytes& s) {
         s.u8(Input(5), 9);
         auto w = Input(5) + 66 + 28;
         // The first two bytes of the window stay zero because they are not sent. From 2 on, a
         // byte's offset in the window is also its place in the payload.
         for (int i = 2; i < 14; ++i) s.u8(w + i, static_cast<std::uint8_t>(0xA0 + i));
       },
       Expect({{0, 9}, {1, 3}, {2, 0xA2}, {3, 0xA3}, {4, 0xA4}, {5, 0xA5}, {6, 0xA6}, {7, 0xA7},
               {8, 0xA8}, {9, 0xA9}, {10, 0xAA}, {11, 0xAB}, {12, 0xAC}, {13, 0xAD}})},
      {"input query and connector", 89, {{0, 39}},
       [](StateBytes& s) { s.u8(Input(39), 4), s.u8(Input(39) + 1, 2), s.u8(Input(39) + 3, 1); },
       Expect({{0, 4}, {1, 2}})},
      {"connector reads the 4K port", 26, {{0, 39}},
       [](StateBytes& s) { s.u8(Input(39), 4), s.u8(Input(39) + 1, 2), s.u8(Input(39) + 3, 1); },
       Expect({{0, 4}, {1, 1}})},
      {"output colours of block 1", 29, {{0, 1}},
       [](StateBytes& s) {
         // The middle colour byte at +37 stays zero, so a shifted read would break the regular
         // pattern of index, 00, B0.
         for (int i = 0; i < 8; ++i)
           s.u8(Output(MainBlock(1), i) + 36, static_cast<std::uint8_t>(i)), s.u8(Output(MainBlock(1), i) + 38, 0xB0);
       },
       Expect({{0, 1}, {1, 0}, {2, 0}, {3, 0xB0}, {4, 1}, {5, 0}, {6, 0xB0}, {7, 2}, {8, 0}, {9, 0xB0},
               {10, 3}, {11, 0}, {12, 0xB0}, {13, 4}, {14, 0}, {15, 0xB0}, {16, 5}, {17, 0}, {18, 0xB0},
               {19, 6}, {20, 0}, {21, 0xB0}, {22, 7}, {23, 0}, {24, 0xB0}})},
      {"AUX loop", 20, {},
       [](StateBytes& s) { for (int i = 0; i < 9; ++i) s.u8(13524 + i, static_cast<std::uint8_t>(i + 1)); },
       Expect({{0, 1}, {1, 4}, {2, 7}, {3, 2}, {4, 5}, {5, 8}, {6, 3}, {7, 6}, {8, 9}})},
      {"multiviewer input windows end in 0xAA", 22, {},
       [](StateBytes& s) {
         // The bytes at +1 and +2 form one pair per window, filling bytes 0 to 19, and filler runs
         // from there to the closing byte.
         for (int i = 0; i < 10; ++i) s.u8(13716 + 12 * i + 1, static_cast<std::uint8_t>(i)), s.u8(13716 + 12 * i + 2, 1);
       },
       Expect({{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 1}, {6, 3}, {7, 1}, {8, 4}, {9, 1}, {10, 5}, {11, 1},
               {12, 6}, {13, 1}, {14, 7}, {15, 1}, {16, 8}, {17, 1}, {18, 9}, {19, 1}, {31, 0xAA}})},
      {"caller bytes: reserved 11", 11, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}, {}, Expect({{0, 2}, {1, 3}, {31, 1}})},
      {"caller bytes: reserved 23 leaves P2", 23, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {10, 11}, {11, 12}}, {},
       Expect({{0, 1}, {1, 2}, {3, 4}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}, {10, 11}})},
      {"caller bytes: background", 28, {{0, 0xF7}, {13, 9}, {14, 8}, {31, 0xFF}}, {},
       Expect({{0, 0xF7}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}, {10, 0},
               {11, 0}, {12, 0}, {13, 9}, {31, 0xFF}})},
      {"caller bytes: panel toggle A", 39, {{0, 1}, {1, 7}, {2, 9}}, {}, Expect({{0, 1}, {10, 7}})},
      {"search", 69, {{0, 0xFF}, {1, 127}, {2, 0}, {3, 0}, {4, 1}, {5, 9}}, {},
       Expect({{0, 0xFF}, {1, 127}, {2, 0}, {3, 0}, {4, 1}})},
      {"filler only", 94, {{0, 1}, {31, 1}}, {}, Expect({})},
  };
  for (const Case& c : cases) {
    StateBytes st;
    if (c.fill) c.fill(st);
    zeb::CommandSources src;
    // Labels come from this callback and not from the state, so it is set for every case although
    // the label case alone expects its text.
    src.labelText = [](int) { return QStringLiteral("abc"); };
    const Payload got = Build(c.code, c.data, &st, src);
    EXPECT_EQ(Hex(got), Hex(c.expected)) << c.name;
  }
}

TEST(CommandTable, AllCallerBytesForCodeZeroAndAbove94) {
  std::uint8_t d[32];
  // The largest value is 31 * 7 = 217, so nothing wraps and all 32 bytes are distinct; a swapped
  // pair would be noticed.
  for (int i = 0; i < 32; ++i) d[i] = static_cast<std::uint8_t>(i * 7);
  for (std::uint16_t code : {0, 30, 56, 64, 95, 200, 65535}) {
    Payload p{};
    // The default sources have no state set, which shows that these codes need nothing but the
    // caller bytes.
    ASSERT_TRUE(zeb::BuildCommandPayload(code, d, {}, p));
    EXPECT_EQ(0, std::memcmp(p.data(), d, 32)) << code;
  }
}

TEST(CommandTable, LabelTextCutAfterTwentyCharacters) {
  StateBytes st;
  zeb::CommandSources src;
  src.labelText = [](int) { return QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY"); };
  const Payload p = Build(CMD_MV_LABEL, {{0, 0}, {1, 0xBB}}, &st, src);
  // The text starts at byte 9 and its twentieth character, T, lands at byte 28.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(p[9 + i], 'A' + i);
  // The 21st character, U, would land here if the cut came too late.
  EXPECT_EQ(p[29], 0x55);
  EXPECT_EQ(p[30], 0x55);
  // Caller byte 1 belongs in the last byte of this form, not next to the index in byte 1.
  EXPECT_EQ(p[31], 0xBB);
}

// A take is built without any machine state: its bytes come from the caller, the T-bar position,
// the address text and the optional group list. The mode in byte 0 decides whether the time and
// the T-bar position are sent or left as filler.
TEST(CommandTable, TakeModesAndTargets) {
  struct TakeCase {
    const char* name;
    std::map<int, int> data;
    int tbar;
    const char* ip;
    bool group;
    Payload expected;
  };
  // The first member equals the last octet of the address used with it, so byte 16 is 7 with or
  // without the group. The zeros must be sent as 00.
  static const std::uint8_t members[16] = {7, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 200};
  const std::vector<TakeCase> cases = {
      {"take at rest", {{0, 1}, {1, 25}, {2, 1}, {3, 1}}, 0, "127.0.0.7", false,
       Expect({{0, 1}, {1, 25}, {2, 1}, {3, 1}, {16, 7}})},
      {"take at the other end", {{0, 1}, {1, 25}, {2, 1}, {3, 0}}, 100, "10.0.0.107", false,
       Expect({{0, 1}, {1, 25}, {2, 1}, {3, 0}, {16, 107}})},
      {"take with the T-bar half way", {{0, 1}, {1, 25}, {2, 1}, {3, 1}}, 50, "127.0.0.7", false,
       Expect({{0, 1}, {2, 1}, {3, 1}, {16, 7}})},
      {"T-bar position", {{0, 0}, {2, 1}, {3, 1}}, 42, "127.0.0.7", false,
       Expect({{0, 0}, {2, 1}, {3, 1}, {10, 42}, {16, 7}})},
      {"transition toggle", {{0, 3}, {1, 1}, {2, 0}, {3, 1}}, 50, "127.0.0.7", false,
       Expect({{0, 3}, {1, 1}, {2, 0}, {3, 1}, {10, 50}, {16, 7}})},
      {"group pre-take", {{0, 4}, {1, 0}, {2, 1}, {3, 1}}, 0, "127.0.0.7", true,
       Expect({{0, 4}, {2, 1}, {3, 1}, {16, 7}, {17, 0}, {18, 10}, {19, 0}, {20, 0}, {21, 0}, {22, 0}, {23, 0},
               {24, 0}, {25, 0}, {26, 0}, {27, 0}, {28, 0}, {29, 0}, {30, 0}, {31, 200}})},
      {"no valid IPv4 text", {{0, 1}, {1, 5}, {2, 1}, {3, 1}}, 0, "127.0.0.1234", false,
       Expect({{0, 1}, {1, 5}, {2, 1}, {3, 1}})},
      {"no current machine", {{0, 1}, {1, 5}, {2, 1}, {3, 1}}, 0, nullptr, false,
       Expect({{0, 1}, {1, 5}, {2, 1}, {3, 1}})},
  };
  for (const TakeCase& c : cases) {
    zeb::CommandSources src;
    src.tbarPosition = c.tbar;
    src.currentIp = c.ip;
    // Without a group the pointer is null, and bytes 17 to 31 are expected to stay filler.
    src.groupMembers = c.group ? members : nullptr;
    EXPECT_EQ(Hex(Build(CMD_TAKE, c.data, nullptr, src)), Hex(c.expected)) << c.name;
  }
}

TEST(CommandTable, LinkInputAndOutputBackgrounds) {
  std::uint8_t table[24];
  // Each entry holds its own index, so the payload shows directly which positions were read.
  for (int i = 0; i < 24; ++i) table[i] = static_cast<std::uint8_t>(i);
  zeb::CommandSources src;
  src.linkTable = table;
  // link 2: slot [8+2], index [12+2], part [16+2], octet [20+2]
  EXPECT_EQ(Hex(Build(CMD_LINK_INPUT, {{0, 2}}, nullptr, src)), Hex(Expect({{0, 2}, {1, 10}, {2, 14}, {3, 18}, {4, 22}})));

  StateBytes target;
  target.i32(0, 1);  // Main program 1: block 0 is edited
  for (int i = 0; i < 8; ++i) {
    auto o = Output(MainBlock(0), i);
    // 0x100 + i exceeds one byte on purpose: the payload must carry i alone. The three colour
    // bytes behind it are the same for every output.
    target.i32(o + 32, 0x100 + i), target.u8(o + 36, 1), target.u8(o + 37, 2), target.u8(o + 38, 3);
  }
  zeb::CommandSources bg;
  // The current state is left unset, so the expected colours can come from the target alone.
  bg.hasTarget = true;
  bg.targetState = target.b.data();
  std::map<int, int> want;
  // Four bytes per output, id first, cover the whole payload and leave no filler.
  for (int i = 0; i < 8; ++i) want[4 * i] = i, want[4 * i + 1] = 1, want[4 * i + 2] = 2, want[4 * i + 3] = 3;
  EXPECT_EQ(Hex(Build(CMD_OUTPUT_BACKGROUNDS, {}, nullptr, bg)), Hex(Expect(want)));

  bg.targetState = nullptr;  // a target no machine has: filler, still sent
  EXPECT_EQ(Hex(Build(CMD_OUTPUT_BACKGROUNDS, {}, nullptr, bg)), Hex(Expect({})));
}

// A build that returns false means the command is dropped. The rows cover a missing source and
// indices just past their range.
TEST(CommandTable, DropsWithoutStateOrWithIndexOutOfRange) {
  StateBytes st;
  struct Drop {
    std::uint16_t code;
    std::map<int, int> data;
    bool withState;
  };
  const std::vector<Drop> drops = {
      {CMD_MAIN_LAYER_0, {{0, 0}}, false}, {CMD_MAIN_LAYER_0, {{0, 16}}, true},
      {CMD_MAIN_OUTPUT_0, {{0, 8}}, true}, {CMD_AUX_OUTPUT_1, {{0, 8}}, true},
      {CMD_QUERY_INPUT, {{0, 40}}, true},  {CMD_INPUT_PRECROP, {{0, 1}, {1, 4}}, true},
      {CMD_MV_LABEL, {{0, 40}}, true},     {CMD_LINK_INPUT, {{0, 0}}, true},  // no link table
      {CMD_OUTPUT_COLORS, {{0, 2}}, true}, {CMD_EDGE_BLEND, {{0, 0}, {1, 2}}, true},
      {CMD_ETH_MAP, {}, false},            {CMD_OUTPUT_BACKGROUNDS, {}, false},
  };
  // With Main program 0 the Main pair has an edited block, so the edge blend row can fail only
  // because of its side value 2.
  st.i32(0, 0);
  st.i32(10128, 5);  // AUX pair without an edited block
  for (const Drop& c : drops) {
    std::uint8_t d[32] = {};
    for (auto [i, v] : c.data) d[i] = static_cast<std::uint8_t>(v);
    zeb::CommandSources src;
    // Neither the link table nor the label callback is set, so the link row must be dropped even
    // though its index 0 is valid.
    if (c.withState) src.currentState = st.b.data();
    Payload p{};
    EXPECT_FALSE(zeb::BuildCommandPayload(c.code, d, src, p)) << c.code;
  }
  // Output 0 on side 1. Both are in range, so the drop follows from the AUX program 5 set above.
  std::uint8_t d[32] = {0, 1};
  zeb::CommandSources src;
  src.currentState = st.b.data();
  Payload p{};
  EXPECT_FALSE(zeb::BuildCommandPayload(CMD_EDGE_BLEND, d, src, p)) << "AUX side without an edited block";
}

// States the rule as ranges and compares the result for each code up to 299, so a failure names
// the exact code.
TEST(CommandTable, LinkRule) {
  for (int code = 0; code < 300; ++code) {
    const bool passes = code == 5 || code == 15 || (code >= 50 && code <= 62) || code == 69 || code == 94;
    EXPECT_EQ(zeb::PassesLinkRule(static_cast<std::uint16_t>(code)), passes) << code;
  }
}

}  // namespace
