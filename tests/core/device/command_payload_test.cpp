// The 32 bytes of every command code, written out by hand: a zeroed state with
// a few distinctive fields set, caller bytes 0x80 + i unless a case says
// otherwise, and the payload expected on the wire ("55" where nothing is
// named). Offsets are worked out here from the record layouts, not taken from
// the builder, so a wrong offset in the builder shows up as wrong bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/device/command_sender.h"

namespace zeb {
namespace {

// Even Label(39), the last index below the rejected 40, ends at 13840 + 40 * 40 = 15440, so the
// offsets computed below stay inside this buffer size.
constexpr std::size_t kState = 15704;
// The first block starts at 4 because the four bytes at offset 0 hold the Main program number. A
// block is filled without gaps: 8 bytes, then 8 outputs of 44 up to 360, 16 layers of 52 up to
// 1192, and 8 blend records of 52 up to 1608, which is the stride. Changing one record size
// therefore moves everything after it.
constexpr std::size_t MainBlock(int b) { return 4 + 1608 * std::size_t(b); }
// The AUX pair has the same inner layout, so Output, Layer and Blend accept a block offset from
// either pair. Its program number sits at 10128, just before block 0.
constexpr std::size_t AuxBlock(int b) { return 10132 + 1608 * std::size_t(b); }
constexpr std::size_t Output(std::size_t block, int i) { return block + 8 + 44 * std::size_t(i); }
constexpr std::size_t Layer(std::size_t block, int i) { return block + 360 + 52 * std::size_t(i); }
constexpr std::size_t Blend(std::size_t block, int i) { return block + 1192 + 52 * std::size_t(i); }
// 40 inputs of 156 bytes end at 9876, exactly where Eth(0) begins, and 18 Eth entries of 14 bytes
// end at 10128, the AUX program number.
constexpr std::size_t Input(int i) { return 3636 + 156 * std::size_t(i); }
constexpr std::size_t Eth(int i) { return 9876 + 14 * std::size_t(i); }
constexpr std::size_t kAuxLoopTable = 13524;
constexpr std::size_t MvInput(int i) { return 13716 + 12 * std::size_t(i); }
constexpr std::size_t Label(int i) { return 13840 + 40 * std::size_t(i); }

// Raw state image that starts zeroed, so a field the setup did not write shows up as 00 and not as
// filler 0x55. Values are stored low byte first whatever the host byte order. The writers do not
// check bounds, so an offset must leave room for the whole value.
struct State {
  std::vector<std::uint8_t> b = std::vector<std::uint8_t>(kState, 0);
  void u8(std::size_t o, std::uint8_t v) { b[o] = v; }
  void u16(std::size_t o, std::uint16_t v) {
    b[o] = std::uint8_t(v);
    b[o + 1] = std::uint8_t(v >> 8);
  }
  void i32(std::size_t o, std::int32_t v) {
    // Going through an unsigned value makes the shifts well defined for negative input: -10
    // becomes FFFFFFF6 and is stored as F6 FF FF FF.
    const auto u = std::uint32_t(v);
    for (int k = 0; k < 4; ++k) b[o + k] = std::uint8_t(u >> (8 * k));
  }
};

// "21 22 55 .." -> 32 bytes; a short string leaves the rest 0x55.
Payload Hex(const std::string& text) {
  Payload p;
  p.fill(0x55);
  std::istringstream in(text);
  std::string tok;
  std::size_t i = 0;
  while (in >> tok) {
    EXPECT_LT(i, 32u) << text;
    EXPECT_EQ(tok.size(), 2u) << tok << " in " << text;
    // The index check keeps a text of more than 32 tokens from writing past the array; the surplus
    // is reported above and then dropped. A token that is not hexadecimal makes stoul throw, which
    // fails the test.
    if (i < 32) p[i++] = std::uint8_t(std::stoul(tok, nullptr, 16));
  }
  return p;
}

// Comparing payloads as text makes a failed expectation print both byte rows in the notation the
// cases are written in.
std::string Show(const Payload& p) {
  std::string s;
  // Room for two hex digits, the space and the terminating zero.
  char buf[4];
  for (auto v : p) {
    std::snprintf(buf, sizeof buf, "%02X ", v);
    s += buf;
  }
  return s;
}

// Layer 3 with every field of the layer layout distinct; VSHS negative and
// VSHACT with a top byte that must not travel.
void PutLayer(State& s, std::size_t at) {
  // Offsets +0 and +3 do not lead the payload: +0 travels as byte 27, and +3 supplies the high
  // half of byte 26, whose low half comes from +32. With both set to 1 that byte is 0x11.
  s.u8(at + 0, 0x03);
  s.u8(at + 1, 0x21);
  s.u8(at + 2, 0x22);
  s.u8(at + 3, 0x01);
  s.u16(at + 4, 0x0102);
  s.u16(at + 6, 0x0304);
  s.u16(at + 8, 0x0506);
  s.u16(at + 10, 0x0708);
  s.u16(at + 12, 0x090A);
  s.u16(at + 14, 0x0B0C);
  // The four 32-bit fields travel as their low three bytes, low byte first: -10 gives F6 FF FF,
  // and 0x01ABCDEF gives EF CD AB with the 01 dropped.
  s.i32(at + 16, -10);
  s.i32(at + 20, 0x00123456);
  s.i32(at + 24, 0x01ABCDEF);
  s.i32(at + 28, 1080);
  s.u8(at + 32, 0x01);
  s.u8(at + 33, 0x02);
  s.u8(at + 34, 0xC8);
  for (int k = 0; k < 14; ++k) s.u8(at + 35 + k, std::uint8_t(0x70 + k));  // colour keys
}
// Byte 27 is the field at +0 and byte 30 is the layer index from the caller. Both are 03 here, and
// the layer 15 case further down tells them apart by expecting 03 and 0F. Byte 29 stays filler.
const char* kLayerBytes =
    "21 22 02 01 04 03 06 05 08 07 0A 09 0C 0B F6 FF FF 56 34 12 EF CD AB 38 04 00 11 03 02 55 03 C8";
// The keys are not sent in stored order. The one at +42, value 77, moves to byte 13, and those at
// +43 to +48 close up into bytes 7 to 12. The layer index follows at byte 30.
const char* kKeyBytes = "70 71 72 73 74 75 76 78 79 7A 7B 7C 7D 77 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55 03";

// Fills one output record for several codes at once. The bytes at +28, +32 and +36 to +38 belong
// to no output form, so their values turning up in one would mean a wrong offset.
void PutOutput(State& s, std::size_t at) {
  s.u8(at + 0, 0x31);
  s.u8(at + 1, 0x32);
  // Both 32-bit positions travel with all four bytes, unlike the layer fields: 70000 is 0x00011170
  // and is sent as 70 11 01 00, and -2 as FE FF FF FF.
  s.i32(at + 4, 70000);
  s.i32(at + 8, -2);
  s.u16(at + 12, 1920);
  s.u16(at + 14, 1080);
  s.u16(at + 16, 0x0102);
  s.u16(at + 18, 0x0304);
  s.u16(at + 20, 0x0506);
  s.u16(at + 22, 0x0708);
  s.u16(at + 24, 0x0A0B);
  s.u16(at + 26, 0x0C0D);
  s.u8(at + 28, 0x99);
  s.i32(at + 32, 0x0107);
  s.u8(at + 36, 0x41);
  s.u8(at + 37, 0x42);
  s.u8(at + 38, 0x43);
  s.u8(at + 39, 0x01);
  s.u8(at + 40, 0x60);
  s.u8(at + 41, 0x61);
}
// The pair at +24 and +26 is sent ahead of the four values from +16 to +22. Byte 2 is the flag at
// +39, byte 24 the output index, and bytes 25 and 26 come from +40 and +41, ahead of the 1920 by
// 1080 size.
const char* kMainOutputBytes =
    "31 32 01 55 0B 0A 0D 0C 02 01 04 03 06 05 08 07 70 11 01 00 FE FF FF FF 05 60 61 80 07 38 04 55";
// Equal to the Main form up to the index at byte 24. The bytes from +40 and +41 are absent, so the
// size starts two bytes earlier, at 25, and filler starts at 29.
const char* kAuxOutputBytes =
    "31 32 01 55 0B 0A 0D 0C 02 01 04 03 06 05 08 07 70 11 01 00 FE FF FF FF 05 80 07 38 04 55 55 55";

// Edges of one blend record: on/side flags in every combination, 16-bit values
// whose byte order shows.
void PutBlend(State& s, std::size_t at) {
  // Each edge owns two bits of the flag byte, on at bit 2k and side at bit 2k + 1, and a nonzero
  // value counts as one. Edge 0 gives 01, edge 1 gives 08, edge 2 with values 2 and 3 gives 10 and
  // 20, so the byte is 0x39.
  const std::uint8_t on[4] = {1, 0, 2, 0}, side[4] = {0, 1, 3, 0};
  const std::uint16_t p1[4] = {0x1234, 0x0102, 0xABCD, 0x0506}, p2[4] = {0x5678, 0x0304, 0xEF01, 0x0708};
  for (int k = 0; k < 4; ++k) {
    s.u8(at + 8 * k, on[k]);
    s.u8(at + 8 * k + 1, side[k]);
    s.u8(at + 8 * k + 2, std::uint8_t(0x0A + k));
    s.u8(at + 8 * k + 3, std::uint8_t(1 + k));
    s.u16(at + 8 * k + 4, p1[k]);
    s.u16(at + 8 * k + 6, p2[k]);
  }
  for (int k = 0; k < 4; ++k) s.u8(at + 32 + k, 0xEE);  // curve header: never sent
  for (int k = 0; k < 16; ++k) s.u8(at + 36 + k, std::uint8_t(0xC0 + k));
}
// After the flag byte come six bytes per edge. The 16-bit values go out high byte first here,
// 0x1234 as 12 34, the reverse of the layer and output forms.
const char* kBlendEdges = "39 0A 01 12 34 56 78 0B 02 01 02 03 04 0C 03 AB CD EF 01 0D 04 05 06 07 08";
// The four filler bytes and the trailing space let a case append the output index and side so that
// they land at bytes 20 and 21.
const char* kCurve = "C0 C1 C2 C3 C4 C5 C6 C7 C8 C9 CA CB CC CD CE CF 55 55 55 55 ";

// Everything one builder call can read. The sources hold raw pointers into this object and a
// lambda that captures its address, so a Fixture must not be copied or moved after construction;
// setups receive it by reference.
struct Fixture {
  State cur;
  State other;
  std::uint8_t link[24] = {};
  std::map<int, QString> labels;
  // Not connected to the sources by the constructor. The case that needs a group fills it and sets
  // the pointer itself.
  std::uint8_t members[16] = {};
  CommandSources src;

