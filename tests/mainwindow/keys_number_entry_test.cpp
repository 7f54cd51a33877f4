// The number-entry window: captions and starting values, digits, the
// auto-repeat of -1 and +1, and Enter that refuses a size of 64 or less.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <vector>

#include "mainwindow/main_device_services.h"
#include "mainwindow/main_window_ids.h"
#include "mainwindow/number_entry_dlg.h"
#include "tests/core/device_fixture.h"
#include "tests/ui/gallery.h"

namespace zeb::test {
namespace {

// Feeds key numbers and timer ids straight into the number-entry window and checks the values it
// posts back to its host. The fixture builds one machine in the shared system context, and Start
// writes a starting value into an output record before aiming the window at it. Keys then go in
// through OnControlKey, and timer expiries are called by hand so that no test waits for real time.
// What the window posts lies in the event queue until Values runs the loop, so the host's list is
// read only after that. The context outlives a test, so it is reset both before and after.
class Host : public QWidget, public MessageTarget {
 public:
  std::vector<std::pair<int, int>> entered;  // value, parameter
  int lampRefreshes = 0;
  bool event(QEvent* e) override { return DeliverMessageEvent(this, e) || QWidget::event(e); }
  LRESULT HandleMessage(unsigned msg, WPARAM w, LPARAM l) override {
    if (msg == UM_NUMBER_ENTERED) entered.emplace_back(static_cast<int>(w), static_cast<int>(l));
    if (msg == UM_KEYBOARD && w == KBN_REFRESH_LAMPS) ++lampRefreshes;
    return 0;
  }
  // Returns everything since the last clear of the list, not just what is new, so a test with
  // several phases clears it in between.
  std::vector<int> Values() {
    QCoreApplication::processEvents();
    std::vector<int> out;
    for (auto [v, p] : entered) out.push_back(v);
    return out;
  }
};

class KeysNumberEntryTest : public ::testing::Test {
 protected:
  // QApplication keeps a reference to argc and uses argv for its whole life, hence the statics. An
  // application that already exists is reused, since Qt allows only one.
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "keys_number_entry";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QApplication(argc, argv);
  }
  void SetUp() override {
    ResetContext();
    AddMachine("10.0.0.7", 7);
    CSystemContext& c = GetSystemContext();
    c.keyScreen = KeyBus::Main;
    c.numberEntryTarget = 0;
    state = c.GetCurrentState();
    ASSERT_NE(state, nullptr);
    dlg.SetNotifyTarget(&host);
  }
  void TearDown() override {
    GetSystemContext().keyScreen = KeyBus::None;
    GetSystemContext().numberEntryTarget = 0;
    ResetContext();
  }
  // Chooses a parameter, aims at output 0 of the Main bus and shows the window.
  void Start(int parameter, int value) {
    // The parameter and the record must be set before SetTarget, which takes the starting value
    // from them. A failed ASSERT here leaves only Start; the calling test goes on.
    CSystemContext& c = GetSystemContext();
    c.numberEntryTarget = parameter;
    const int block = c.GetMainPreviewBlock();
    ASSERT_GE(block, 0);
    OutputRecord& o = state->mainBlocks[block].outputs[0];
    // All three fields get the same number, so one helper serves the position and both sizes. The
    // sizes are 16 bits wide, so a value above 65535 would wrap there.
    o.OUTPUTHS = value;
    o.OUTPUTHACT = o.OUTPUTVACT = static_cast<std::uint16_t>(value);
    dlg.SetTarget(0, KeyTarget::Output);
    dlg.ShowPanel(true);
  }

