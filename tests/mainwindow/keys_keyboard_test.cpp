// The on-screen control keyboard: key positions by the layout table, clicks
// that act as hardware presses (latched modifiers, selection lamps), the lock,
// the lamp masks and the T-bar.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <tuple>
#include <vector>

#include "core/device/command_codes.h"
#include "core/files/app_paths.h"
#include "mainwindow/keyboard_dlg.h"
#include "mainwindow/main_device_services.h"
#include "mainwindow/main_window_ids.h"
#include "mainwindow/zeb_t1dlg_keys.h"
#include "tests/core/device_fixture.h"
#include "tests/ui/gallery.h"

namespace zeb::test {
namespace {

// The main window's side: records what the keyboard sends it, and the
// save/clear keys' held state at the moment a key arrives.
class Host : public QWidget, public MessageTarget {
 public:
  struct Msg {
    unsigned msg;
    WPARAM w;
    LPARAM l;
    int held36, held37, held72;
  };
  std::vector<Msg> messages;
  bool event(QEvent* e) override { return DeliverMessageEvent(this, e) || QWidget::event(e); }
  LRESULT HandleMessage(unsigned msg, WPARAM w, LPARAM l) override {
    const KeyRecord* k = GetSystemContext().keys;
    messages.push_back({msg, w, l, k[36].pressed, k[37].pressed, k[72].pressed});
    return 0;
  }
  std::vector<int> Keys() const {
    std::vector<int> out;
    for (const Msg& m : messages)
      if (m.msg == UM_KEYBOARD && m.w == KBN_KEY_PRESSED) out.push_back(static_cast<int>(m.l));
    return out;
  }
};

class KeysKeyboardTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "keys_keyboard";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QApplication(argc, argv);
  }
  void SetUp() override {
    ResetContext();
    AddMachine("10.0.0.7", 7);
    GetSystemContext().connected = 1;
    RecordingLink::Clear();
  }
  void TearDown() override { ResetContext(); }
  RecordingLink link;
  Host host;
  ZEB_KeyBoardDlg kb{&host};
};

TEST_F(KeysKeyboardTest, KeysStandWhereTheLayoutTablePutsThem) {
  // Client 1909 x 947 (1273 x 583 dialog units), x0 = 10, y0 = 189; the T-bar
  // edit is 100 x 44, so its centre ex = key 38's right edge + 99 = 1263.
  EXPECT_EQ(kb.size(), QSize(1909, 947));
  struct Pos {
    int key, x, y, w;
  } table[] = {
      {0, 10, 189, 56},    {14, 864, 189, 56},  {15, 10, 305, 56},    {29, 864, 305, 56},   {30, 986, 189, 56},
      {33, 986, 247, 56},  {38, 1108, 305, 56}, {39, 10, 393, 56},    {46, 437, 393, 56},   {47, 742, 393, 56},
      {49, 864, 393, 56},  {50, 986, 393, 56},  {52, 1108, 393, 56},  {53, 10, 495, 56},    {68, 925, 495, 56},
      {69, 986, 461, 56},  {74, 1108, 529, 56}, {75, 10, 637, 47},    {94, 922, 637, 47},   {95, 10, 725, 47},
      {114, 922, 725, 47}, {115, 986, 637, 56}, {116, 1108, 637, 56}, {117, 986, 725, 56},  {118, 1108, 725, 56},
      {119, 1362, 189, 56}, {127, 1850, 189, 56}, {128, 1362, 257, 56}, {137, 1174, 253, 56}, {142, 1296, 321, 56},
      {143, 1174, 725, 56}, {144, 1296, 725, 56}, {175, 1174, 609, 56}, {176, 1296, 609, 56}, {145, 1362, 453, 56},
      {159, 1484, 725, 56}, {160, 1728, 453, 56}, {174, 1850, 725, 56},
  };
  for (const Pos& p : table) {
    SCOPED_TRACE(p.key);
    EXPECT_EQ(kb.KeyButton(p.key).geometry(), QRect(p.x, p.y, p.w, 48));
  }
  EXPECT_EQ(kb.Layout().tbarEdit, QRect(1213, 189, 100, 44));
  EXPECT_EQ(kb.Layout().numberField, QRect(1025, 125, 100, 44)) << "centred on key 31 (1047 + 28 - 50), 20 px above the keys";
  EXPECT_EQ(kb.Layout().frames[0], QRect(6, 105, 1162, 258)) << "PRESET: key 0 - 4 .. key 38 + 4";
  // The T-bar slider (its images: 160 x 200) is centred on ex and ends 10 px
  // above keys 175/176 (609), as 128 px below key 137 (429) would reach into them.
  EXPECT_EQ(kb.Layout().tbarSlider, QRect(1183, 399, 160, 200));
  EXPECT_TRUE(kb.Layout().frames[4].contains(kb.Layout().tbarSlider)) << "inside the TRANSITION frame";
}