  Fixture() {
    src.currentState = cur.b.data();
    src.linkTable = link;
    src.currentIp = "10.0.0.7";
    // Checking count first avoids the insertion that operator[] does for a missing key; an index
    // without a label yields a null string.
    src.labelText = [this](int i) { return labels.count(i) ? labels[i] : QString(); };
  }
};

// One builder call and its result. An empty setup leaves the state zeroed, and an empty expected
// text means 32 filler bytes.
struct Case {
  const char* what;
  std::uint16_t code;
  std::map<int, std::uint8_t> d;  // caller bytes other than 0x80 + i
  std::function<void(Fixture&)> setup;
  std::string expected;
};

// Text of the default caller bytes from one index to another, both ends included. It ends in a
// space so more bytes can be appended: Caller(0, 13) followed by 17 fillers puts the next byte at
// position 31.
std::string Caller(int from, int to) {
  std::string s;
  char buf[4];
  for (int i = from; i <= to; ++i) {
    std::snprintf(buf, sizeof buf, "%02X ", 0x80 + i);
    s += buf;
  }
  return s;
}

// A failed build leaves this function at once and skips the remaining cases, while a byte mismatch
// is reported and the loop goes on.
void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // A new fixture per case keeps fields written by one setup from reaching the next.
    Fixture f;
    if (c.setup) c.setup(f);
    std::uint8_t d[32];
    for (int i = 0; i < 32; ++i) d[i] = std::uint8_t(0x80 + i);
    for (auto [i, v] : c.d) d[i] = v;
    Payload out;
    // Starting from 00 and not 0x55 means filler must really be written by the builder: a byte it
    // leaves alone shows as 00.
    out.fill(0);
    ASSERT_TRUE(BuildCommandPayload(c.code, d, f.src, out)) << c.what;
    EXPECT_EQ(Show(out), Show(Hex(c.expected))) << c.what << " (code " << c.code << ")";
  }
}

