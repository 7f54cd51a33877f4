// The simulator: its command line and how its machines apply commands.
#include "sim/chassis_slots.h"
#include "sim/device_endpoint.h"
#include "sim/input_controls.h"
#include "sim/media_server.h"
#include "sim/simulator.h"
#include "tests/link/link_fixture.h"

#include "core/records/display_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

namespace zeb::test {
namespace {

TEST(SimMachineArg, ParsesAddressModelMacInputsAndOutputs) {
  sim::MachineConfig m;
  std::string err;
  ASSERT_TRUE(sim::ParseMachineArg("127.0.0.2,model=6,mac=0a:1B:00:00:00:ff,inputs=12,outputs=2,video=127.0.0.20", &m, &err)) << err;
  EXPECT_EQ(m.ip, "127.0.0.2");
  EXPECT_EQ(m.model, 6);
  EXPECT_EQ(m.mac, (std::array<uint8_t, 6>{0x0A, 0x1B, 0, 0, 0, 0xFF}));
  EXPECT_EQ(m.inputs, 12);
  EXPECT_EQ(m.outputs, 2);
  EXPECT_EQ(m.videoIp, "127.0.0.20");

  ASSERT_TRUE(sim::ParseMachineArg("127.0.0.7", &m, &err));
  EXPECT_EQ(m.model, 8);
  EXPECT_EQ(m.mac, (std::array<uint8_t, 6>{0x02, 0x5A, 127, 0, 0, 7}));
}

TEST(SimMachineArg, RefusesWhatItCannotPlay) {
  // In order: no address, an address outside 127.x, an unknown model, a MAC of five bytes, one
  // with digits that are not hex, too many inputs, too many outputs, a video address outside
  // 127.x, an unknown key, and a key without a value.
  for (const char* bad : {"", "10.0.0.2", "127.0.0.2,model=7", "127.0.0.2,mac=02:00:00:00:00",
                          "127.0.0.2,mac=zz:00:00:00:00:00", "127.0.0.2,inputs=41", "127.0.0.2,outputs=9",
                          "127.0.0.2,video=192.168.1.5", "127.0.0.2,colour=red", "127.0.0.2,model="}) {
    sim::MachineConfig m;
    std::string err;
    EXPECT_FALSE(sim::ParseMachineArg(bad, &m, &err)) << bad;
  }
}

TEST(SimInputOption, BecomesTheInputControlLine) {
  struct Case {
    const char* option;
    const char* line;  // null: refused
  } cases[] = {
      {"127.0.0.20,0,3,1920,1080", "input 127.0.0.20 0 3 1920 1080"},
      {"127.0.0.20,2,12,3840,2160,1", "input 127.0.0.20 2 12 3840 2160 1"},
      {"127.0.0.20,7,2,0,0", "input 127.0.0.20 7 2 0 0"},
      {"127.0.0.20,0,3,1920", nullptr},           {"127.0.0.20,0,3,1920,1080,1,9", nullptr},
      {"127.0.0.20,0,x,1920,1080", nullptr},      {"127.0.0.20,-1,3,1920,1080", nullptr},
      {"127.0.0.20 linktable,0,3,1,1", nullptr},  {"127.0.0.20,,3,1920,1080", nullptr},
  };
  for (const Case& c : cases) {
    std::string line, why;
    EXPECT_EQ(sim::InputOptionLine(c.option, &line, &why), c.line != nullptr) << c.option;
    if (c.line) EXPECT_EQ(line, c.line);
    else EXPECT_FALSE(why.empty()) << c.option;
  }
}

// An input made by the control line reports what a machine with that input
// would: its whole picture as the crop (off), the picture's timing as its EDID
// within the input's pixel clock, picture values at the middle, and for a 4K
// board input its quarters as the pre-crop windows; without a signal, those of
// the 1920 x 1080 picture the signal line gives it.
TEST(SimInputRecords, AnInputReportsItsPictureNotZeros) {
  // The totals are the active size plus blanking: 1920 + 280 = 2200 by 1080 + 45 = 1125, and 1280
  // + 280 = 1560 by 720 + 45 = 765. The 4K rows use 3840 + 160 = 4000 by 2160 + 62 = 2222. At 60
  // Hz that would need 533 MHz, too much for the 280 MHz input, while 30 Hz needs about 267 MHz.
  struct Case {
    const char* line;
    int w, h;                               // the crop and the EDID's active size
    int fps, hTotal, vTotal, hSync, vSync;  // the EDID's timing (rate x 100)
    double clockLimit;                      // the input type's pixel clock, Hz
  } cases[] = {
      {"0 3 1920 1080", 1920, 1080, 6000, 2200, 1125, 44, 5, 165e6},
      {"1 5 3840 2160", 3840, 2160, 3000, 4000, 2222, 32, 5, 280e6},
      {"2 12 3840 2160 0", 3840, 2160, 3000, 4000, 2222, 32, 5, 594e6},
      {"3 2 0 0", 1920, 1080, 6000, 2200, 1125, 44, 5, 165e6},
      {"4 3 1280 720", 1280, 720, 6000, 1560, 765, 44, 5, 165e6},
  };
  // One state serves every case. The lines write to different input positions, so the checks after
  // the loop can still read what the third case left in input 2.
  MachineState s;
  uint8_t linkTable[20] = {};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::istringstream in(c.line);
    // The callback drops whatever it is handed, so the checks read the records in s and not a sent
    // report.
    ASSERT_EQ(sim::InputControl("input", in, s, linkTable, [](uint16_t, const std::vector<uint8_t>&) {}), "ok");
    // The line's first character is the input position, which works for positions of one digit.
    const InputRecord& r = s.inputs[size_t(c.line[0] - '0')];
    EXPECT_EQ(r.IPBOARDCAPONOFF, 0);
    EXPECT_EQ(r.IPBOARDCAPHS, 0);
    EXPECT_EQ(r.IPBOARDCAPVS, 0);
    EXPECT_EQ(r.IPBOARDCAPHACT, c.w);
    EXPECT_EQ(r.IPBOARDCAPVACT, c.h);
    EXPECT_EQ(r.IPBOARDCAPHACTORG, c.w);
    EXPECT_EQ(r.IPBOARDCAPVACTORG, c.h);
    EXPECT_EQ(r.IPBOARDBRIGHTNESS, 128);
    EXPECT_EQ(r.IPBOARDCONTRAST, 128);
    EXPECT_EQ(r.IPBOARDSATURATION, 128);
    // The EDID block names the input it belongs to.
    EXPECT_EQ(r.IPBOARDEDIDSLOT, r.IPBOARDSLOT);
    EXPECT_EQ(r.IPBOARDEDIDINDEX, r.IPBOARDINDEX);
    // Both EDID sets have to carry the same timing.
    for (int set = 0; set < 2; ++set) {
      EXPECT_EQ(r.IPBOARD_EDIDHACT[set], c.w);
      EXPECT_EQ(r.IPBOARD_EDIDVACT[set], c.h);
      EXPECT_EQ(r.IPBOARD_EDIDFPS[set], c.fps);
      EXPECT_EQ(r.IPBOARD_EDIDHTOTAL[set], c.hTotal);
      EXPECT_EQ(r.IPBOARD_EDIDVTOTAL[set], c.vTotal);
      EXPECT_EQ(r.IPBOARD_EDIDHSYNC[set], c.hSync);
      EXPECT_EQ(r.IPBOARD_EDIDVSYNC[set], c.vSync);
      EXPECT_EQ(r.IPBOARD_EDIDGAMMA[set], 220);
      // The rate is in hundredths, hence the division by 100. The product starts as a double
      // because 4000 * 2222 * 3000 is about 26.7 billion, more than a 32-bit int holds.
      EXPECT_LE(double(c.hTotal) * c.vTotal * c.fps / 100, c.clockLimit) << "beyond the input's pixel clock";
    }
  }
  // The 4K input: quarters of 1920 x 1080 on its 3840 x 2160, all on (wider than 256).
  const InputRecord& k4 = s.inputs[2];
  // Left and top of the quarters, row by row: window 1 is top right at 1920, 0 and window 2 is
  // bottom left at 0, 1080.
  const int want[4][2] = {{0, 0}, {1920, 0}, {0, 1080}, {1920, 1080}};
  for (int q = 0; q < 4; ++q) {
    const PreCropWindow& w = k4.preCrop[q];
    EXPECT_EQ(w.IPBOARD4KSLOT, 2);
    EXPECT_EQ(w.IPBOARD4KHS, want[q][0]) << q;
    EXPECT_EQ(w.IPBOARD4KVS, want[q][1]) << q;
    EXPECT_EQ(w.IPBOARD4KHACT, 1920);
    EXPECT_EQ(w.IPBOARD4KVACT, 1080);
    EXPECT_EQ(w.IPBOARD4KSTANDHACT, 3840);
    EXPECT_EQ(w.IPBOARD4KSTANDVACT, 2160);
  }
  EXPECT_EQ(s.inputs[0].preCrop[0].IPBOARD4KHACT, 0) << "only a 4K board input has windows";
}

// --media IP:PORT and --device IP:PORT,udp|tcp read the address the same way.
TEST(SimEndpointArgs, AddressPortAndKind) {
  // The port must be a whole number from 1 to 65535. 0 and 65536 are the values just outside that
  // range, and 65536 would turn into 0 if it were narrowed to 16 bits before the check. "80x"
  // shows that trailing characters count, and a host name is not taken for an address.
  struct Case {
    const char* device;
    bool ok;
    uint16_t port;
    bool udp;
  } cases[] = {{"127.0.0.2:18813,udp", true, 18813, true}, {"127.0.0.2:5000,tcp", true, 5000, false},
               {"127.0.0.2:5000", false, 0, false},        {"127.0.0.2:5000,sctp", false, 0, false},
               {"127.0.0.2:0,udp", false, 0, false},       {"127.0.0.2:65536,udp", false, 0, false},
               {"127.0.0.2:80x,udp", false, 0, false},     {"localhost:80,udp", false, 0, false}};
  for (const Case& c : cases) {
    zeb::sim::DeviceConfig d;
    std::string err;
    EXPECT_EQ(zeb::sim::ParseDeviceArg(c.device, &d, &err), c.ok) << c.device;
    if (!c.ok) {
      EXPECT_FALSE(err.empty()) << c.device;
      continue;
    }
    EXPECT_EQ(d.ip, "127.0.0.2");
    EXPECT_EQ(d.port, c.port);
    EXPECT_EQ(d.udp, c.udp);
  }
  zeb::sim::MediaConfig m;
  std::string err;
  EXPECT_TRUE(zeb::sim::ParseMediaArg("127.0.0.5:18812", &m, &err));
  EXPECT_EQ(m.ip, "127.0.0.5");
  EXPECT_EQ(m.port, 18812);
  // A media address takes no kind, so the suffix that a device needs is refused here.
  EXPECT_FALSE(zeb::sim::ParseMediaArg("127.0.0.5:18812,udp", &m, &err));
}

TEST(SimStart, FailsCleanlyWhenAnAddressIsTaken) {
  sim::Config cfg;
  cfg.basePort = 29996;
  sim::MachineConfig m;
  ASSERT_TRUE(sim::ParseMachineArg("127.0.0.30", &m, nullptr));
  cfg.machines = {m, m};  // the same address twice
  sim::Simulator s(cfg);
  std::string err;
  EXPECT_FALSE(s.Start(&err));
  // The message has to name the address, so that a user with several machines can tell which one
  // could not start.
  EXPECT_NE(err.find("127.0.0.30"), std::string::npos) << err;
}

// Commands whose payload layouts the machine decodes, with bytes written
// from the layouts; the machine reports the record it stored.
class SimMachineCommands : public LinkFixture {
 protected:
  SimMachineCommands() : LinkFixture({{"127.0.0.2", 8, ""}}) {}
  // A payload of 0x55 bytes, on which a test sets the bytes it knows. A decoder that reads a wrong
  // offset then yields 0x55 instead of a zero that could pass for a real value.
  std::array<uint8_t, 32> Filler() {
    std::array<uint8_t, 32> p;
    p.fill(0x55);
    return p;
  }
};

TEST_F(SimMachineCommands, LayerLayout) {
  auto p = Filler();
  // Values are little-endian. The four VS positions and sizes take three bytes and are signed: F6
  // FF FF must be sign-extended to -10, as read unsigned it would be 16777206. These are payload
  // bytes 0 to 28; byte 29 keeps its filler.
  const uint8_t bytes[] = {
      2, 1,                    // slot, index
      0x10, 0, 0x20, 0, 0x80, 0x07, 0x38, 0x04, 0x80, 0x07, 0x38, 0x04,  // zoom window and source size
      0xF6, 0xFF, 0xFF,        // VSHS = -10
      0x64, 0, 0,              // VSVS = 100
      0x00, 0x0F, 0,           // VSHACT = 3840
      0x70, 0x08, 0,           // VSVACT = 2160
      0x11,                    // open, zoom on
      9,                       // VSKEY
      2,                       // VSAREA
  };
  std::memcpy(p.data(), bytes, sizeof bytes);
  p[30] = 4;    // layer index
  p[31] = 200;  // alpha
  ASSERT_EQ(LinkSendCommand(6, p.data(), "127.0.0.2"), 0);  // CMD_MAIN_LAYER_0
  ASSERT_TRUE(PumpUntil([&] { return !Events(EVT_MAIN_LAYER_0).empty(); }));
  const Captured e = Events(EVT_MAIN_LAYER_0)[0];
  // Payload byte 30 comes back as the event's index.
  EXPECT_EQ(e.index, 4);
  LayerRecord r;
  // The size is asserted before the copy, because memcpy would read past the end of a shorter
  // report.
  ASSERT_EQ(e.data.size(), sizeof r);
  std::memcpy(&r, e.data.data(), sizeof r);
  EXPECT_EQ(r.VSBOARDSLOT, 2);
  EXPECT_EQ(r.VSBOARDINDEX, 1);
  EXPECT_EQ(r.VSZOOMHS, 0x10);
  EXPECT_EQ(r.VSZOOMVS, 0x20);
  EXPECT_EQ(r.VSZOOMHORG, 1920);
  EXPECT_EQ(r.VSHS, -10);
  EXPECT_EQ(r.VSVS, 100);
  EXPECT_EQ(r.VSHACT, 3840);
  EXPECT_EQ(r.VSVACT, 2160);
  EXPECT_EQ(r.VSONOFF, 1);
  EXPECT_EQ(r.VSZOOMONOFF, 1);
  EXPECT_EQ(r.VSKEY, 9);
  EXPECT_EQ(r.VSAREA, 2);
  EXPECT_EQ(r.VSALPHA, 200);
}

// Both forms agree up to byte 24. The main form then has brightness and contrast in bytes 25 and
// 26, which moves the output size to bytes 27 to 30; the AUX form has the size right away in bytes
// 25 to 28.
TEST_F(SimMachineCommands, OutputLayoutMainAndAuxForms) {
  struct Case {
    uint16_t code, event;
    bool aux;
  } cases[] = {{8, EVT_MAIN_OUTPUT_0, false}, {42, EVT_AUX_OUTPUT_1, true}};
  for (const auto& c : cases) {
    auto p = Filler();
    p[0] = 1, p[1] = 0, p[2] = 1;
    p[4] = 0x80, p[5] = 0x07, p[6] = 0x38, p[7] = 0x04;  // panel 1920 x 1080
    // Output positions take four bytes. 0x00011170 is 70000, chosen beyond 16 bits: cut to two
    // bytes it would come back as 4464.
    p[16] = 0x70, p[17] = 0x11, p[18] = 0x01, p[19] = 0x00;  // OUTPUTHS = 70000
    p[20] = 0xFF, p[21] = 0xFF, p[22] = 0xFF, p[23] = 0xFF;  // OUTPUTVS = -1
    p[24] = 1;  // output index
    if (c.aux) {
      p[25] = 0x00, p[26] = 0x05, p[27] = 0xD0, p[28] = 0x02;  // 1280 x 720
    } else {
      p[25] = 60, p[26] = 70;
      p[27] = 0x00, p[28] = 0x05, p[29] = 0xD0, p[30] = 0x02;
    }
    ASSERT_EQ(LinkSendCommand(c.code, p.data(), "127.0.0.2"), 0);
    // The two cases wait for different events, so the first one's report cannot end the second
    // one's wait.
    ASSERT_TRUE(PumpUntil([&] { return !Events(c.event).empty(); })) << c.code;
    OutputRecord r;
    const auto data = Events(c.event)[0].data;
    ASSERT_EQ(data.size(), sizeof r);
    std::memcpy(&r, data.data(), sizeof r);
    EXPECT_EQ(r.OPBOARDSLOT, 1);
    EXPECT_EQ(r.OUTPUTONOFF, 1);
    EXPECT_EQ(r.OPPANELHACT, 1920);
    EXPECT_EQ(r.OUTPUTHS, 70000);
    EXPECT_EQ(r.OUTPUTVS, -1);
    EXPECT_EQ(r.OUTPUTHACT, 1280);
    EXPECT_EQ(r.OUTPUTVACT, 720);
    if (!c.aux) {
      EXPECT_EQ(r.OPBRIGHTNESS, 60);
      EXPECT_EQ(r.OPCONTRAST, 70);
    }
  }
}

TEST_F(SimMachineCommands, ReportedRecordsFollowTheLayouts) {
  // A record need not keep the payload's order. For the colour keys, bytes 0 to 6 come first, then
  // byte 13 (value 14), then bytes 7 to 12, and byte 30 (value 5) closes the record.
  struct Case {
    const char* name;
    uint16_t code, event;
    std::vector<std::pair<int, uint8_t>> bytes;  // payload bytes set, the rest filler
    // The AUX loop's nine bytes are transposed: the payload groups 1 2 3, 4 5 6, 7 8 9 are
    // reported as 1 4 7, 2 5 8, 3 6 9. Panel toggle B shows as a 1 in status byte 9, with no
    // filler leaking into the rest.
    std::vector<uint8_t> expected;
  } cases[] = {
      {"colour keys", 33, EVT_MAIN_LAYER_KEY_1,
       {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 9}, {9, 10}, {10, 11}, {11, 12}, {12, 13},
        {13, 14}, {30, 5}},
       {1, 2, 3, 4, 5, 6, 7, 14, 8, 9, 10, 11, 12, 13, 5}},
      {"AUX loop", 20, EVT_AUX_LOOP,
       {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 9}},
       {1, 4, 7, 2, 5, 8, 3, 6, 9}},
      {"panel toggle B", 40, EVT_STATUS, {{0, 1}},
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    // The wait ends on the first matching event and the check reads entry 0, so reports from the
    // case before must be gone.
    ClearEvents();
    auto p = Filler();
    for (auto [i, v] : c.bytes) p[size_t(i)] = v;
    ASSERT_EQ(LinkSendCommand(c.code, p.data(), "127.0.0.2"), 0);
    ASSERT_TRUE(PumpUntil([&] { return !Events(c.event).empty(); })) << c.name;
    EXPECT_EQ(Events(c.event)[0].data, c.expected) << c.name;
  }
}