TEST_F(KeysKeyboardTest, SaveModifierActsOnOnePresetKey) {
  QTest::mouseClick(&kb.KeyButton(36), Qt::LeftButton);
  EXPECT_TRUE(kb.Modifier(ZEB_KeyBoardDlg::kModSave));
  EXPECT_EQ(kb.KeyButton(36).ImageIndex(), 2) << "a latched modifier shows green";
  QTest::mouseClick(&kb.KeyButton(4), Qt::LeftButton);
  QTest::mouseClick(&kb.KeyButton(5), Qt::LeftButton);
  ASSERT_EQ(host.Keys(), (std::vector<int>{36, 4, 5}));
  EXPECT_EQ(host.messages[1].held36, 1) << "preset 4 is saved";
  EXPECT_EQ(host.messages[2].held36, 0) << "preset 5 is only selected";
  EXPECT_EQ(GetSystemContext().keys[36].pressed, 0);
  EXPECT_EQ(GetSystemContext().keys[5].mode, 4);
  EXPECT_EQ(GetSystemContext().keys[4].mode, 0) << "the selection moved";
}

TEST_F(KeysKeyboardTest, ShiftThenAKeyIsAPanelFunction) {
  kb.OnKeyButton(142);
  kb.OnKeyButton(138);
  kb.OnKeyButton(142);
  kb.OnKeyButton(137);  // the console lock is not reachable: nothing, shift cleared
  kb.OnKeyButton(137);
  std::vector<std::tuple<unsigned, WPARAM, LPARAM>> got;
  for (const Host::Msg& m : host.messages) got.emplace_back(m.msg, m.w, m.l);
  const std::vector<std::tuple<unsigned, WPARAM, LPARAM>> want = {
      {UM_KEYBOARD, KBN_KEY_PRESSED, 142}, {UM_PANEL_FUNCTION, 1, 138}, {UM_KEYBOARD, KBN_KEY_PRESSED, 138},
      {UM_KEYBOARD, KBN_KEY_PRESSED, 142}, {UM_KEYBOARD, KBN_KEY_PRESSED, 137}, {UM_KEYBOARD, KBN_KEY_PRESSED, 137}};
  EXPECT_EQ(got, want);
  EXPECT_FALSE(kb.Modifier(ZEB_KeyBoardDlg::kModShift));
}

TEST_F(KeysKeyboardTest, ClearLayerModifierStaysUntilItsKey) {
  kb.OnKeyButton(72);
  kb.OnKeyButton(53);
  kb.OnKeyButton(54);
  kb.OnKeyButton(72);
  kb.OnKeyButton(55);
  ASSERT_EQ(host.messages.size(), 5u);
  EXPECT_EQ(host.messages[1].held72, 1);
  EXPECT_EQ(host.messages[2].held72, 1);
  EXPECT_EQ(host.messages[4].held72, 0) << "72 again ends the mode";
}

TEST_F(KeysKeyboardTest, UnassignedSourceKeyGetsNoSelectionButIsSent) {
  CSystemContext& c = GetSystemContext();
  c.inputByNumber[0] = {0xFF, 0xFF};
  c.inputByNumber[1] = {1, 0};
  kb.OnKeyButton(76);
  kb.OnKeyButton(75);
  EXPECT_EQ(c.keys[76].mode, 0) << "the other source key loses the selection";
  EXPECT_EQ(c.keys[75].mode, 0);
  EXPECT_EQ(host.Keys(), (std::vector<int>{76, 75}));
}

