// A key report of the control keyboard handled whole: in bit order, the main
// window disabled for the whole report, and a TAKE in it acting on the ready
// flag as the report found it.
#include <gtest/gtest.h>

#include "core/device/command_codes.h"
#include "core/panel/key_interpreter.h"
#include "tests/core/device_fixture.h"

namespace zeb::test {
namespace {

// A preset load sends its sections, which clears the ready flag meanwhile.
class LoadingActions : public KeyActions {
 public:
  void DoPresetAction(int action) override {
    if (action == kPresetLoad) GetSystemContext().SetPanelReady(false);
  }
};

// The main window as the report handler sees it, the interpreter behind it,
// noting whether the window was enabled when each key reached it.
class Window : public FakeMainWindow {
 public:
  class NotingKeys : public KeyInterpreter {
   public:
    NotingKeys(KeyActions& actions, Window& window) : KeyInterpreter(actions), w_(window) {}
    void OnPanelKey(int key) override {
      w_.order.push_back(std::string(w_.enabled ? "enabled " : "disabled ") + std::to_string(key));
      KeyInterpreter::OnPanelKey(key);
    }

   private:
    Window& w_;
  };
  LoadingActions actions;
  NotingKeys keys{actions, *this};
  std::vector<std::string> order;
  KeyInterpreter& Keys() override { return keys; }
};

class KeysReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetContext();
    AddMachine("10.0.0.7", 7);
    CSystemContext& c = GetSystemContext();
    c.connected = 1;
    c.transitionTime = 2.5f;
    c.SetPanelReady(true);
    RecordingLink::Clear();
  }
  void TearDown() override { ResetContext(); }
  static void Report(std::initializer_list<int> keys, std::uint16_t id = EVT_PANEL_KEYS) {
    std::uint8_t map[23] = {};
    for (int k : keys) map[k / 8] |= static_cast<std::uint8_t>(1u << (k % 8));
    Fire(Event(id, map, id == EVT_PANEL_KEYS ? 23 : 10));
  }
  static int Takes() {
    int n = 0;
    for (const Sent& s : RecordingLink::Commands()) n += s.code == CMD_TAKE;
    return n;
  }
  RecordingLink link;
  Window window;
};

TEST_F(KeysReportTest, KeysGoInBitOrderWithTheWindowDisabled) {
  Report({144, 5, 40});
  EXPECT_EQ(window.order, (std::vector<std::string>{"disabled 5", "disabled 40", "disabled 144"}));
  EXPECT_TRUE(window.enabled) << "enabled again after the report";
  EXPECT_EQ(Takes(), 1);
}

TEST_F(KeysReportTest, TakeSeesTheReadyFlagAsTheReportFoundIt) {
  CSystemContext& c = GetSystemContext();
  c.presetKeyMode = 2;  // preset key 5 loads, which clears the flag while it sends
  Report({5, 144});
  EXPECT_EQ(Takes(), 1) << "the take in the same report still goes out";
  // A report that arrives while not ready is dropped whole.
  RecordingLink::Clear();
  Report({144});
  EXPECT_EQ(Takes(), 0);
  // One take per report, even with the USB keyboard's take in another report.
  c.SetPanelReady(true);
  Report({143, 144});
  EXPECT_EQ(Takes(), 2) << "cut then take";
  EXPECT_EQ(c.panelReady, 0);
}

}  // namespace
}  // namespace zeb::test
