// The PROJECT page's "Send Data To Destination" against a simulated machine:
// the four block clears, then the sections in their order with the pause in
// between, each with its spans and the bytes of the state at their offsets.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "projects/project_dlg.h"
#include "tests/e2e_app/hub_e2e_support.h"

namespace zeb::test::hub {
namespace {

// Puts a byte at an offset of the machine state as the record layout gives it.
void Poke(MachineState& s, std::size_t offset, std::uint8_t value) { reinterpret_cast<std::uint8_t*>(&s)[offset] = value; }

TEST(HubE2E, ProjectSendReachesTheMachineInOrderWithItsBytes) {
  SimRunner sim({SimMachine{"127.0.0.10", 8, "02:00:00:00:00:0a", 12, 4}});
  ASSERT_TRUE(sim.Start());
  MainWindowRun run(sim);
  ASSERT_TRUE(run.StartAndInquire(1));
  CSystemContext& c = GetSystemContext();
  MachineState* st = c.GetCurrentState();
  ASSERT_NE(st, nullptr);
  Poke(*st, 3220, 0x3C);   // first byte of the Main output timings
  Poke(*st, 13348, 0x4D);  // first byte of the AUX output timings
  Poke(*st, 10132, 0x21);  // AUX block 0: brightness, low byte
  Poke(*st, 399 + 52 * 2, 0xA7);  // Main block 0, layer 2, colour-key byte 35
  Poke(*st, 4, 0x23);      // Main block 0: brightness 0x0123
  Poke(*st, 5, 0x01);
  Poke(*st, 11740 + 2, 0x56);  // AUX block 1: contrast 0x0456
  Poke(*st, 11740 + 3, 0x04);
  Poke(*st, 2007 + 52 * 15, 0xB8);  // Main block 1, layer 15, colour-key byte 35
  Poke(*st, 1612 + 4, 0x01);        // Main block 1: edge blending on
  c.SetPanelReady(true);

  ZEB_ProjectDlg& page = run.Main().ProjectPage();
  page.SetSendPauseMs(300);
  const int before = static_cast<int>(sim.LogLines().size());
  page.OnCommand(IDC_PRJ_SEND);
  EXPECT_TRUE(run.Main().BusyWindow().isVisible());
  EXPECT_EQ(run.Main().BusyWindow().MessageText(), QStringLiteral("Sending Machine Data!"));
  ASSERT_TRUE(Pump([&] { return FirstLine(sim.LogLines(), " 127.0.0.10 SEC 2 ", before) >= 0; }, 10000));
  ASSERT_TRUE(Pump([&] { return !run.Main().BusyWindow().isVisible(); }, 5000));
  Settle(200);

  const auto lines = sim.LogLines();
  const std::vector<std::string> order = {
      "127.0.0.10 CMD 12", "127.0.0.10 CMD 13", "127.0.0.10 CMD 18", "127.0.0.10 CMD 19",
      "127.0.0.10 SEC 15", "127.0.0.10 SEC 4",  "127.0.0.10 SEC 1",  "127.0.0.10 SEC 0",
      "127.0.0.10 SEC 6",  "127.0.0.10 SEC 3",  "127.0.0.10 SEC 2"};
  EXPECT_EQ(MachineTraffic(lines, "127.0.0.10", before), order) << [&] {
    std::string a;
    for (std::size_t i = static_cast<std::size_t>(before); i < lines.size(); ++i) a += lines[i].substr(0, 40) + "\n";
    return a;
  }();
  for (int code : {12, 13, 18, 19})
    EXPECT_EQ(Payloads(lines, " 127.0.0.10 CMD " + std::to_string(code) + " ", before).at(0), Filler(32)) << code;

  auto section = [&](int code) { return Payloads(lines, " 127.0.0.10 SEC " + std::to_string(code) + " ", before).at(0); };
  // Each expected span header (offset, length, little-endian) at its byte
  // position in the payload, and the state bytes put in above where they land.
  struct Span {
    int code;
    std::size_t headerAt;
    const char* header;
    std::size_t dataAt;
    const char* data;
  };
  const Span spans[] = {
      {15, 0, "940C2801", 4, "3C"},             // (3220, 296)
      {15, 300, "2434B900", 304, "4D"},         // (13348, 185)
      {4, 0, "94274806", 4, "21"},              // (10132, 1608)
      {1, 0, "8F010F00", 4, ""},                // (399, 15): layer 0
      {1, 2 * 19, "F7010F00", 2 * 19 + 4, "A7"},  // (503, 15): layer 2
      {0, 0, "04004806", 4, "2301"},            // (4, 1608)
      {6, 0, "DC2D4806", 6, "5604"},            // (11740, 1608)
      {3, 0, "D7070F00", 4, ""},                // (2007, 15): layer 0
      {3, 15 * 19, "E30A0F00", 15 * 19 + 4, "B8"},  // (2787, 15): layer 15
      {2, 0, "4C064806", 8, "01"},              // (1612, 1608)
  };
  for (const Span& s : spans) {
    const std::string p = section(s.code);
    const std::string data = s.data;
    ASSERT_GE(p.size(), 2 * s.dataAt + data.size()) << s.code;
    EXPECT_EQ(p.substr(2 * s.headerAt, 8), s.header) << "section " << s.code << " span at " << s.headerAt;
    EXPECT_EQ(p.substr(2 * s.dataAt, data.size()), data) << "section " << s.code << " byte " << s.dataAt;
  }
  // Whole lengths: headers plus span bytes.
  const std::pair<int, std::size_t> sizes[] = {{15, 4 + 296 + 4 + 185}, {4, 4 + 1608}, {1, 16 * 19},
                                               {0, 4 + 1608}, {6, 4 + 1608}, {3, 16 * 19}, {2, 4 + 1608}};
  for (const auto& [code, bytes] : sizes) EXPECT_EQ(section(code).size(), 2 * bytes) << code;
}

}  // namespace
}  // namespace zeb::test::hub