TEST_F(KeysKeyboardTest, LockedConsoleIgnoresClicksButLampsStillShow) {
  CSystemContext& c = GetSystemContext();
  c.panelLocked = 1;
  kb.OnKeyButton(144);
  QTest::mouseClick(&kb.KeyButton(40), Qt::LeftButton);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(c.keys[40].mode, 0);
  c.keys[40].lampB = 1, c.keys[40].changed = 1;
  kb.PushPanelLamps();
  EXPECT_EQ(kb.KeyButton(40).ImageIndex(), 2);
}

TEST_F(KeysKeyboardTest, LampPushSendsNineMasksOfTheChangedKeys) {
  CSystemContext& c = GetSystemContext();
  for (KeyRecord& k : c.keys) k.changed = 0;
  c.keys[7] = {1, 1, 0, 0, 0, 1};      // both lamps on: 182 and 185, green
  c.keys[176] = {0, 0, 0, 0, 5, 1};    // flash, lamps off: 192, 183, 186
  c.keys[40] = {0, 0, 0, 0, 4, 1};     // selected: 189 only, blinking red/green
  kb.PushPanelLamps();
  const auto sent = RecordingLink::Of(Sent::Panel);
  ASSERT_EQ(sent.size(), 9u);
  const int order[9] = {189, 192, 183, 182, 186, 185, 184, 187, 188};
  std::map<int, std::vector<std::uint8_t>> mask;
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(sent[i].code, order[i]);
    EXPECT_EQ(sent[i].bytes.size(), 32u);
    mask[order[i]] = sent[i].bytes;
  }
  auto bytesWith = [](std::map<int, int> set) {
    std::vector<std::uint8_t> v(32, 0);
    for (auto [i, b] : set) v[i] = static_cast<std::uint8_t>(b);
    return v;
  };
  EXPECT_EQ(mask[189], bytesWith({{5, 0x01}}));
  EXPECT_EQ(mask[192], bytesWith({{22, 0x01}}));
  EXPECT_EQ(mask[183], bytesWith({{22, 0x01}}));
  EXPECT_EQ(mask[186], bytesWith({{22, 0x01}}));
  EXPECT_EQ(mask[182], bytesWith({{0, 0x80}}));
  EXPECT_EQ(mask[185], bytesWith({{0, 0x80}}));
  EXPECT_EQ(mask[184], bytesWith({}));
  EXPECT_EQ(kb.KeyButton(7).ImageIndex(), 2);
  EXPECT_EQ(kb.KeyButton(40).BlinkState(), 2);
  // A second push right after sends nine empty masks.
  RecordingLink::Clear();
  kb.PushPanelLamps();
  const auto again = RecordingLink::Of(Sent::Panel);
  ASSERT_EQ(again.size(), 9u);
  for (const Sent& s : again) EXPECT_EQ(s.bytes, bytesWith({}));
}

