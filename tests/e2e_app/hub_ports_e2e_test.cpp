// The main window against the simulator: when the control keyboard reports its
// port, the keyboard mode goes out, then the key lamps after a short pause, then
// the current machine is inquired again after the long one; and the USB
// keyboard coming and going.
#include <gtest/gtest.h>

#include <memory>

#include "tests/e2e_app/hub_e2e_support.h"

namespace zeb::test::hub {
namespace {

// One machine found and inquired, its keyboard and preview played by the simulator.
class HubPortsE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim.Start());
    run = std::make_unique<MainWindowRun>(sim);
    ASSERT_TRUE(run->StartAndInquire(1));
  }
  SimRunner sim{{SimMachine{"127.0.0.4", 8, "02:00:00:00:00:04", 12, 4}}};
  std::unique_ptr<MainWindowRun> run;
};

TEST_F(HubPortsE2E, KeyboardPortSendsModeLampsThenReinquires) {
  const int before = static_cast<int>(sim.LogLines().size());

  ASSERT_TRUE(sim.Control("port 2 1"));
  // The second connect of the machine is the re-inquiry, 2 s after the port report.
  // Waits for the re-inquiry's last command, so the lines below are all logged.
  ASSERT_TRUE(Pump([&] { return FirstLine(sim.LogLines(), " 127.0.0.4 CMD 94 ", before) >= 0; }, 15000));
  const auto lines = sim.LogLines();
  const int mode = FirstLine(lines, " CMD 55 ", before);
  const int lamps = FirstLine(lines, " 127.0.0.1 PANEL ", before);
  const int connect = FirstLine(lines, " 127.0.0.4 CMD 5 ", before);
  ASSERT_GE(mode, 0) << [&] {
    std::string a;
    for (std::size_t i = static_cast<std::size_t>(before); i < lines.size(); ++i) a += lines[i] + "\n";
    return a;
  }();
  EXPECT_EQ(Payloads(lines, " CMD 55 ", before).at(0).substr(0, 2), "01");
  ASSERT_GE(lamps, 0);
  EXPECT_LT(mode, lamps);
  EXPECT_LT(lamps, connect);
  EXPECT_GE(FirstLine(lines, " 127.0.0.4 CMD 52 ", connect), 0);
  EXPECT_GE(FirstLine(lines, " 127.0.0.4 CMD 94 ", connect), 0);

  run->Main().OnClose();
  EXPECT_FALSE(run->Main().LinkRunning());
}

// The keyboard's port report re-inquires a machine whose preview already streams:
// the machine reports the preview on again, which changes nothing, so the end of
// that inquiry has to close the busy window itself.
TEST_F(HubPortsE2E, ReinquiryWhileThePreviewStreamsEndsWithTheWindowFree) {
  CSystemContext& c = GetSystemContext();
  CZEB_T1Dlg& main = run->Main();
  ASSERT_TRUE(Pump([&] { return c.previewOn == 1 && !main.BusyWindow().isVisible() && main.isEnabled(); }, 30000))
      << "the preview never started after the first inquiry";
  const int before = static_cast<int>(sim.LogLines().size());

  ASSERT_TRUE(sim.Control("port 2 1"));
  ASSERT_TRUE(Pump([&] { return FirstLine(sim.LogLines(), " 127.0.0.4 CMD 94 ", before) >= 0; }, 15000));
  ASSERT_TRUE(Pump([&] { return !c.inquiryRunning && !main.PauseRunning(); }, 15000));
  EXPECT_TRUE(Pump([&] { return !main.BusyWindow().isVisible() && main.isEnabled(); }, 5000))
      << "busy window " << main.BusyWindow().isVisible() << ", preview " << int(c.previewOn);
  EXPECT_EQ(c.previewOn, 1);
  EXPECT_TRUE(run->Messages().empty()) << run->Messages().front().toStdString();

  main.OnClose();
}

// The USB keyboard comes and goes (the device notifier's report injected): its
// removal turns its lamp off; its arrival opens it 500 ms later (the simulator
// plays it), turns the lamp on, sends its mode and inquires the machine again,
// which ends with the window free.
TEST_F(HubPortsE2E, UsbKeyboardArrivalOpensItAndReinquires) {
  CZEB_T1Dlg& main = run->Main();
  zeb::DeviceChange keyboard;
  keyboard.vendorId = 0xFA0A;
  keyboard.productId = 0x4F79;
  keyboard.arrived = false;
  main.Notifier().Inject(keyboard);
  EXPECT_FALSE(main.StatusStrip().UsbKeyboardLamp());

  const int before = static_cast<int>(sim.LogLines().size());
  keyboard.arrived = true;
  main.Notifier().Inject(keyboard);
  Settle(300);
  EXPECT_FALSE(main.StatusStrip().UsbKeyboardLamp()) << "opened only after 500 ms";
  ASSERT_TRUE(Pump([&] { return FirstLine(sim.LogLines(), " 127.0.0.4 CMD 94 ", before) >= 0; }, 15000));
  EXPECT_TRUE(main.StatusStrip().UsbKeyboardLamp());
  const auto lines = sim.LogLines();
  const int mode = FirstLine(lines, " CMD 56 ", before);
  ASSERT_GE(mode, 0);
  EXPECT_EQ(Payloads(lines, " CMD 56 ", before).at(0).substr(0, 2), "01");
  const auto traffic = MachineTraffic(lines, "127.0.0.4", mode + 1);
  const std::vector<std::string> inquiry = {"127.0.0.4 CMD 5", "127.0.0.4 CMD 52", "127.0.0.4 CMD 94"};
  ASSERT_GE(traffic.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(traffic.begin(), traffic.begin() + 3), inquiry);
  EXPECT_TRUE(Pump([&] { return !GetSystemContext().inquiryRunning && !main.BusyWindow().isVisible() && main.isEnabled(); },
                   15000));

  main.OnClose();
}

}  // namespace
}  // namespace zeb::test::hub