  MachineState* state = nullptr;
  // The host must be declared before the dialog: members are destroyed in reverse, so the child
  // goes first and the parent never tries to delete it.
  Host host;
  ZEB_EditNumTipDlg dlg{&host};
};

TEST_F(KeysNumberEntryTest, CaptionsAndStartingValues) {
  CSystemContext& c = GetSystemContext();
  Start(10, 1280);
  EXPECT_EQ(dlg.TargetText(), QStringLiteral("MAIN  (Main/Aux)\nOUTPUT ID:1"));
  EXPECT_EQ(dlg.ParamText(), QStringLiteral("HSIZE"));
  EXPECT_EQ(dlg.Value(), 1280.0f);
  // A layer on the AUX bus: its key number + 1 and the 32-bit VPOS at offset 20.
  c.keyScreen = KeyBus::Aux;
  c.numberEntryTarget = 9;
  LayerRecord& l = state->auxBlocks[c.GetAuxPreviewBlock()].layers[2];
  l.VSKEY = 4;
  l.VSVS = 333;
  dlg.SetTarget(2, KeyTarget::Layer);
  EXPECT_EQ(dlg.TargetText(), QStringLiteral("AUX  (Main/Aux)  \nLAYER KEY:5"));
  EXPECT_EQ(dlg.ParamText(), QStringLiteral("VPOS"));
  EXPECT_EQ(dlg.Value(), 333.0f);
  // The zoom window: the 16-bit width at offset 8.
  c.numberEntryTarget = 10;
  // The parameter is still 10; the Zoom target alone makes the window read this field instead of
  // the layer's own width.
  l.VSZOOMHACT = 720;
  dlg.SetTarget(2, KeyTarget::Zoom);
  EXPECT_EQ(dlg.TargetText(), QStringLiteral("AUX  ZOOM (Main/Aux)  \nLAYER KEY:5"));
  EXPECT_EQ(dlg.Value(), 720.0f);
  // An index outside the table changes nothing.
  dlg.SetTarget(40, KeyTarget::Layer);
  EXPECT_EQ(dlg.Value(), 720.0f);
}

TEST_F(KeysNumberEntryTest, HeldPlusOneDoublesItsStepUpTo32) {
  // The pace: the running repeat timer's period (+1 every 500 ms, -1 every 300 ms).
  auto runningPeriods = [&] {
    std::vector<int> out;
    // Direct children only, so a timer owned by a widget inside the window is not counted.
    for (QTimer* t : dlg.findChildren<QTimer*>(Qt::FindDirectChildrenOnly))
      if (t->isActive()) out.push_back(t->interval());
    return out;
  };
  Start(8, 100);
  dlg.OnControlKey(153);
  EXPECT_TRUE(dlg.IsTimerSet(ZEB_EditNumTipDlg::IDT_REPEAT_UP));
  EXPECT_EQ(runningPeriods(), std::vector<int>{500});
  // The press itself posts 101; the six expiries then add 2, 4, 8, 16, 32 and 32, which ends at
  // 195.
  for (int i = 0; i < 6; ++i) dlg.OnTimer(ZEB_EditNumTipDlg::IDT_REPEAT_UP);
  dlg.StopRepeat(153);
  EXPECT_FALSE(dlg.IsTimerSet(ZEB_EditNumTipDlg::IDT_REPEAT_UP));
  EXPECT_EQ(host.Values(), (std::vector<int>{101, 103, 107, 115, 131, 163, 195}));
  EXPECT_EQ(host.entered.front().second, 8);
  // -1 at 0 posts 0.
  host.entered.clear();
  Start(8, 0);
  dlg.OnControlKey(150);
  EXPECT_TRUE(dlg.IsTimerSet(ZEB_EditNumTipDlg::IDT_REPEAT_DOWN));
  EXPECT_EQ(runningPeriods(), std::vector<int>{300});
  dlg.StopRepeat(150);
  EXPECT_FALSE(dlg.IsTimerSet(ZEB_EditNumTipDlg::IDT_REPEAT_DOWN));
  EXPECT_EQ(host.Values(), std::vector<int>{0});
}

TEST_F(KeysNumberEntryTest, DigitsBackspaceAndSend) {
  Start(8, 0);
  dlg.OnControlKey(161);
  dlg.OnControlKey(160);  // empty text: nothing
  for (int i = 0; i < 7; ++i) dlg.OnControlKey(171);  // six 9s, a seventh does not fit
  EXPECT_EQ(dlg.Value(), 999990.0f);
  dlg.OnControlKey(161);
  dlg.OnControlKey(165);  // 3
  // Digits append to the text, so 3 then 0 reads 30; the two backspaces below take it to 3 and
  // then to 0.
  dlg.OnControlKey(173);  // 0
  EXPECT_EQ(dlg.Value(), 30.0f);
  dlg.OnControlKey(172);
  dlg.OnControlKey(172);  // backspace on one digit: 0
  EXPECT_EQ(dlg.Value(), 0.0f);
  dlg.OnControlKey(164);
  dlg.OnControlKey(160);
  // A single entry shows that typing posts nothing by itself, that the send on empty text was
  // ignored, and that the 2 replaced the leading 0.
  EXPECT_EQ(host.Values(), std::vector<int>{2});
}

TEST_F(KeysNumberEntryTest, EnterRefusesASizeOf64OrLess) {
  CSystemContext& c = GetSystemContext();
  struct Case {
    // 64 and 65 sit on either side of the limit. Parameter 8 accepts 0 because the limit applies
    // to sizes only.
    int parameter, value;
    bool accepted;
  } cases[] = {{10, 64, false}, {11, 12, false}, {10, 65, true}, {8, 0, true}};
  for (const Case& t : cases) {
    SCOPED_TRACE(t.value);
    host.entered.clear();
    Start(t.parameter, t.value);
    const int key = t.parameter == 10 ? 149 : t.parameter == 11 ? 152 : 148;
    // Lit beforehand, so that the 0 expected after an accepted Enter proves the window put the
    // lamp out.
    c.keys[key].lampB = 1;
    dlg.OnControlKey(174);
    EXPECT_TRUE(dlg.IsTimerSet(ZEB_EditNumTipDlg::IDT_ENTER_WAIT)) << "the wait is a timer, not a sleep";
    // Values runs the event loop, so an empty list means Enter posted nothing before its wait
    // ended.
    EXPECT_TRUE(host.Values().empty());
    dlg.OnTimer(ZEB_EditNumTipDlg::IDT_ENTER_WAIT);
    if (t.accepted) {
      EXPECT_EQ(host.Values(), std::vector<int>{t.value});
      EXPECT_FALSE(dlg.isVisible());
      EXPECT_EQ(c.numberEntryTarget, 0);
      EXPECT_EQ(c.keys[key].lampB, 0);
      EXPECT_EQ(c.keys[key].changed, 1);
    } else {
      EXPECT_EQ(host.Values(), std::vector<int>{});
      // After a refusal the window stays open with its parameter still chosen, so the entry can be
      // corrected.
      EXPECT_TRUE(dlg.isVisible());
      EXPECT_EQ(c.numberEntryTarget, t.parameter);
    }
  }
}

// The picture shows the value in large orange digits inside its framed field,
// and the light caption texts above it (target) and left of it (parameter).
TEST_F(KeysNumberEntryTest, Gallery) {
  Start(10, 1920);
  const QImage img = gallery::Render(&dlg, QStringLiteral("keys_number_entry"));
  auto bounds = [&](auto match) {
    // The box starts empty and grows by each matching pixel. No match leaves it empty, which is
    // why the callers assert that first.
    QRect r;
    for (int y = 40; y < img.height(); ++y)  // below the title bar
      for (int x = 0; x < img.width(); ++x)
        if (match(img.pixel(x, y))) r |= QRect(x, y, 1, 1);
    return r;
  };
  const QRect digits = bounds([](QRgb p) { return qRed(p) > 220 && qGreen(p) > 130 && qGreen(p) < 190 && qBlue(p) < 60; });
  const QRect light = bounds([](QRgb p) { return qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200; });
  // This geometry is relative to the field's parent, so it matches image coordinates only while
  // the field is a direct child of the window and the picture is drawn unscaled.
  const QRect field = dlg.ValueEdit().geometry();
  ASSERT_FALSE(digits.isEmpty());
  EXPECT_TRUE(field.contains(digits)) << "digits outside their field";
  EXPECT_GT(digits.height(), 40) << "the value is drawn large";
  ASSERT_FALSE(light.isEmpty());
  EXPECT_LT(light.top(), field.top()) << "the target text stands above the value";
  EXPECT_LT(light.left(), field.left()) << "the parameter stands left of the value";
}

}  // namespace
}  // namespace zeb::test