// Codes whose payload depends on the caller bytes alone. As each default caller byte has its own
// value, a byte that is moved, dropped or passed on by mistake is visible.
TEST(CommandPayload, CallerByteLayouts) {
  const std::string all = Caller(0, 31);
  const std::string p0to14 = Caller(0, 14);
  std::vector<Case> cases = {
      {"code 0", 0, {}, nullptr, all},
      {"code 95", 95, {}, nullptr, all},
      {"code 200", 200, {}, nullptr, all},
      {"code 65535", 65535, {}, nullptr, all},
      {"reserved 30", 30, {}, nullptr, all},
      {"usb keyboard mode", 56, {}, nullptr, all},
      {"reserved 64", 64, {}, nullptr, all},
      {"reserved 68", 68, {}, nullptr, all},
      {"connect", 5, {}, nullptr, "80 81 82 83"},
      {"reserved 11", 11, {}, nullptr,
       "81 82 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55 80"},
      {"layer order", 14, {}, nullptr, "80 81 82"},
      {"reserved 21", 21, {}, nullptr, "80"},
      {"reserved 23", 23, {}, nullptr, "80 81 55 83 84 85 86 87 88 89 8A"},
      {"input edid", 24, {}, nullptr, Caller(0, 18)},
      {"input image", 25, {}, nullptr, Caller(0, 22)},
      {"background", 28, {}, nullptr, Caller(0, 13) + "55 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55 9F"},
      {"capture effect image", 31, {}, nullptr, "80"},
      {"vga adjust", 36, {}, nullptr, Caller(0, 9)},
      {"vga calibrate", 37, {}, nullptr, "80 81"},
      {"panel toggle A", 39, {}, nullptr, "80 55 55 55 55 55 55 55 55 55 81"},
      {"panel toggle B", 40, {}, nullptr, "80"},
      {"sources changed", 43, {}, nullptr, "80 81 82 83"},
      {"aux clone", 46, {}, nullptr, "80"},
      {"reserved 50", 50, {}, nullptr, p0to14},
      {"preset page", 51, {}, nullptr, p0to14},
      {"oled1 mode", 53, {}, nullptr, p0to14},
      {"oled2 mode", 54, {}, nullptr, p0to14},
      {"keyboard mode", 55, {}, nullptr, p0to14},
      {"oled erase", 57, {}, nullptr, p0to14},
      {"keyboard erase", 58, {}, nullptr, p0to14},
      {"usb keyboard erase", 59, {}, nullptr, p0to14},
      {"keyboard detect", 61, {}, nullptr, p0to14},
      {"tbar calibrate", 62, {}, nullptr, p0to14},
      {"search", 69, {}, nullptr, "80 81 82 83 84"},
      {"reserved 82", 82, {}, nullptr, "80"},
  };
  // The caller bytes are nonzero for these codes too, so the empty expected text proves that none
  // of them leaks into the payload.
  for (int code : {3, 4, 12, 13, 18, 19, 38, 52, 60, 70, 75, 80, 81, 83, 84, 85, 86, 87, 88, 90, 91, 92, 93, 94})
    cases.push_back({"filler only", std::uint16_t(code), {}, nullptr, ""});
  RunCases(cases);
}