// The keys are made when the keyboard first shows: lamps pushed (their change
// marks cleared by the push), the T-bar moved and the preset page turned
// before then are on the keys made.
TEST_F(KeysKeyboardTest, KeysMadeAtTheFirstShowShowWhatCameBefore) {
  CSystemContext& c = GetSystemContext();
  auto keysMade = [&] { return kb.findChildren<CGdipButtonEx*>().size(); };
  c.keys[7] = {1, 1, 0, 0, 0, 1};   // both lamps on
  c.keys[40] = {0, 0, 0, 0, 4, 1};  // selected, blinking
  kb.PushPanelLamps();
  EXPECT_EQ(RecordingLink::Of(Sent::Panel).size(), 9u) << "the panel's lamps go out at once";
  EXPECT_EQ(+c.keys[7].changed, 0);
  c.tbarPosition = 42;
  kb.OnDeviceEvent(EVT_TBAR, 42);
  kb.ShowPresetPage(4);
  EXPECT_EQ(keysMade(), 0u) << "made before the keyboard was shown";

  host.show();
  kb.ShowPanel(true);
  ASSERT_EQ(keysMade(), 177u);
  EXPECT_EQ(kb.KeyButton(7).ImageIndex(), 2);
  EXPECT_EQ(kb.KeyButton(40).ImageIndex(), 1);
  EXPECT_EQ(kb.KeyButton(40).BlinkState(), 2);
  EXPECT_EQ(kb.KeyButton(8).ImageIndex(), 0);
  EXPECT_EQ(kb.KeyButton(175).ImageIndex(), 2);
  EXPECT_EQ(kb.TbarEdit().GetValue(), 42.0f);
  EXPECT_EQ(kb.NumberFieldText(), QStringLiteral("5"));
  // Made while the keyboard was being shown, they show with it, then and at the next show.
  for (int round = 0; round < 2; ++round) {
    int hidden = 0;
    for (int k = 0; k < 177; ++k) hidden += !kb.KeyButton(k).isVisible();
    EXPECT_EQ(hidden, 0) << "show " << round + 1;
    EXPECT_TRUE(kb.TbarEdit().isVisible());
    EXPECT_TRUE(kb.TbarSlider().isVisible());
    kb.ShowPanel(false);
    kb.ShowPanel(true);
  }
}

TEST_F(KeysKeyboardTest, TbarSendsTakeModeZeroOnEveryMove) {
  kb.TbarEdit().SetValue(40);
  kb.TbarEdit().Commit(1);
  QCoreApplication::processEvents();
  const auto sent = RecordingLink::Commands();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].code, CMD_TAKE);
  EXPECT_EQ(sent[0].bytes[0], 0);
  EXPECT_EQ(sent[0].bytes[2], 1);
  EXPECT_EQ(sent[0].bytes[3], 1);
  EXPECT_EQ(GetSystemContext().tbarPosition, 40);
}

TEST_F(KeysKeyboardTest, NumberKeysTypeIntoThisProgramsFocusedWidget) {
  QLineEdit edit;
  edit.show();
  QApplication::setActiveWindow(&edit);
  edit.setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == &edit; }, 2000));
  for (int vk : {0x31, 0x37, 0x30, 0x08}) PostKeystrokeToFocus(vk);  // 1, 7, 0, backspace
  QCoreApplication::processEvents();
  EXPECT_EQ(edit.text(), QStringLiteral("17"));
  edit.hide();
  PostKeystrokeToFocus(0x31);  // no focus in this program: dropped, nowhere else
  QCoreApplication::processEvents();
  EXPECT_EQ(edit.text(), QStringLiteral("17"));
}

// The shipped English captions, by the keys' roles; a key the file does not
// name (146 has no role) shows no caption.
TEST_F(KeysKeyboardTest, CaptionsComeFromTheLanguageFile) {
  const QString saved = g_strLanguageFile;
  g_strLanguageFile = QStringLiteral(ZEB_SOURCE_DIR "/resources/Language/English.ini");
  kb.ApplyLanguage();
  g_strLanguageFile = saved;
  const std::pair<int, const char*> expected[] = {
      {0, "1"},       {29, "30"},     {36, "SAVE"},   {39, "OUT1"},  {53, "1"},     {68, "16"},   {72, "CLEAR"},
      {75, "1"},      {114, "40"},    {117, "INPUT"}, {128, "FX5"},  {137, "LOCK"}, {143, "CUT"}, {144, "TAKE"},
      {148, "HPOS"},  {150, "-1"},    {153, "+1"},    {159, "OFF"},  {163, "1"},    {173, "0"},   {174, "ENTER"},
      {176, "AUX"},   {146, ""}};
  for (const auto& [key, caption] : expected) EXPECT_EQ(kb.KeyButton(key).text(), QString::fromLatin1(caption)) << key;
}