// A crop reset while an input has no signal leaves it 0 x 0; the signal that
// comes then is reported with its whole picture as the crop and its own EDID block.
TEST_F(SimMachineCommands, ASignalOnAnEmptyCropReportsTheWholePicture) {
  const int input = 10;  // beyond the inputs the machine plays with a signal
  // The command addresses an input by slot and port, so the input number is translated first. The
  // 8 is the same as in the fixture's machine.
  const sim::SlotPort at = sim::InputPlace(8, input);
  ASSERT_TRUE(at.Placed());
  // Gives the newest input report. With no report, or one of another size, the record stays all
  // zero.
  auto reported = [&] {
    InputRecord r{};
    const auto events = Events(EVT_INPUT_CHANGED);
    if (!events.empty() && events.back().data.size() == sizeof r) std::memcpy(&r, events.back().data.data(), sizeof r);
    return r;
  };
  auto p = Filler();
  p[0] = at.slot, p[1] = at.port, p[2] = 1;  // crop reset
  ASSERT_EQ(LinkSendCommand(25, p.data(), "127.0.0.2"), 0);
  ASSERT_TRUE(PumpUntil([&] { return !Events(EVT_INPUT_CHANGED).empty(); }));
  ASSERT_EQ(reported().IPBOARDCAPHACT, 0) << "no signal: the reset crop is empty";
  // Without this the next wait would end at once on the crop reset's report, and the checks would
  // read the record from before the signal.
  ClearEvents();
  ASSERT_TRUE(sim_.Control("signal 127.0.0.2 " + std::to_string(input) + " 1"));
  ASSERT_TRUE(PumpUntil([&] { return !Events(EVT_INPUT_CHANGED).empty(); }));
  const InputRecord r = reported();
  EXPECT_EQ(r.IPBOARDCAPHACTSTD, 1920);
  EXPECT_EQ(r.IPBOARDCAPVACTSTD, 1080);
  EXPECT_EQ((std::vector<int>{r.IPBOARDCAPHS, r.IPBOARDCAPVS, r.IPBOARDCAPHACT, r.IPBOARDCAPVACT}),
            (std::vector<int>{0, 0, 1920, 1080}));
  EXPECT_EQ(r.IPBOARDCAPHACTORG, 1920);
  EXPECT_EQ(r.IPBOARDCAPVACTORG, 1080);
  EXPECT_EQ(r.IPBOARDEDIDSLOT, at.slot);
  EXPECT_EQ(r.IPBOARDEDIDINDEX, at.port);
}