TEST(CommandPayload, LayerOutputAndKeyLayoutsReadTheirBlock) {
  struct Where {
    std::uint16_t code;
    std::size_t block;
  };
  std::vector<Case> cases;
  // Codes 1 and 6 share Main block 0, 2 and 7 Main block 1, 16 and 44 AUX block 0, 17 and 45 AUX
  // block 1. Only the named block is filled, so reading another gives zeros. The lambda copies w
  // because the loop variable is gone when the setups run.
  for (Where w : {Where{1, MainBlock(0)}, {2, MainBlock(1)}, {6, MainBlock(0)}, {7, MainBlock(1)}, {16, AuxBlock(0)},
                  {17, AuxBlock(1)}, {44, AuxBlock(0)}, {45, AuxBlock(1)}})
    cases.push_back({"layer", w.code, {{0, 3}}, [w](Fixture& f) { PutLayer(f.cur, Layer(w.block, 3)); }, kLayerBytes});
  for (Where w : {Where{8, MainBlock(0)}, {9, MainBlock(1)}})
    cases.push_back(
        {"main output", w.code, {{0, 5}}, [w](Fixture& f) { PutOutput(f.cur, Output(w.block, 5)); }, kMainOutputBytes});
  for (Where w : {Where{41, AuxBlock(0)}, {42, AuxBlock(1)}})
    cases.push_back(
        {"aux output", w.code, {{0, 5}}, [w](Fixture& f) { PutOutput(f.cur, Output(w.block, 5)); }, kAuxOutputBytes});
  for (Where w : {Where{32, MainBlock(0)}, {33, MainBlock(1)}})
    cases.push_back({"colour key", w.code, {{0, 3}}, [w](Fixture& f) { PutLayer(f.cur, Layer(w.block, 3)); }, kKeyBytes});
  // The last layer of the last block, to catch a stride or size slip.
  cases.push_back({"layer 15 of aux block 1", 45, {{0, 15}}, [](Fixture& f) { PutLayer(f.cur, Layer(AuxBlock(1), 15)); },
                   "21 22 02 01 04 03 06 05 08 07 0A 09 0C 0B F6 FF FF 56 34 12 EF CD AB 38 04 00 11 03 02 55 0F C8"});
  // A layer of the other block of the pair is not read.
  cases.push_back({"other block untouched", 1, {{0, 3}}, [](Fixture& f) { PutLayer(f.cur, Layer(MainBlock(1), 3)); },
                   "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 55 03 00"});
  RunCases(cases);
}

