// The main window as the device-event hub against simulated machines: the
// inquiry of a machine that stays silent, the watchdog while heartbeats stop
// and resume, the close that saves the project and sends nothing, and a preset
// load across a group of two machines.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "core/device/command_codes.h"
#include "core/files/ini.h"
#include "core/seams.h"
#include "core/text/ui_texts.h"
#include "tests/e2e_app/hub_e2e_support.h"

namespace zeb::test::hub {
namespace {

// The inquiry goes out, but the machine never answers (the simulator drops
// everything it would send): the busy window shows "Inquire Machine
// Information" until the time-out (shortened through the seams), which is
// reported once and not again every period.
TEST(HubE2E, InquiryOfASilentMachineTimesOutOnce) {
  SimRunner sim({SimMachine{"127.0.0.5", 8, "02:00:00:00:00:05", 12, 4}});
  ASSERT_TRUE(sim.Start());
  MainWindowRun run(sim);
  ASSERT_TRUE(run.StartAndInquire(1));
  CZEB_T1Dlg& main = run.Main();
  ASSERT_EQ(run.Messages(), std::vector<QString>{});
  // Shortened from here on: the next arming of the time-out takes it.
  Seams seams = CurrentSeams();
  seams.inquiryTimeoutMs = 1500;
  ScopedSeams scoped(seams);

  ASSERT_TRUE(sim.Control("drop 127.0.0.5 1000000"));
  const int before = static_cast<int>(sim.LogLines().size());
  zeb::SendMessage(&main, UM_BUSY, 1, reinterpret_cast<zeb::LPARAM>(&g_uiTexts[66]));
  zeb::SendMessage(&main, UM_SELECT_MACHINE, static_cast<zeb::WPARAM>(-1), 0);
  EXPECT_TRUE(main.BusyWindow().isVisible());
  EXPECT_EQ(main.BusyWindow().MessageText(), QStringLiteral("Inquire Machine Information"));

  ASSERT_TRUE(Pump([&] { return !run.Messages().empty(); }, 15000));
  Settle(3 * 1500);  // two more periods: a repeating time-out would show again
  ASSERT_EQ(run.Messages(), std::vector<QString>{QStringLiteral("Inquire Machine Data Timeout")});
  EXPECT_FALSE(main.BusyWindow().isVisible());
  EXPECT_EQ(GetSystemContext().inquiryRunning, 0);
  // The machine did get the inquiry: connect, selection changed, query, in that order.
  const auto traffic = MachineTraffic(sim.LogLines(), "127.0.0.5", before);
  const std::vector<std::string> inquiry = {"127.0.0.5 CMD 5", "127.0.0.5 CMD 52", "127.0.0.5 CMD 94"};
  ASSERT_GE(traffic.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(traffic.begin(), traffic.begin() + 3), inquiry);
}

// A query answer from the current machine leaves the machine list as it was.
// Heartbeats stop: the machine goes offline within two shortened watchdog
// periods, while the link runs on; its lamp and online flag change once.
// Heartbeats resume: online again at once.
TEST(HubE2E, WatchdogTakesASilentMachineOfflineAndBack) {
  SimRunner sim({SimMachine{"127.0.0.6", 8, "02:00:00:00:00:06", 12, 4}});
  ASSERT_TRUE(sim.Start(100));
  Seams seams = CurrentSeams();
  seams.watchdogPeriodMs = 400;
  ScopedSeams scoped(seams);
  MainWindowRun run(sim);
  ASSERT_TRUE(run.StartAndInquire(1));
  CZEB_T1Dlg& main = run.Main();
  CSystemContext& c = GetSystemContext();
  ASSERT_TRUE(Pump([&] { return c.machines[0].online == 1 && main.StatusStrip().MachineLamp(); }, 5000));

  // The query answer: the machine's MAC, then no video board address. It
  // restarts the inquiry; the list keeps its one record as it was.
  const int number = c.machines[0].number;
  const std::string ip = c.machines[0].ipText;
  std::array<std::uint8_t, 6> mac;
  std::memcpy(mac.data(), c.machines[0].mac, 6);
  const int before = static_cast<int>(sim.LogLines().size());
  ASSERT_TRUE(sim.Control("send 127.0.0.6 1 020000000006" + std::string(32, '0')));
  ASSERT_TRUE(Pump([&] { return FirstLine(sim.LogLines(), " 127.0.0.6 CMD 94 ", before) >= 0 && !c.inquiryRunning; }))
      << "the answer restarts the inquiry";
  ASSERT_EQ(c.machines.size(), 1u);
  EXPECT_EQ(c.machines[0].number, number);
  EXPECT_EQ(std::memcmp(c.machines[0].mac, mac.data(), 6), 0);
  EXPECT_EQ(c.machines[0].ipText, ip);
  EXPECT_EQ(c.machines[0].current, 1);
  EXPECT_EQ(c.machines[0].online, 1);

  // Every change of the lamp and the flag, as the event loop sees them.
  std::vector<std::pair<bool, int>> seen{{true, 1}};
  auto watch = [&] {
    const std::pair<bool, int> now{main.StatusStrip().MachineLamp(), c.machines[0].online};
    if (now != seen.back()) seen.push_back(now);
  };

  ASSERT_TRUE(sim.Control("heartbeat all off"));
  ASSERT_TRUE(Pump([&] { watch(); return c.machines[0].online == 0; }, 10000));
  Pump([&] { watch(); return false; }, 1500);
  EXPECT_TRUE(main.LinkRunning());
  EXPECT_EQ(c.connected, 0);
  EXPECT_EQ(seen, (std::vector<std::pair<bool, int>>{{true, 1}, {false, 0}}));

  ASSERT_TRUE(sim.Control("heartbeat all on"));
  ASSERT_TRUE(Pump([&] { watch(); return c.machines[0].online == 1 && main.StatusStrip().MachineLamp(); }, 5000));
  Pump([&] { watch(); return false; }, 500);
  EXPECT_EQ(c.connected, 1);
  EXPECT_EQ(seen, (std::vector<std::pair<bool, int>>{{true, 1}, {false, 0}, {true, 1}}));
}

// The close writes the connected machine's state as the project file: the
// lines that carry what the machine reported (boards, inputs), in CR LF
// lines without a byte-order mark, the whole file; and the machine gets
// nothing from the close.
TEST(HubE2E, CloseWritesTheProjectAndSendsNothing) {
  SimRunner sim({SimMachine{"127.0.0.7", 8, "02:00:00:00:00:07", 12, 4}});
  ASSERT_TRUE(sim.Start());
  MainWindowRun run(sim);
  ASSERT_TRUE(run.StartAndInquire(1));
  const QString project = run.Folder() + "Project/E2E/E2E.Prj";
  ASSERT_TRUE(QDir().mkpath(run.Folder() + "Project/E2E"));
  IniWrite(run.Folder() + "Info.ini", QStringLiteral("Project"), QStringLiteral("FilePath"), project);
  const int before = static_cast<int>(sim.LogLines().size());

  run.Main().OnClose();
  EXPECT_FALSE(run.Main().LinkRunning());
  Settle(500);
  EXPECT_EQ(MachineTraffic(sim.LogLines(), "127.0.0.7", before), std::vector<std::string>{});

  QFile f(project);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray text = f.readAll();
  // Board 0 is an output board in slot 0 (port 0, present, id 0, FPGA 0x0102);
  // board 4 is empty (slot and port 255, id 4); board 10 the IP video board (output slot 5).
  const QByteArray board0 =
      "OPBOARDSLOT0=0\r\nOPBOARDINDEX0=0\r\nOPBOARDTYPE0=0\r\nOPBOARDACKED0=1\r\nOPBOARDID0=0\r\nOPBOARDFPGAVER0=258\r\n";
  const QByteArray board4 =
      "OPBOARDSLOT4=255\r\nOPBOARDINDEX4=255\r\nOPBOARDTYPE4=0\r\nOPBOARDACKED4=0\r\nOPBOARDID4=4\r\nOPBOARDFPGAVER4=258\r\n";
  const QByteArray board10 = "OPBOARDSLOT10=5\r\nOPBOARDINDEX10=0\r\nOPBOARDTYPE10=10\r\nOPBOARDACKED10=1\r\n";
  // Input 0: slot 7 (the first input slot of model 8 after the LINK slot), port 0, HDMI (3),
  // brightness, contrast and saturation 128.
  const QByteArray input0 =
      "IPBOARDSLOT0=7\r\nIPBOARDINDEX0=0\r\nIPBOARDTYPE0=3\r\nIPBOARDBRIGHTNESS0=128\r\nIPBOARDCONTRAST0=128\r\n"
      "IPBOARDSATURATION0=128\r\n";
  EXPECT_TRUE(text.startsWith("[SWDISPCHOICE]\r\nSWDISPCHOICE=")) << text.left(40).toStdString();
  EXPECT_TRUE(text.contains(board0));
  EXPECT_TRUE(text.contains(board4));
  EXPECT_TRUE(text.contains(board10));
  EXPECT_TRUE(text.contains(input0));
  // Nothing flagged or named: the closing sections stand with no key.
  EXPECT_TRUE(text.contains("[PRESETMAINLOAD]\r\n[PRESETAUXLOAD]\r\n[IPBOARDREMARKENAME]\r\n[GROUP0]\r\n"));
  EXPECT_EQ(text.count("\r\n"), 3665);
  EXPECT_EQ(text.count('\n'), 3665) << "every line ends CR LF";
  EXPECT_TRUE(text.endsWith("\r\n"));
}

// Preset 2 of group 0 (the two machines) with only the second machine's
// outputs changed: each machine gets its own sections and only what differs,
// the first its layers, the second its whole edited block.
TEST(HubE2E, GroupPresetLoadReachesEachMachineWithWhatDiffers) {
  SimRunner sim({SimMachine{"127.0.0.8", 8, "02:00:00:00:00:08", 12, 4},
                 SimMachine{"127.0.0.9", 8, "02:00:00:00:00:09", 12, 4}});
  ASSERT_TRUE(sim.Start(200));
  MainWindowRun run(sim);
  ASSERT_TRUE(run.StartAndInquire(2));
  CSystemContext& c = GetSystemContext();
  ASSERT_TRUE(Pump([&] { return c.machines[0].online == 1 && c.machines[1].online == 1; }, 10000));
  c.groupMode = 1;
  c.currentGroup = 0;
  c.groupMembers[0][0] = 8;
  c.groupMembers[0][1] = 9;
  c.SetPanelReady(true);

  // Span headers (offset, length, little-endian) of the edited block's sections.
  struct Edited {
    const char* layers;  // SEC_MAIN_LAYERS_n: (364 + 1608n, 832)
    const char* block;   // SEC_MAIN_BLOCK_n: (4 + 1608n, 1608)
    int layersCode, blockCode;
  };
  const Edited kEdited[2] = {{"6C014003", "04004806", 16, 0}, {"B4074003", "4C064806", 17, 2}};
  auto edited = [&](const char* ip) -> const Edited& {
    for (const MachineRecord& m : c.machines)
      if (std::string(m.ipText) == ip) return kEdited[m.state.mainProgramBlock == 0 ? 1 : 0];
    return kEdited[0];
  };

  ASSERT_TRUE(c.StoreGroupPresetSnapshots(2, 0));
  MachineState* second = c.GetPresetStateByLastOctet(2, 9);
  ASSERT_NE(second, nullptr);
  const int block9 = &edited("127.0.0.9") == &kEdited[0] ? 0 : 1;
  const std::uint16_t height = static_cast<std::uint16_t>(second->mainBlocks[block9].outputs[1].OUTPUTVACT + 4);
  second->mainBlocks[block9].outputs[1].OUTPUTVACT = height;
  run.Main().PresetsPage().MarkStored(2, 1, 0);
  const Edited& e8 = edited("127.0.0.8");
  const Edited& e9 = edited("127.0.0.9");
  const int before = static_cast<int>(sim.LogLines().size());
  run.Main().OnProjectCommand(PRJOP_LOAD_PRESET, 2);

  const std::string key8 = " 127.0.0.8 SEC " + std::to_string(e8.layersCode) + " ";
  const std::string key9 = " 127.0.0.9 SEC " + std::to_string(e9.blockCode) + " ";
  ASSERT_TRUE(Pump([&] {
    const auto l = sim.LogLines();
    return FirstLine(l, key8, before) >= 0 && FirstLine(l, key9, before) >= 0;
  }, 10000)) << [&] {
    std::string a = "online members " + std::to_string(c.groupOnline[0]) + " " + std::to_string(c.groupOnline[1]) +
                    ", snapshots " + std::to_string(c.GetPresetStateByLastOctet(2, 8) != nullptr) +
                    std::to_string(c.GetPresetStateByLastOctet(2, 9) != nullptr) + ", group mode " +
                    std::to_string(c.groupMode) + ", panel ready " + std::to_string(c.panelReady) + ", inquiry " + std::to_string(c.inquiryRunning) +
                    ", program blocks " + std::to_string(c.machines[0].state.mainProgramBlock) + " " +
                    std::to_string(c.machines[1].state.mainProgramBlock) + "\n";
    for (const auto& t : MachineTraffic(sim.LogLines(), "127.0.0.8", before)) a += t + "\n";
    for (const auto& t : MachineTraffic(sim.LogLines(), "127.0.0.9", before)) a += t + "\n";
    return a;
  }();
  Settle(300);
  const auto lines = sim.LogLines();
  std::vector<std::string> sections;
  for (const std::string& t : MachineTraffic(lines, "127.0.0.8", before))
    if (t.find(" SEC ") != std::string::npos) sections.push_back(t);
  for (const std::string& t : MachineTraffic(lines, "127.0.0.9", before))
    if (t.find(" SEC ") != std::string::npos) sections.push_back(t);
  EXPECT_EQ(sections, (std::vector<std::string>{"127.0.0.8 SEC " + std::to_string(e8.layersCode),
                                                 "127.0.0.9 SEC " + std::to_string(e9.blockCode)}));
  const std::string layers = Payloads(lines, key8, before).at(0);
  EXPECT_EQ(layers.substr(0, 8), e8.layers);
  EXPECT_EQ(layers.size(), 2u * (4 + 832));
  const std::string block = Payloads(lines, key9, before).at(0);
  EXPECT_EQ(block.substr(0, 8), e9.block);
  EXPECT_EQ(block.size(), 2u * (4 + 1608));
  // OUTPUTVACT of output 1: block byte 8 + 44 + 14, after the 4-byte span header.
  char want[5];
  std::snprintf(want, sizeof want, "%02X%02X", height & 0xFF, height >> 8);
  EXPECT_EQ(block.substr(2 * (4 + 66), 4), want);
}

}  // namespace
}  // namespace zeb::test::hub