TEST_F(KeysKeyboardTest, Gallery) {
  CSystemContext& c = GetSystemContext();
  const QString saved = g_strLanguageFile;
  g_strLanguageFile = QStringLiteral(ZEB_SOURCE_DIR "/resources/Language/English.ini");
  kb.ApplyLanguage();
  g_strLanguageFile = saved;
  c.keys[5] = {0, 0, 0, 0, 4, 1};
  c.keys[40] = {0, 1, 0, 0, 0, 1};
  c.keys[139] = c.keys[143] = c.keys[144] = {0, 1, 0, 0, 0, 1};
  c.keys[137] = {1, 0, 0, 0, 0, 1};
  c.keys[120] = {0, 0, 0, 0, 3, 1};
  kb.OnKeyButton(36);
  kb.ShowPresetPage(2);
  kb.PushPanelLamps();
  kb.TbarEdit().SetValue(63.0f);
  gallery::Shoot(&kb, QStringLiteral("keys_onscreen_keyboard"));

  // What the picture is for, at the places of the layout table (client 1909 x
  // 947, x0 = 10, y0 = 189): the lamp colours of the keys, the T-bar and the
  // number field with their orange frames, the group frames' grey fill.
  const QImage img = gallery::Render(&kb, QStringLiteral("keys_onscreen_keyboard")).convertToFormat(QImage::Format_RGB32);
  enum Lamp { kUnlit, kRed, kGreen, kYellow };
  // The colour of a key: the mean of a band along its top edge, away from the caption.
  auto lampAt = [&](int x, int y) {
    long r = 0, g = 0, b = 0, n = 0;
    for (int yy = y + 4; yy < y + 12; ++yy)
      for (int xx = x + 8; xx < x + 48; ++xx, ++n) {
        const QRgb p = img.pixel(xx, yy);
        r += qRed(p), g += qGreen(p), b += qBlue(p);
      }
    r /= n, g /= n, b /= n;
    if (b + 50 < r && b + 50 < g && std::abs(r - g) < 60) return kYellow;
    if (r > g + 60 && r > b + 60) return kRed;
    if (g > r + 40 && g > b + 40) return kGreen;
    return kUnlit;
  };
  struct KeyLamp {
    int key, x, y;
    Lamp lamp;
  } lamps[] = {
      {40, 71, 393, kGreen},  // lamp B on
      {139, 1296, 253, kGreen}, {143, 1174, 725, kGreen}, {144, 1296, 725, kGreen},
      {137, 1174, 253, kRed},  // lamp A on
      {120, 1423, 189, kYellow},  // highlight
      {36, 986, 305, kGreen},     // the latched save modifier
      {4, 254, 189, kUnlit},      {41, 132, 393, kUnlit}, {176, 1296, 609, kGreen},  // 176 starts green
  };
  for (const KeyLamp& k : lamps) EXPECT_EQ(lampAt(k.x, k.y), k.lamp) << "key " << k.key;
  // Key 5 (selected) blinks between red and green.
  EXPECT_NE(lampAt(315, 189), kUnlit);
  auto orangeIn = [&](const QRect& r) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if (const QRgb p = img.pixel(x, y); qRed(p) > 200 && qGreen(p) > 120 && qGreen(p) < 190 && qBlue(p) < 60) ++n;
    return n;
  };
  // The T-bar edit (centred on ex = 1263 at y0, 100 x 44) shows 63 in its frame;
  // the read-only number field (centred on key 31, 20 px above the keys) shows page 3.
  EXPECT_GT(orangeIn(QRect(1213, 189, 100, 44)), 200);
  EXPECT_GT(orangeIn(QRect(1025, 125, 100, 44)), 30);
  EXPECT_EQ(orangeIn(QRect(1213, 260, 100, 40)), 0) << "nothing orange below the T-bar edit";
  // Between keys 0 and 1: the PRESET frame's fill; left of the frames: the page.
  EXPECT_EQ(img.pixel(68, 200) & 0xFFFFFF, 0x484848u);
  EXPECT_NE(img.pixel(2, 400) & 0xFFFFFF, 0x484848u);
}

}  // namespace
}  // namespace zeb::test