TEST(CommandPayload, InputBlendAndMultiviewerLayouts) {
  auto input7 = [](Fixture& f) {
    f.cur.u8(Input(7) + 0, 0x0C);
    f.cur.u8(Input(7) + 1, 0x0D);
    f.cur.u8(Input(7) + 3, 0x01);
    // Windows are 14 bytes apart from +66, so window 2 of input 7 starts at 4728 + 66 + 28 = 4822.
    // Its first two bytes stay off the wire, and payload byte 1 is the window number plus one,
    // here 03.
    const std::size_t w = Input(7) + 66 + 14 * 2;  // pre-crop window 2
    f.cur.u8(w, 0x0E);
    for (int k = 0; k < 6; ++k) f.cur.u16(w + 2 + 2 * k, std::uint16_t(0x0102 + 0x0202 * k));
  };
  // The edited block is the one the program number does not name. The records go into the edited
  // blocks only, so a builder that took the program block would send zeros.
  auto blends = [](Fixture& f) {
    f.cur.i32(0, 0);       // Main program 0: block 1 edited
    f.cur.i32(10128, 1);   // AUX program 1: block 0 edited
    PutBlend(f.cur, Blend(MainBlock(1), 6));
    PutBlend(f.cur, Blend(AuxBlock(0), 2));
  };
  std::vector<Case> cases = {
      {"input connector", 26, {{0, 7}}, input7, "0C 01"},
      {"query input", 89, {{0, 7}}, input7, "0C 0D"},
      {"pre-crop", 27, {{0, 7}, {1, 2}}, input7, "0C 03 02 01 04 03 06 05 08 07 0A 09 0C 0B"},
      {"output colours of main block 1", 29, {{0, 1}},
       [](Fixture& f) {
         // The block number leads the payload, followed by three colour bytes per output, 1 + 8 *
         // 3 = 25 bytes in total.
         for (int i = 0; i < 8; ++i) {
           f.cur.u8(Output(MainBlock(1), i) + 36, std::uint8_t(0x10 + i));
           f.cur.u8(Output(MainBlock(1), i) + 37, std::uint8_t(0x20 + i));
           f.cur.u8(Output(MainBlock(1), i) + 38, std::uint8_t(0x30 + i));
         }
       },
       "01 10 20 30 11 21 31 12 22 32 13 23 33 14 24 34 15 25 35 16 26 36 17 27 37"},
      {"eth map skips entries 8 and 17", 15, {},
       [](Fixture& f) {
         // Two bytes per entry for 16 of the 18 entries fill the payload exactly. The second byte
         // packs the low half of +1 above the value at +13: entry 10 has FA and 1, which gives A1.
         for (int i = 0; i < 18; ++i) {
           f.cur.u8(Eth(i) + 0, std::uint8_t(0xA0 + i));
           f.cur.u8(Eth(i) + 1, std::uint8_t(0xF0 | (i & 0x0F)));  // high bits must not travel
           f.cur.u8(Eth(i) + 13, std::uint8_t(i % 3));
         }
       },
       "A0 00 A1 11 A2 22 A3 30 A4 41 A5 52 A6 60 A7 71 A9 90 AA A1 AB B2 AC C0 AD D1 AE E2 AF F0 B0 01"},
      {"aux loop", 20, {},
       [](Fixture& f) {
         // Stored as three runs of three but sent one from each run in turn, so the payload is the
         // table transposed.
         for (int k = 0; k < 3; ++k) {
           f.cur.u8(kAuxLoopTable + k, std::uint8_t(0x61 + k));
           f.cur.u8(kAuxLoopTable + 3 + k, std::uint8_t(0x71 + k));
           f.cur.u8(kAuxLoopTable + 6 + k, std::uint8_t(0x81 + k));
         }
       },
       "61 71 81 62 72 82 63 73 83"},
      {"multiviewer input windows", 22, {},
       [](Fixture& f) {
         // The 1 at +0 is not sent. The closing AA is a constant of this form, since caller byte
         // 31 would be 9F.
         for (int i = 0; i < 10; ++i) {
           f.cur.u8(MvInput(i) + 0, 1);
           f.cur.u8(MvInput(i) + 1, std::uint8_t(0x10 + i));
           f.cur.u8(MvInput(i) + 2, std::uint8_t(0x20 + i));
         }
       },
       "10 20 11 21 12 22 13 23 14 24 15 25 16 26 17 27 18 28 19 29 55 55 55 55 55 55 55 55 55 55 55 AA"},
      {"edge blend, Main side: edited block 1", 34, {{0, 6}, {1, 0}}, blends, std::string("06 00 ") + kBlendEdges},
      {"edge blend, AUX side: edited block 0", 34, {{0, 2}, {1, 1}}, blends, std::string("02 01 ") + kBlendEdges},
      {"blend curve, Main side", 35, {{0, 6}, {1, 0}}, blends, std::string(kCurve) + "06 00"},
      {"blend curve, AUX side", 35, {{0, 2}, {1, 1}}, blends, std::string(kCurve) + "02 01"},
      {"link input 2", 47, {{0, 2}},
       [](Fixture& f) {
         // The high digit numbers the group of four and the low digit the link within it, so 32 42
         // 52 62 identify table entries 10, 14, 18 and 22. The first two groups are not sent.
         for (int k = 0; k < 24; ++k) f.link[k] = std::uint8_t(0x10 * (k / 4 + 1) + k % 4);
       },
       "02 32 42 52 62"},
      {"output picture", 63, {{0, 4}},
       [](Fixture& f) {
         // Both Main blocks receive the same record, so this case fixes the fields and their order
         // but not which block is read.
         for (int b = 0; b < 2; ++b) PutOutput(f.cur, Output(MainBlock(b), 4));
       },
       "31 32 60 61"},
  };
  RunCases(cases);
}