// The cases run on one machine and build on each other, so their order matters. From blocks 0, 0
// the main flag gives 1, 0, the AUX flag then gives 1, 1, and both flags together swap back to 0,
// 0.
TEST_F(SimMachineCommands, TakeSwapsOnlyTheFlaggedProgramBlocks) {
  struct Case {
    uint8_t mainFlag, auxFlag, expectMain, expectAux;
  } cases[] = {{1, 0, 1, 0}, {0, 1, 1, 1}, {1, 1, 0, 0}};
  for (const auto& c : cases) {
    ClearEvents();
    auto p = Filler();
    p[0] = 1, p[1] = 0, p[2] = c.mainFlag, p[3] = c.auxFlag;
    ASSERT_EQ(LinkSendCommand(10, p.data(), "127.0.0.2"), 0);
    ASSERT_TRUE(PumpUntil([&] { return !Events(EVT_STATUS).empty(); }));
    const auto st = Events(EVT_STATUS)[0].data;
    // Status byte 0 holds the main program block and byte 8 the AUX one.
    EXPECT_EQ(st[0], c.expectMain);
    EXPECT_EQ(st[8], c.expectAux);
  }
}

}  // namespace
}  // namespace zeb::test

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zeb::test {
namespace {

// zeb-sim with a control socket: one reply line per control line.
TEST(SimProgram, ControlSocketAnswersEachLine) {
  // The process id keeps test processes that run at the same time on separate sockets.
  const std::string path = "/tmp/zeb-sim-ctl-" + std::to_string(getpid());
  std::string exe = std::string(ZEB_BIN_DIR) + "/zeb-sim";
  // Other test processes may hold a port base: a simulator that cannot bind
  // ends at once, and the next base is tried.
  pid_t pid = 0;
  int fd = -1;
  for (int attempt = 0; attempt < 20 && fd < 0; ++attempt) {
    // Bases lie four apart, from 20000 to 31996. With process id 1000 the first try is 20000 +
    // 1000 * 4 = 24000; the second takes 8919 % 3000 = 2919 and gives 31676, far from the first.
    const std::string port = std::to_string(20000 + ((getpid() + attempt * 7919) % 3000) * 4);
    std::vector<std::string> args = {exe, "--machine", "127.0.0.40", "--port", port, "--control", path};
    // The pointers lead into the strings of args, so args must stay unchanged until the spawn. The
    // list has to end with a null pointer.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ASSERT_EQ(posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (fd < 0 && std::chrono::steady_clock::now() < until) {
      // A child that has ended is reaped here. Setting pid to 0 keeps the clean-up below from
      // signalling a process id that the system may have given to another process.
      if (waitpid(pid, nullptr, WNOHANG) == pid) {
        pid = 0;
        break;
      }
      fd = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un a{};
      a.sun_family = AF_UNIX;
      // strcpy checks no length, so the path must stay shorter than sun_path, 108 bytes on Linux.
      // It is 17 characters plus the process id.
      std::strcpy(a.sun_path, path.c_str());
      if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        // The simulator may not listen yet. A fresh socket is made for the next try, and fd goes
        // back to -1 because both loops run on while it is negative.
        close(fd);
        fd = -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
    // The simulator still runs but took no connection in 30 seconds. It is killed and reaped
    // before another one is started on the same socket path.
    if (fd < 0 && pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  ASSERT_GE(fd, 0);
  // Sends one line and reads the reply byte by byte, so nothing after its newline is swallowed.
  // After 30 seconds of silence or a closed socket it returns what it has, and the comparison
  // fails instead of hanging.
  auto ask = [&](const std::string& line) {
    std::string l = line + "\n", reply;
    EXPECT_EQ(write(fd, l.data(), l.size()), ssize_t(l.size()));
    char c;
    while (reply.find('\n') == std::string::npos) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 30000) <= 0 || read(fd, &c, 1) != 1) break;
      reply.push_back(c);
    }
    return reply;
  };
  EXPECT_EQ(ask("tbar 100 1"), "ok\n");
  EXPECT_EQ(ask("offline 127.0.0.40"), "ok\n");
  // An error is a reply like any other: the connection stays open and the next line is answered
  // too.
  EXPECT_EQ(ask("jump"), "error: unknown command jump\n");
  EXPECT_EQ(ask("delay 127.0.0.41 10"), "error: no machine 127.0.0.41\n");
  close(fd);
  kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // WIFEXITED is false for a process that the signal itself killed, so the simulator has to catch
  // SIGTERM and leave with status 0.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace zeb::test