TEST(CommandPayload, LabelText) {
  // The text is captured by value because the setup runs after this call has returned. It goes to
  // the label source, not into the state bytes.
  auto label4 = [](const QString& text) {
    return [text](Fixture& f) {
      const std::size_t at = Label(4);
      // Positions are cut to 16 bits on the wire: -3 travels as FD FF, and 0x10438 loses its top
      // part and travels as 38 04.
      f.cur.i32(at + 0, -3);
      f.cur.i32(at + 4, 0x10438);
      f.cur.u8(at + 16, 4);
      // The three colour bytes are sent in reverse, B1 6A 2C, before the byte at +35.
      f.cur.u8(at + 32, 0x2C);
      f.cur.u8(at + 33, 0x6A);
      f.cur.u8(at + 34, 0xB1);
      f.cur.u8(at + 35, 3);
      f.labels[4] = text;
    };
  };
  // Nine bytes, so the text field covers bytes 9 to 28, two fillers follow, and caller byte 1
  // closes the payload. A character above 255 keeps its low byte: U+20AC is sent as AC.
  const std::string head = "04 FD FF 38 04 B1 6A 2C 03 ";
  std::vector<Case> cases = {
      {"short text, zeros after it", 49, {{0, 4}, {1, 0xAA}}, label4("abc"),
       head + "61 62 63 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 55 55 AA"},
      {"25 characters cut after 20", 49, {{0, 4}, {1, 0xBB}}, label4("ABCDEFGHIJKLMNOPQRSTUVWXY"),
       head + "41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 51 52 53 54 55 55 BB"},
      {"low 8 bits of a UTF-16 unit", 49, {{0, 4}, {1, 0xAA}}, label4(QString::fromUtf8("a\xE2\x82\xAC\xC3\xA9")),
       head + "61 AC E9 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 55 55 AA"},
      {"empty text", 49, {{0, 4}, {1, 0xAA}}, label4(QString()),
       head + "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 55 55 AA"},
  };
  RunCases(cases);
}

TEST(CommandPayload, TakeModesAndGroupOctets) {
  auto at = [](int tbar, const char* ip = "10.0.0.7") {
    return [tbar, ip](Fixture& f) {
      f.src.tbarPosition = tbar;
      f.src.currentIp = ip;
    };
  };
  // Mode 1 with time 25, sent as 19 only while the T-bar rests at 0 or 100. Mode 3 sends its byte
  // 1 even at 60. Modes 0 and 3 also carry the T-bar position in byte 10, and mode 4 carries
  // neither.
  const std::map<int, std::uint8_t> take = {{0, 1}, {1, 25}, {2, 1}, {3, 1}};
  std::vector<Case> cases = {
      {"take, T-bar at rest 0", 10, take, at(0), "01 19 01 01 55 55 55 55 55 55 55 55 55 55 55 55 07"},
      {"take, T-bar at rest 100", 10, take, at(100), "01 19 01 01 55 55 55 55 55 55 55 55 55 55 55 55 07"},
      {"take, T-bar at 50: no time", 10, take, at(50), "01 55 01 01 55 55 55 55 55 55 55 55 55 55 55 55 07"},
      {"T-bar position", 10, {{0, 0}, {1, 9}, {2, 1}, {3, 0}}, at(37),
       "00 55 01 00 55 55 55 55 55 55 25 55 55 55 55 55 07"},
      {"transition toggle", 10, {{0, 3}, {1, 1}, {2, 0}, {3, 1}}, at(60),
       "03 01 00 01 55 55 55 55 55 55 3C 55 55 55 55 55 07"},
      {"group pre-take", 10, {{0, 4}, {1, 9}, {2, 1}, {3, 1}}, at(0),
       "04 55 01 01 55 55 55 55 55 55 55 55 55 55 55 55 07"},
      {"fourth part above 255: low 8 bits", 10, take, at(0, "10.0.0.300"),
       "01 19 01 01 55 55 55 55 55 55 55 55 55 55 55 55 2C"},
      {"not an IPv4 text", 10, take, at(0, "10.0.7"), "01 19 01 01"},
      {"part of four characters", 10, take, at(0, "10.0.0.1234"), "01 19 01 01"},
      {"no current machine", 10, take, at(0, nullptr), "01 19 01 01"},
      {"group members in stored order, zeros included", 10, take,
       [](Fixture& f) {
         // The members occupy bytes 16 to 31 as stored, and a zero member is written as 00, which
         // sets it apart from the filler of a take without a group. The first member equals the
         // machine's own last octet, so byte 16 is 07 either way.
         const std::uint8_t m[16] = {7, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 200};
         std::memcpy(f.members, m, 16);
         f.src.groupMembers = f.members;
       },
       "01 19 01 01 55 55 55 55 55 55 55 55 55 55 55 55 07 00 09 00 00 00 00 00 00 00 00 00 00 00 00 C8"},
  };
  RunCases(cases);
}

TEST(CommandPayload, OutputBackgroundsReadTheTargetMachine) {
  auto outputs = [](State& s, std::int32_t program, std::uint8_t tag) {
    s.i32(0, program);
    const int edited = program == 0 ? 1 : 0;
    for (int i = 0; i < 8; ++i) {
      const std::size_t o = Output(MainBlock(edited), i);
      // Only the low byte of this value travels, so the 03 above it must vanish. Four bytes for
      // each of 8 outputs fill the payload completely.
      s.i32(o + 32, 0x0300 + i + 1);
      s.u8(o + 36, std::uint8_t(tag + i));
      s.u8(o + 37, std::uint8_t(tag + 0x10 + i));
      s.u8(o + 38, std::uint8_t(tag + 0x20 + i));
    }
  };
  const std::string cur =
      "01 10 20 30 02 11 21 31 03 12 22 32 04 13 23 33 05 14 24 34 06 15 25 35 07 16 26 36 08 17 27 37";
  const std::string other =
      "01 40 50 60 02 41 51 61 03 42 52 62 04 43 53 63 05 44 54 64 06 45 55 65 07 46 56 66 08 47 57 67";
  std::vector<Case> cases = {
      {"no target: the current machine, program 0", 48, {}, [&](Fixture& f) { outputs(f.cur, 0, 0x10); }, cur},
      {"no target: the current machine, program 1", 48, {}, [&](Fixture& f) { outputs(f.cur, 1, 0x10); }, cur},
      {"target: that machine", 48, {},
       [&](Fixture& f) {
         // The current machine gets other colours than the target, so falling back to it would
         // show 10 20 30 where 40 50 60 is expected.
         outputs(f.cur, 0, 0x10);
         outputs(f.other, 1, 0x40);
         f.src.hasTarget = true;
         f.src.targetState = f.other.b.data();
       },
       other},
      {"target without a machine: filler", 48, {},
       [&](Fixture& f) {
         outputs(f.cur, 0, 0x10);
         f.src.hasTarget = true;
         // A chosen target without state must not fall back to the current machine, which is
         // filled here to expose that. The build still succeeds, with filler only.
         f.src.targetState = nullptr;
       },
       ""},
      {"no edited block: filler", 48, {}, [&](Fixture& f) { f.cur.i32(0, 2); }, ""},
  };
  RunCases(cases);
}

TEST(CommandPayload, DroppedWithoutStateOrWithIndexOutOfRange) {
  std::uint8_t d[32] = {};
  Payload out;
  State s;
  std::uint8_t link[24] = {};
  CommandSources none;  // no current machine, no link table
  // The caller bytes are zero and thus valid indices, which leaves the missing source as the
  // reason for the drop.
  for (int code : {1, 2, 6, 7, 8, 9, 15, 16, 17, 20, 22, 26, 27, 29, 32, 33, 34, 35, 41, 42, 44, 45, 47, 49, 63, 89})
    EXPECT_FALSE(BuildCommandPayload(std::uint16_t(code), d, none, out)) << "code " << code;
  CommandSources noMachineWithTarget;
  noMachineWithTarget.hasTarget = true;
  EXPECT_TRUE(BuildCommandPayload(48, d, noMachineWithTarget, out)) << "filler still goes to the target";
  EXPECT_FALSE(BuildCommandPayload(48, d, none, out));

  CommandSources src;
  src.currentState = s.b.data();
  src.linkTable = link;
  src.labelText = [](int) { return QString(); };
  struct Bad {
    std::uint16_t code;
    int index, value;
  };
  // Each value is the first one past its range: 16 layers, 8 outputs, 40 inputs or labels, 4
  // pre-crop windows or links, and 2 blocks or sides.
  for (Bad b : {Bad{1, 0, 16}, {44, 0, 16}, {32, 0, 16}, {8, 0, 8}, {41, 0, 8}, {63, 0, 8}, {26, 0, 40}, {89, 0, 40},
                {27, 0, 40}, {27, 1, 4}, {29, 0, 2}, {34, 0, 8}, {34, 1, 2}, {35, 0, 8}, {35, 1, 2}, {47, 0, 4},
                {49, 0, 40}}) {
    // Clearing the caller bytes each round removes the previous bad index, so the drop is due to
    // the current one.
    std::memset(d, 0, sizeof d);
    d[b.index] = std::uint8_t(b.value);
    EXPECT_FALSE(BuildCommandPayload(b.code, d, src, out)) << "code " << b.code << " d" << b.index << "=" << b.value;
  }
  src.linkTable = nullptr;
  // The last round left 40 in this byte. Without the reset the index alone would cause the drop
  // and the missing table would go untested.
  d[0] = 0;
  EXPECT_FALSE(BuildCommandPayload(47, d, src, out)) << "no link table";
}

TEST(CommandPayload, LinkRule) {
  std::vector<int> pass;
  // Running well past 94 also shows that the codes which copy all caller bytes do not pass.
  for (int code = 0; code < 300; ++code)
    if (PassesLinkRule(std::uint16_t(code))) pass.push_back(code);
  EXPECT_EQ(pass, (std::vector<int>{5, 15, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 69, 94}));
}

}  // namespace
}  // namespace zeb
