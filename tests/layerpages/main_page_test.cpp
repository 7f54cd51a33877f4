// The Main layer page driven as the main window drives it: a recording main
// window, the link port's recorder, and a machine with output 0 (and 1) on at
// 1920 x 1080, inputs 0..3 with a signal, all layers closed. Expected payloads
// are written from the command layouts, not from the command builder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <array>
#include <deque>
#include <cstring>
#include <vector>

#include "canvas/dlg_base.h"
#include "canvas/picture_ctrl.h"
#include "core/color.h"
#include "core/system_context.h"
#include "core/text/ui_texts.h"
#include "layerpages/main_dlg.h"
#include "ui/shell_messages.h"
#include "tests/core/device_fixture.h"
#include "ui/gdip_button.h"
#include "ui/role_templates.h"
#include "tests/layerpages/layer_page_fixture.h"
#include "tests/support/box_answers.h"
#include "tests/support/role_recorder.h"
#include "tests/support/widget_app.h"

using namespace zeb;
using zeb::test::RecordingLink;
using zeb::test::EnableOutput;
using zeb::test::Sent;

namespace {

void EnsureApp() { zeb::test::EnsureWidgetApp("test_layerpages", true); }

struct Msg {
  unsigned msg;
  WPARAM w;
  LPARAM l;
  QString text;            // UM_MESSAGE_BOX: the text it pointed to
};

class MainWindow : public QWidget, public MessageTarget {
 public:
  LRESULT HandleMessage(unsigned msg, WPARAM w, LPARAM l) override {
    Msg m{msg, w, l, {}};
    if (msg == UM_MESSAGE_BOX) m.text = *reinterpret_cast<const QString*>(w);
    got.push_back(m);
    return 0;
  }
  const Msg* Last(unsigned msg) {
    QCoreApplication::processEvents();
    for (auto it = got.rbegin(); it != got.rend(); ++it)
      if (it->msg == msg) return &*it;
    return nullptr;
  }
  int Count(unsigned msg) {
    QCoreApplication::processEvents();
    int n = 0;
    for (const Msg& m : got) n += m.msg == msg;
    return n;
  }
  std::vector<Msg> got;

 protected:
  bool event(QEvent* e) override { return DeliverMessageEvent(this, e) || QWidget::event(e); }
};

// The template page as the captures reach it: each answer's bus and the values
// it held, copied during the call.
class TemplateStore : public PageClient, public LayerTemplateStore {
 public:
  struct Answer {
    char kind;  // 'p' positions, 'z' zoomed slots
    KeyBus from;
    std::vector<int> data;
  };
  MBaseDialog* PageWindow() override { return nullptr; }
  void StorePositionTemplates(KeyBus from, std::span<const Rect> layers) override {
    Answer a{'p', from, {}};
    for (const Rect& r : layers) a.data.insert(a.data.end(), {r.left, r.top, r.right, r.bottom});
    answers.push_back(a);
  }
  void StoreZoomTemplates(KeyBus from, std::span<const std::int32_t> zoomed) override {
    answers.push_back({'z', from, std::vector<int>(zoomed.begin(), zoomed.end())});
  }
  void StoreKeyerTemplates(std::span<const ColorKeyEntry>) override { answers.push_back({'k', KeyBus::None, {}}); }
  const Answer* Last() const { return answers.empty() ? nullptr : &answers.back(); }
  std::vector<Answer> answers;
};

using Bytes = std::array<std::uint8_t, 32>;

// A layer command's payload: source, zoom window (VSZOOMHACT/VACT 3840 as a new layer has
// them), the low three bytes of x, y, w, h, open, key, area, filler, index, alpha.
Bytes LayerPayload(int slot, int index, int x, int y, int w, int h, int key, int d0, int zoomW = 3840,
                   int zoomH = 3840) {
  Bytes p{};
  p[0] = std::uint8_t(slot);
  p[1] = std::uint8_t(index);
  p[6] = std::uint8_t(zoomW), p[7] = std::uint8_t(zoomW >> 8);
  p[8] = std::uint8_t(zoomH), p[9] = std::uint8_t(zoomH >> 8);
  const int v[4] = {x, y, w, h};
  for (int k = 0; k < 4; ++k)
    for (int b = 0; b < 3; ++b) p[14 + 3 * k + b] = std::uint8_t(v[k] >> (8 * b));
  p[26] = 1;
  p[27] = std::uint8_t(key);
  p[28] = 0;
  p[29] = 0x55;
  p[30] = std::uint8_t(d0);
  p[31] = 0;
  return p;
}

Bytes Filled(std::initializer_list<std::uint8_t> head) {
  Bytes p;
  p.fill(0x55);
  std::size_t i = 0;
  for (std::uint8_t b : head) p[i++] = b;
  return p;
}

struct Cmd {
  int code;
  Bytes bytes;
};

class MainPage : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApp();
    page = test::OpenStandardMainPage(host);
    pages.Register(page, -1, {});
    pages.Register(&panels, -1, {});
  }
  void TearDown() override {
    delete page;
    test::ResetContext();
  }
  static MachineState& State() { return *GetSystemContext().GetCurrentState(); }
  static std::vector<Cmd> Commands() {
    std::vector<Cmd> out;
    for (const Sent& s : RecordingLink::Commands()) {
      Cmd c{s.code, {}};
      std::copy(s.bytes.begin(), s.bytes.end(), c.bytes.begin());
      out.push_back(c);
    }
    RecordingLink::Clear();
    return out;
  }
  // A layer key (53 + k) opens the closed slot whose layer number is k, as the key interpreter does.
  void OpenKey(int k) {
    for (int s = 0; s < 16; ++s) {
      const LayerRecord& l = State().mainBlocks[1].layers[s];
      if (l.VSKEY == k && !l.VSONOFF) {
        SendMessage(page, UM_OPEN_LAYER, WPARAM(s), k);
        return;
      }
    }
    ADD_FAILURE() << "no closed layer numbered " << k;
  }

  // Opens layer `slot` of bank 1 at (x, y) w x h on input 0; selects it when asked.
  void OpenAt(int slot, int x, int y, int w, int h, bool select = true) {
    LayerRecord& l = State().mainBlocks[1].layers[slot];
    l.VSONOFF = 1, l.VSBOARDSLOT = 2, l.VSBOARDINDEX = 0, l.VSHS = x, l.VSVS = y, l.VSHACT = w, l.VSVACT = h;
    page->RebuildLayerCells();
    if (select) SendMessage(page, UM_CELL_SELECTED, reinterpret_cast<WPARAM>(page->LayerBox(slot)));
    RecordingLink::Clear();
  }

  struct AppInit {
    AppInit() { EnsureApp(); }
  } app_;
  RecordingLink link;
  MainWindow host;
  // The page's host, and the panels and output page it reaches through it.
  PageHost pages{&host};
  test::RoleLog roles;
  test::PanelsStandIn panels{roles};
  ZEB_MainDlg* page = nullptr;
};

}  // namespace

TEST_F(MainPage, OpeningLayersPlacesThemGradedAndSendsThem) {
  // Keys 53..57 in turn (zoomed 0..4): the table of what leaves.
  OpenKey(0);
  auto c = Commands();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].code, 7);
  EXPECT_EQ(c[0].bytes, LayerPayload(2, 0, 0, 0, 960, 540, 0, 0));

  // Each further layer leaves from slot 1 (the lower zoomed moved down under Top).
  struct Next {
    int key;
    int x, y, w, h;
  };
  const Next next[] = {{1, 480, 270, 1280, 720}, {2, 640, 360, 960, 540}, {3, 960, 540, 768, 432}};
  for (const Next& n : next) {
    OpenKey(n.key);
    c = Commands();
    SCOPED_TRACE(n.key);
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].code, 2);  // the source command of the edited bank, then Top
    EXPECT_EQ(c[0].bytes, LayerPayload(2, 0, n.x, n.y, n.w, n.h, n.key, 1));
    EXPECT_EQ(c[1].code, 14);
    EXPECT_EQ(c[1].bytes, Filled({1, std::uint8_t(n.key), 1}));
    EXPECT_EQ(page->SelectedLayer(1), 15);
  }
  // The new layer moved to slot 15 keeps its number; the others moved down.
  EXPECT_EQ(+State().mainBlocks[1].layers[15].VSKEY, 3);
  EXPECT_EQ(page->LayerBox(15)->GetLayerId(), 31);

  // A fifth layer on the full screen is refused: nothing sent, key 57 in error mode.
  const int before = host.Count(UM_KEYBOARD);
  OpenKey(4);
  EXPECT_TRUE(Commands().empty());
  int open = 0;
  for (const LayerRecord& l : State().mainBlocks[1].layers) open += l.VSONOFF;
  EXPECT_EQ(open, 4);
  const KeyRecord& k = GetSystemContext().keys[57];
  EXPECT_EQ(k.mode, 5);
  EXPECT_EQ(k.lampA, 0);
  EXPECT_EQ(k.lampB, 0);
  EXPECT_EQ(k.changed, 1);
  EXPECT_EQ(host.Count(UM_KEYBOARD), before + 1);
}

TEST_F(MainPage, TopOnSlotThreeOfBankOneRenumbersBoxesAndSendsOnlyTheOrder) {
  for (int s : {0, 1, 2, 3}) {
    LayerRecord& l = State().mainBlocks[1].layers[s];
    l.VSONOFF = 1, l.VSBOARDSLOT = 2, l.VSBOARDINDEX = std::uint8_t(s);
    l.VSHS = 100 * s, l.VSVS = 0, l.VSHACT = 200, l.VSVACT = 200;
  }
  State().mainBlocks[1].layers[3].VSKEY = 9;
  page->RebuildLayerCells();
  SendMessage(page, UM_CELL_SELECTED, reinterpret_cast<WPARAM>(page->LayerBox(3)));
  CCell* moved = page->LayerBox(3);
  RecordingLink::Clear();
  page->OnToolCommand(IDC_TOOL_FIRST + 2);
  const auto c = Commands();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].code, 14);
  EXPECT_EQ(c[0].bytes, Filled({1, 9, 1}));
  EXPECT_EQ(page->LayerBox(15), moved);
  EXPECT_EQ(+State().mainBlocks[1].layers[15].VSKEY, 9);
  // Slots 3..14 are now the former 4..15 (all closed); every box in 3..15 carries id 16 + slot.
  for (int s = 3; s < 16; ++s)
    if (CCell* b = page->LayerBox(s)) {
      EXPECT_EQ(b->GetLayerId(), 16 + s);
    }
}

TEST_F(MainPage, ClearingTheLastLayerRenumbersTheKeysAndClearsTheBank) {
  OpenKey(0);
  State().mainBlocks[1].layers[5].VSKEY = 11;  // a number that moved with Top earlier
  RecordingLink::Clear();
  page->OnToolCommand(IDC_TOOL_FIRST + 0);
  const auto c = Commands();
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[0].code, 7);
  EXPECT_EQ(c[1].code, 33);
  EXPECT_EQ(c[2].code, 13);
  EXPECT_EQ(c[2].bytes, Filled({}));
  for (int s = 0; s < 16; ++s) EXPECT_EQ(+State().mainBlocks[1].layers[s].VSKEY, s);
  EXPECT_EQ(page->LayerBox(0), nullptr);
}

TEST_F(MainPage, ClearAllClosesEveryLayer) {
  OpenKey(0);
  OpenKey(1);
  RecordingLink::Clear();
  page->OnToolCommand(IDC_TOOL_FIRST + 1);
  const auto c = Commands();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].code, 13);
  for (const LayerRecord& l : State().mainBlocks[1].layers) {
    EXPECT_EQ(+l.VSONOFF, 0);
    EXPECT_EQ(+l.VSZOOMHACT, 1920);
    EXPECT_EQ(+l.VSZOOMVORG, 1080);
  }
  for (int s = 0; s < 16; ++s) EXPECT_EQ(page->LayerBox(s), nullptr);
}

TEST_F(MainPage, DraggedLayerIsWrittenBackAndTheMarginGivesZero) {
  OpenKey(0);
  RecordingLink::Clear();
  CCell* box = page->LayerBox(0);
  const Point o = box->GetViewOrigin();
  struct Case {
    Rect device;
    int x, y;
  };
  // Device rectangles include the view origin; a release in the margin lies left of or above it.
  const Case cases[] = {{{o.x + 1020, o.y, o.x + 1980, o.y + 540}, 1020, 0},
                        {{o.x - 30, o.y - 12, o.x + 930, o.y + 528}, 0, 0}};
  for (const Case& k : cases) {
    box->SetDeviceRect(k.device);
    SendMessage(page, UM_CELL_CHANGED, reinterpret_cast<WPARAM>(box), 0);
    const auto c = Commands();
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].code, 7);
    EXPECT_EQ(c[0].bytes, LayerPayload(2, 0, k.x, k.y, 960, 540, 0, 0));
  }
}

TEST_F(MainPage, ScreenLimitPutsTheLayerBackAndShowsTheMessage) {
  g_uiTexts[174] = UiTextEnglish(174);
  g_uiTexts[176] = UiTextEnglish(176);
  for (int k = 0; k < 4; ++k) OpenKey(k);  // four layers on output 0, then output 1 comes on
  EnableOutput(1, 1920);
  page->RebuildOutputCells(1);
  OpenKey(4);                               // lands on output 1: (1920, 0, 960, 540)
  const int slot = page->SelectedLayer(1);
  CCell* box = page->LayerBox(slot);
  ASSERT_NE(box, nullptr);
  const Point o = box->GetViewOrigin();
  RecordingLink::Clear();
  box->SetDeviceRect({o.x + 100, o.y, o.x + 1060, o.y + 540});  // dragged onto output 0
  SendMessage(page, UM_CELL_CHANGED, reinterpret_cast<WPARAM>(box), 0);
  const auto c = Commands();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].code, 7);
  EXPECT_EQ(c[0].bytes, LayerPayload(2, 0, 1920, 0, 960, 540, 4, slot));
  ASSERT_GE(host.Count(UM_MESSAGE_BOX), 1);
  QString shown;
  for (const Msg& m : host.got)
    if (m.msg == UM_MESSAGE_BOX) shown = m.text;
  EXPECT_EQ(shown,
            QStringLiteral("The Number Of Layers Exceeded The Limit Of Screen\t\t\t\t\t  \r\nThe Layer Key Is:5"));
}

TEST_F(MainPage, ScreenLimitWithoutABoxClosesTheLayer) {
  for (int k = 0; k < 4; ++k) OpenKey(k);
  // A layer opened in the state that never got a box (box creation failed).
  LayerRecord& l = State().mainBlocks[1].layers[6];
  l.VSONOFF = 1, l.VSHS = 10, l.VSVS = 10, l.VSHACT = 100, l.VSVACT = 100, l.VSKEY = 6;
  ASSERT_EQ(page->LayerBox(6), nullptr);
  RecordingLink::Clear();
  EXPECT_TRUE(page->EnforceScreenLayerLimit(6, false));
  EXPECT_EQ(+l.VSONOFF, 0);
  const auto c = Commands();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].code, 7);
  EXPECT_EQ(c[0].bytes[26], 0);  // sent closed
  EXPECT_GE(host.Count(UM_MESSAGE_BOX), 1);
}

TEST_F(MainPage, ToolBarLayoutAndModes) {
  page->resize(1000, 600);
  // bw = (1000 - 95) / 16 = 56, rows 72 high, squares 96, side buttons 28 x 39.
  EXPECT_EQ(page->Tool(0)->geometry(), QRect(5, 600 - 8 - 72, 56, 72));
  EXPECT_EQ(page->Tool(13)->geometry(), QRect(5 + 13 * 61, 600 - 8 - 72, 56, 72));
  EXPECT_EQ(page->Tool(15)->geometry(), QRect(5 + 101, 600 - 8 - 96, 96, 96));
  EXPECT_EQ(page->Tool(19)->geometry(), QRect(1000 - 8 - 28, 600 - 47, 28, 39));
  EXPECT_EQ(page->Tool(23)->geometry().left(), 1000 - 140);
  EXPECT_EQ(page->Tool(23)->geometry().right() + 1, 1000 - 8);
  page->SwitchEditMode(MAIN_MODE_KEYER);
  EXPECT_EQ(page->EditMode(), MAIN_MODE_LAYERS);
  for (int n = 0; n < kToolCount; ++n) EXPECT_EQ(page->Tool(n)->isVisible(), n == 19 || n == 20) << n;
  page->SwitchEditMode(MAIN_MODE_OUTPUTS);
  EXPECT_TRUE(page->Tool(14)->isVisible());
  EXPECT_FALSE(page->Tool(0)->isVisible());
  EXPECT_FALSE(page->Tool(22)->isVisible());
}

TEST_F(MainPage, SwitchingTheLastOutputOffClearsTheLayers) {
  OpenKey(0);
  RecordingLink::Clear();
  SendMessage(page, UM_OUTPUT_SWITCH, 0, 0);
  const auto c = Commands();
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0].code, 13);  // Clear All first, then the output itself
  EXPECT_EQ(c[1].code, 9);
  EXPECT_EQ(c[1].bytes[2], 0);
  EXPECT_EQ(c[1].bytes[24], 0);
  EXPECT_EQ(+State().mainBlocks[1].layers[0].VSONOFF, 0);
}

TEST_F(MainPage, GalleryPictureWithFourLayersAndTwoOutputs) {
  EnableOutput(1, 1920);
  page->RebuildOutputCells(1);
  for (int k = 0; k < 3; ++k) OpenKey(k);
  OpenKey(4);
  QCoreApplication::processEvents();
  QImage shot = host.grab().toImage();
  {
    // A layer box shows through its own native live view and label window, which a widget grab
    // cannot see: they are put in as they present themselves with the live preview off.
    QPainter p(&shot);
    for (int q = 0; q < 16; ++q) {
      CCell* b = page->LayerBox(q);
      if (!b || b->IsHidden()) continue;
      const QRect r = b->GetCanvasRect().ToQRect().translated(page->Canvas()->mapTo(&host, QPoint(0, 0)));
      p.fillRect(r, ToQColor(b->GetFillColor()));
      p.setPen(ToQColor(b->IsSelected() ? 0x0000FF : 0xC0C0C0));
      p.drawRect(r.adjusted(0, 0, -1, -1));
      if (const QWidget* label = b->Overlay()) {
        const QPoint at = label->isWindow() ? host.mapFromGlobal(label->pos()) : label->mapTo(&host, QPoint(0, 0));
        p.drawImage(at, b->Overlay()->Render());
      }
    }
  }
  const QString dir = QStringLiteral(ZEB_BIN_DIR "/../gallery");
  QDir().mkpath(dir);
  EXPECT_TRUE(shot.save(dir + QStringLiteral("/layerpages_main_four_layers.png")));
  int open = 0;
  for (const LayerRecord& l : State().mainBlocks[1].layers) open += l.VSONOFF;
  EXPECT_EQ(open, 4);
}

namespace {
int Field24(const Bytes& p, int at) { return p[at] | (p[at + 1] << 8) | (p[at + 2] << 16); }
}  // namespace

TEST_F(MainPage, EdgeToolsMoveTheSelectedLayer) {
  EnableOutput(1, 1920);
  page->RebuildOutputCells(1);
  auto setUp = [&] {
    for (int s : {0, 1}) {
      LayerRecord& l = State().mainBlocks[1].layers[s];
      l.VSONOFF = 1, l.VSBOARDSLOT = 2, l.VSBOARDINDEX = 0;
    }
    LayerRecord& a = State().mainBlocks[1].layers[0];
    a.VSHS = 1000, a.VSVS = 100, a.VSHACT = 300, a.VSVACT = 300;
    LayerRecord& b = State().mainBlocks[1].layers[1];
    b.VSHS = 500, b.VSVS = 300, b.VSHACT = 400, b.VSVACT = 200;
    page->RebuildLayerCells();
    SendMessage(page, UM_CELL_SELECTED, reinterpret_cast<WPARAM>(page->LayerBox(1)));
    RecordingLink::Clear();
  };
  // Layer 1 at (500, 300) 400 x 200; layer 0 spans x 1000..1300, y 100..400; outputs 0..3840 x 0..1080.
  struct Case {
    int tool, x, y;
  };
  const Case cases[] = {
      {6, 0, 300},     // no edge between 0 and 500: to 0
      {7, 500, 0},     // no edge between 0 and 300: to 0
      {8, 600, 300},   // the nearest edge right of 900 is layer 0's left, 1000
      {9, 500, 880},   // the nearest edge below 500 is the outputs' bottom, 1080
      {10, 0, 300},    // outermost left output edge
      {11, 500, 0},    // outermost top
      {12, 3440, 300}, // outermost right 3840 less the width
      {13, 500, 880},  // outermost bottom 1080 less the height
  };
  for (const Case& k : cases) {
    setUp();
    page->OnToolCommand(IDC_TOOL_FIRST + k.tool);
    const auto c = Commands();
    SCOPED_TRACE(k.tool);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].code, 7);
    EXPECT_EQ(c[0].bytes[30], 1);
    EXPECT_EQ(Field24(c[0].bytes, 14), k.x);
    EXPECT_EQ(Field24(c[0].bytes, 17), k.y);
    EXPECT_EQ(Field24(c[0].bytes, 20), 400);
  }
}

TEST_F(MainPage, FillTwiceGivesTheRectangleBack) {
  LayerRecord& l = State().mainBlocks[1].layers[0];
  l.VSONOFF = 1, l.VSBOARDSLOT = 2, l.VSHS = 500, l.VSVS = 300, l.VSHACT = 400, l.VSVACT = 200;
  page->RebuildLayerCells();
  SendMessage(page, UM_CELL_SELECTED, reinterpret_cast<WPARAM>(page->LayerBox(0)));
  RecordingLink::Clear();
  page->OnToolCommand(IDC_TOOL_FIRST + 4);
  EXPECT_EQ(+l.VSHS, 0);
  EXPECT_EQ(+l.VSHACT, 1920);
  EXPECT_EQ(+l.VSVACT, 1080);
  page->OnToolCommand(IDC_TOOL_FIRST + 4);
  EXPECT_EQ(+l.VSHS, 500);
  EXPECT_EQ(+l.VSVS, 300);
  EXPECT_EQ(+l.VSHACT, 400);
  EXPECT_EQ(+l.VSVACT, 200);
  EXPECT_EQ(Commands().size(), 2u);
}

TEST_F(MainPage, FirstLayoutOnEightBoardsSendsOutputsAndOneWallLayer) {
  for (int o = 0; o < 8; ++o) {
    State().boards[o].OPBOARDACKED = 1;
    State().boards[o].OPBOARDSLOT = std::uint8_t(o);
    State().mainBlocks[1].outputs[o].OPBOARDSLOT = std::uint8_t(o);
  }
  page->SwitchEditMode(MAIN_MODE_OUTPUTS);
  page->ShowLayerCells(false);
  RecordingLink::Clear();
  page->OnToolCommand(IDC_TOOL_FIRST + 15);
  for (int o = 0; o < 8; ++o) {
    const OutputRecord& r = State().mainBlocks[1].outputs[o];
    EXPECT_EQ(+r.OUTPUTHS, (o % 4) * 1920) << o;
    EXPECT_EQ(+r.OUTPUTVS, (o / 4) * 1080) << o;
    EXPECT_EQ(+r.OUTPUTONOFF, 1);
    EXPECT_EQ(+r.OUTPUTDISPHACT, 1920);
  }
  const auto sections = RecordingLink::Of(Sent::Section);
  ASSERT_EQ(sections.size(), 1u);
  EXPECT_EQ(sections[0].code, 9);
  const auto c = Commands();
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[0].code, 13);
  EXPECT_EQ(c[1].code, 7);
  EXPECT_EQ(c[1].bytes, LayerPayload(2, 0, 0, 0, 960, 540, 0, 0));
  EXPECT_EQ(c[2].code, 7);
  EXPECT_EQ(c[2].bytes, LayerPayload(2, 0, 0, 0, 7680, 2160, 0, 0));
}


TEST_F(MainPage, CopyIsMirroredAboutHalfTheSpanUnlessTheAxisCutsTheSource) {
  // Outputs over 0..7680: the axis lies at 3840.
  for (int o = 1; o < 4; ++o) EnableOutput(o, 1920 * o);
  struct Case {
    int x, preference, copyX;
  };
  const Case cases[] = {{1000, 0, 5880},   // wholly left of the axis: mirrored, right edge at 6680
                        {3500, 0, 4300},   // cut by the axis: beside
                        {1000, 1, 1800}};  // preference 1: always beside
  for (const Case& k : cases) {
    SCOPED_TRACE(k.x);
    for (LayerRecord& l : State().mainBlocks[1].layers) l.VSONOFF = 0;
    GetSystemContext().preferences[1] = std::uint8_t(k.preference);
    OpenAt(0, k.x, 100, 800, 400);
    page->OnToolCommand(IDC_TOOL_FIRST + 21);
    const auto c = Commands();
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].code, 7);
    EXPECT_EQ(c[0].bytes, LayerPayload(2, 0, k.copyX, 100, 800, 400, 1, 1, 0, 0));
    EXPECT_EQ(page->SelectedLayer(1), 1);
  }
  // With every slot open the copy has nowhere to go.
  for (int s = 0; s < 16; ++s) State().mainBlocks[1].layers[s].VSONOFF = 1;
  page->OnToolCommand(IDC_TOOL_FIRST + 21);
  EXPECT_TRUE(Commands().empty());
}

TEST_F(MainPage, CopyProgramDataSendsKeysThenBlockOnOkAndNothingOnCancel) {
  OpenKey(0);
  DisplayBlock& program = State().mainBlocks[0];
  // On input 0, as the page shows it once it rebuilt its boxes after the copy.
  program.layers[4].VSONOFF = 1, program.layers[4].VSHS = 640, program.layers[4].VSBOARDSLOT = 2;
  program.outputs[2].OUTPUTONOFF = 1;
  const DisplayBlock before = State().mainBlocks[1];
  RecordingLink::Clear();
  {
    test::BoxAnswers box({false});
    page->OnToolCommand(IDC_TOOL_FIRST + 23);
    ASSERT_EQ(box.texts.size(), 1u);
    EXPECT_EQ(box.texts[0], g_uiTexts[28]);
    EXPECT_TRUE(RecordingLink::Of(Sent::Section).empty());
    EXPECT_EQ(std::memcmp(&State().mainBlocks[1], &before, sizeof(DisplayBlock)), 0);
  }
  test::BoxAnswers box({true});
  page->OnToolCommand(IDC_TOOL_FIRST + 23);
  const auto sections = RecordingLink::Of(Sent::Section);
  ASSERT_EQ(sections.size(), 2u);
  EXPECT_EQ(sections[0].code, 3);  // the colour keys of bank 1, then the block
  EXPECT_EQ(sections[1].code, 2);
  EXPECT_EQ(std::memcmp(&State().mainBlocks[1], &program, sizeof(DisplayBlock)), 0);
  EXPECT_EQ(+page->EditCopy(2).enabled, 1);
  EXPECT_EQ(+page->EditCopy(0).enabled, 0);
  const Msg* refresh = host.Last(UM_REFRESH_WINDOWS);
  ASSERT_NE(refresh, nullptr);
  EXPECT_EQ(refresh->w, 3u);
}

TEST_F(MainPage, PositionTemplatesApplyPositionSizeOrBoth) {
  struct Case {
    Rect layer;
    LPARAM flags;
    Rect result;
  };
  const Case cases[] = {{{0, 0, 1920, 1080}, 2, {100, 100, 2020, 1180}},  // position only
                        {{50, 60, 350, 260}, 1, {50, 60, 1010, 600}},     // size only
                        {{50, 60, 350, 260}, 3, {100, 100, 1060, 640}}};  // both
  for (const Case& k : cases) {
    SCOPED_TRACE(k.flags);
    OpenAt(0, k.layer.left, k.layer.top, k.layer.Width(), k.layer.Height());
    page->ApplyPositionTemplate({100, 100, 1060, 640}, k.flags);
    const auto c = Commands();
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].bytes, LayerPayload(2, 0, k.result.left, k.result.top, k.result.Width(), k.result.Height(), 0, 0, 0, 0));
  }
}

TEST_F(MainPage, PositionTemplateOnAnotherLayersPlaceAsksFirst) {
  OpenAt(3, 100, 100, 960, 540, false);   // another open layer already there
  OpenAt(5, 100, 100, 960, 540, false);   // closed below: does not count
  State().mainBlocks[1].layers[5].VSONOFF = 0;
  OpenAt(0, 0, 0, 300, 300);
  {
    test::BoxAnswers box({false});
    page->ApplyPositionTemplate({0, 0, 300, 300}, 3);  // the layer's own rectangle asks nothing
    EXPECT_TRUE(box.texts.empty());
    EXPECT_EQ(Commands().size(), 1u);
    page->ApplyPositionTemplate({100, 100, 1060, 640}, 3);
    ASSERT_EQ(box.texts.size(), 1u);
    EXPECT_EQ(box.texts[0], g_uiTexts[173]);
    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(+State().mainBlocks[1].layers[0].VSHACT, 300);
  }
  test::BoxAnswers box({true});
  page->ApplyPositionTemplate({100, 100, 1060, 640}, 3);
  EXPECT_EQ(Commands().size(), 1u);
  EXPECT_EQ(+State().mainBlocks[1].layers[0].VSHACT, 960);
}

// Captures answer the template store found through the page host, as the Main bus.
TEST_F(MainPage, CapturesAnswerWithRectanglesOrSlots) {
  PageHost pages;
  TemplateStore store;
  pages.Register(page, -1, {});
  pages.Register(&store, -1, {});
  using Answer = TemplateStore::Answer;
  const auto is = [](const Answer* a, char kind, std::vector<int> data) {
    return a && a->kind == kind && a->from == KeyBus::Main && a->data == data;
  };
  page->CapturePositionTemplate(true);  // no open layer: an empty answer
  EXPECT_TRUE(is(store.Last(), 'p', {}));
  OpenAt(2, 10, 20, 300, 200, false);
  OpenAt(7, 40, 50, 600, 400);
  State().mainBlocks[1].layers[2].VSZOOMONOFF = 1;
  State().mainBlocks[1].layers[7].VSZOOMONOFF = 1;
  page->CapturePositionTemplate(true);
  EXPECT_TRUE(is(store.Last(), 'p', {10, 20, 310, 220, 40, 50, 640, 450}));
  page->CapturePositionTemplate(false);
  EXPECT_TRUE(is(store.Last(), 'p', {40, 50, 640, 450}));
  page->CaptureZoomTemplate(true);
  EXPECT_TRUE(is(store.Last(), 'z', {2, 7}));

  // Nothing zoomed: the two texts, and no answer.
  g_uiTexts[24] = UiTextEnglish(24);
  g_uiTexts[25] = UiTextEnglish(25);
  State().mainBlocks[1].layers[2].VSZOOMONOFF = 0;
  State().mainBlocks[1].layers[7].VSZOOMONOFF = 0;
  const std::size_t answers = store.answers.size();
  test::BoxAnswers box({true, true});
  page->CaptureZoomTemplate(true);
  page->CaptureZoomTemplate(false);
  EXPECT_EQ(box.texts, (std::vector<QString>{QStringLiteral("The Layers Zoom Are Off"), QStringLiteral("The Layer Zoom Is Off")}));
  EXPECT_EQ(store.answers.size(), answers);
  // A closed selection captures nothing and says nothing.
  State().mainBlocks[1].layers[7].VSONOFF = 0;
  page->CapturePositionTemplate(false);
  EXPECT_EQ(store.answers.size(), answers);
}

TEST_F(MainPage, KeyLampsFollowTheOpenLayersAndTheSelection) {
  OpenAt(5, 500, 0, 100, 100, false);
  OpenAt(3, 0, 0, 100, 100);  // slot 3 carries number 3: key 56
  CSystemContext& c = GetSystemContext();
  page->UpdateLayerKeyLamps();
  page->UpdateOutputKeyLamps();
  struct Lamp {
    int key, lampB, mode;
  };
  const Lamp lamps[] = {{56, 1, 4}, {58, 1, 0}, {53, 0, 0}, {39, 1, 4}, {40, 0, 0}};
  for (const Lamp& l : lamps) {
    EXPECT_EQ(c.keys[l.key].lampB, l.lampB) << l.key;
    EXPECT_EQ(c.keys[l.key].mode, l.mode) << l.key;
    EXPECT_EQ(c.keys[l.key].changed, 1) << l.key;
  }
  // While the keys address the AUX screen, and without a current machine, nothing is written.
  c.keys[56].changed = 0;
  c.keyScreen = KeyBus::Aux;
  page->UpdateLayerKeyLamps();
  EXPECT_EQ(c.keys[56].changed, 0);
  c.keyScreen = KeyBus::None;
  c.machines.begin()->current = 0;
  const int pushes = host.Count(UM_KEYBOARD);
  page->UpdateLayerKeyLamps();
  page->UpdateOutputKeyLamps();
  EXPECT_EQ(c.keys[56].changed, 0);
  EXPECT_EQ(host.Count(UM_KEYBOARD), pushes);
}

namespace {
// What the output page sends with UM_OUTPUT_DROP: {machine number, output number} and a screen point.
struct OutputDrop {
  std::int32_t machine, output;
};
}  // namespace

TEST_F(MainPage, DroppedOutputIsSwitchedOnWhereItLandsWithoutACommand) {
  // Output 2 is off in bank 1; its board (a DVI output board) sits in slot 5.
  MachineState& s = State();
  s.boards[2].OPBOARDSLOT = 5, s.boards[2].OPBOARDINDEX = 0, s.boards[2].OPBOARDTYPE = 2, s.boards[2].OPBOARDACKED = 1;
  OutputRecord& r = s.mainBlocks[1].outputs[2];
  r.OUTPUTHACT = 1920, r.OUTPUTVACT = 1080, r.OUTPUTDISPHACT = 1920, r.OUTPUTDISPVACT = 1080;
  EnableOutput(1, 1920);
  page->RebuildOutputCells(1);
  page->ShowLayerCells(false);  // the OUTPUT page, as the main window opens it
  page->SwitchEditMode(MAIN_MODE_OUTPUTS);
  host.got.clear();
  RecordingLink::Clear();
  const OutputDrop drop{0, 2};
  const QPoint at = page->mapToGlobal(QPoint(100, 50));
  const std::int32_t point[2] = {at.x(), at.y()};
  SendMessage(page, UM_OUTPUT_DROP, reinterpret_cast<WPARAM>(&drop), reinterpret_cast<LPARAM>(point));

  // Placed at the client point times the zoom (6.0), on the board's own source.
  EXPECT_EQ(+r.OUTPUTONOFF, 1);
  EXPECT_EQ(+r.OPBOARDSLOT, 5);
  EXPECT_EQ(+r.OPBOARDINDEX, 0);
  EXPECT_EQ(+r.OUTPUTHS, 600);
  EXPECT_EQ(+r.OUTPUTVS, 300);
  CCell* box = page->OutputBox(1, 2);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetName(), QStringLiteral("Output-3:DVI"));
  EXPECT_EQ(box->GetItemId(), 0x0005);
  EXPECT_FALSE(box->IsHidden());
  EXPECT_FALSE(box->IsLocked());  // output mode: an active box
  EXPECT_TRUE(box->IsSelected());
  const Rect d = box->GetDeviceRect();
  const Point origin = box->GetViewOrigin();
  const Rect wall{d.left - origin.x, d.top - origin.y, d.right - origin.x, d.bottom - origin.y};
  EXPECT_EQ(wall, (Rect{600, 300, 2520, 1380}));
  // The selection shows the output in the output panel.
  const std::vector<test::RoleCall> shownCalls = roles.Of("ShowOutput");
  ASSERT_FALSE(shownCalls.empty());
  const test::RoleCall* shown = &shownCalls.back();
  EXPECT_EQ(shown->a, 2);
  {
    // x, y (32-bit), width, height and the display window (16-bit), the on byte, then padding to 24.
    const auto at32 = [&](int o) { std::int32_t v; std::memcpy(&v, shown->bytes.data() + o, 4); return v; };
    const auto at16 = [&](int o) { std::uint16_t v; std::memcpy(&v, shown->bytes.data() + o, 2); return int(v); };
    EXPECT_EQ(at32(0), 600);
    EXPECT_EQ(at32(4), 300);
    EXPECT_EQ(at16(8), 1920);
    EXPECT_EQ(at16(10), 1080);
    EXPECT_EQ(shown->bytes[20], 1);
    EXPECT_EQ((std::array<int, 3>{shown->bytes[21], shown->bytes[22], shown->bytes[23]}), (std::array<int, 3>{0, 0, 0}));
  }
  EXPECT_EQ(page->SelectedOutput(1), 2);
  // Nothing leaves for the machine; the edit copy holds the output for Send Output Data.
  EXPECT_TRUE(Commands().empty());
  EXPECT_EQ(+page->EditCopy(2).enabled, 1);
  EXPECT_EQ(+page->EditCopy(2).x, 600);
  EXPECT_EQ(+page->EditCopy(2).y, 300);

  // A picture of the page after the drop, for a person to look at.
  QCoreApplication::processEvents();
  const QString dir = QStringLiteral(ZEB_BIN_DIR "/../gallery");
  QDir().mkpath(dir);
  EXPECT_TRUE(host.grab().save(dir + QStringLiteral("/layerpages_main_output_drop.png")));

  // Send Output Data sends the dropped output as it stands: on, where it was dropped.
  page->OnToolCommand(IDC_TOOL_FIRST + 14);
  const auto sections = RecordingLink::Of(test::Sent::Section);
  ASSERT_EQ(sections.size(), 1u);
  EXPECT_EQ(sections[0].code, 9);
  EXPECT_EQ(+r.OUTPUTONOFF, 1);
  EXPECT_EQ(+r.OUTPUTHS, 600);
  EXPECT_EQ(+r.OUTPUTVS, 300);
}

TEST_F(MainPage, OutputDroppedAgainReusesItsBoxAndKeepsItsPlace) {
  EnableOutput(1, 1920);
  page->RebuildOutputCells(1);
  CCell* before = page->OutputBox(1, 1);
  SendMessage(page, UM_OUTPUT_SWITCH, 1, 0);
  ASSERT_TRUE(before->IsHidden());
  RecordingLink::Clear();
  const OutputDrop drop{0, 1};
  const QPoint at = page->mapToGlobal(QPoint(10, 10));
  const std::int32_t point[2] = {at.x(), at.y()};
  SendMessage(page, UM_OUTPUT_DROP, reinterpret_cast<WPARAM>(&drop), reinterpret_cast<LPARAM>(point));
  EXPECT_EQ(page->OutputBox(1, 1), before);
  EXPECT_FALSE(before->IsHidden());
  EXPECT_TRUE(before->IsLocked());  // layer mode: a passive outline
  const OutputRecord& r = State().mainBlocks[1].outputs[1];
  EXPECT_EQ(+r.OUTPUTONOFF, 1);
  EXPECT_EQ(+r.OUTPUTHS, 1920);
  EXPECT_EQ(+r.OUTPUTVS, 0);
  EXPECT_TRUE(Commands().empty());
}

TEST_F(MainPage, OutputDropsThatAreIgnored) {
  MachineRecord other;
  std::strcpy(other.ipText, "127.0.0.2");
  other.number = 1;
  other.state.boards[3].OPBOARDACKED = 1;
  GetSystemContext().machines.push_back(other);
  State().boards[3].OPBOARDACKED = 1;
  struct Case {
    const char* what;
    OutputDrop drop;
  } cases[] = {
      {"no machine with that number", {7, 3}},
      {"output number past 7", {0, 8}},
      {"negative output number", {0, -1}},
      {"output already on", {0, 0}},
      {"a machine that is not the current one", {1, 3}},
  };
  const std::int32_t point[2] = {200, 200};
  for (const Case& c : cases) {
    const DisplayBlock before = State().mainBlocks[1];
    const DisplayBlock otherBefore = GetSystemContext().machines[1].state.mainBlocks[1];
    host.got.clear();
    roles.calls.clear();
    SendMessage(page, UM_OUTPUT_DROP, reinterpret_cast<WPARAM>(&c.drop), reinterpret_cast<LPARAM>(point));
    EXPECT_EQ(std::memcmp(&before, &State().mainBlocks[1], sizeof before), 0) << c.what;
    EXPECT_EQ(std::memcmp(&otherBefore, &GetSystemContext().machines[1].state.mainBlocks[1], sizeof before), 0)
        << c.what;
    EXPECT_EQ(page->OutputBox(1, 3), nullptr) << c.what;
    EXPECT_TRUE(roles.Of("ShowOutput").empty()) << c.what;
    EXPECT_TRUE(Commands().empty()) << c.what;
  }
}

TEST_F(MainPage, ScreenLimitCountsOpenLayersOverlappingEnabledScreensOnly) {
  // Screens: output 0 at (0, 0) and output 1 at (1920, 0), both 1920 x 1080; output 2 at
  // (0, 1080) is present but off. Slot 15 is the layer being checked.
  EnableOutput(1, 1920);
  EnableOutput(2, 0);
  OutputRecord& off = State().mainBlocks[1].outputs[2];
  off.OUTPUTVS = 1080, off.OUTPUTONOFF = 0;
  struct Case {
    const char* what;
    std::vector<Rect> others;  // the other open layers
    Rect layer;
    bool refused;
  };
  const Rect onOutput0{100, 100, 500, 400}, onOutput1{2000, 100, 2400, 400}, onOff{100, 1200, 500, 1500};
  const std::vector<Rect> four0(4, onOutput0), three0(3, onOutput0), four1(4, onOutput1), three1(3, onOutput1);
  std::vector<Rect> threeEach = three0;
  threeEach.insert(threeEach.end(), three1.begin(), three1.end());
  std::vector<Rect> fourOn1ThreeOn0 = four1;
  fourOn1ThreeOn0.insert(fourOn1ThreeOn0.end(), three0.begin(), three0.end());
  const Case cases[] = {
      {"a fifth layer on a screen", four0, {0, 0, 960, 540}, true},
      {"a fourth layer on a screen", three0, {0, 0, 960, 540}, false},
      {"sharing only the screen's edge", four0, {1920, 0, 2880, 540}, false},
      {"others sharing only its edge", std::vector<Rect>(4, {1440, 0, 1920, 540}), {2000, 0, 2880, 540}, false},
      {"over two screens, three others on each", threeEach, {1800, 100, 2100, 400}, false},
      {"over two screens, four others on one", fourOn1ThreeOn0, {1800, 100, 2100, 400}, true},
      {"a screen that is off", std::vector<Rect>(4, onOff), {0, 1100, 960, 1640}, false},
      {"an empty layer overlaps nothing", four0, {300, 300, 300, 900}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    for (LayerRecord& l : State().mainBlocks[1].layers) l.VSONOFF = 0;
    auto open = [](int s, const Rect& r) {
      LayerRecord& l = State().mainBlocks[1].layers[s];
      l.VSONOFF = 1, l.VSHS = r.left, l.VSVS = r.top, l.VSHACT = r.Width(), l.VSVACT = r.Height();
    };
    for (std::size_t i = 0; i < k.others.size(); ++i) open(int(i), k.others[i]);
    open(15, k.layer);
    EXPECT_EQ(page->EnforceScreenLayerLimit(15, false), k.refused);
    EXPECT_EQ(Commands().size(), k.refused ? 1u : 0u);
  }
}

TEST_F(MainPage, ScreenLimitWithTheCloseFlagClosesANewLayerAndRemovesItsBox) {
  for (int k = 0; k < 4; ++k) OpenKey(k);
  OpenAt(5, 100, 100, 400, 300, false);  // a fifth layer on output 0, as just opened
  ASSERT_NE(page->LayerBox(5), nullptr);
  host.got.clear();
  roles.calls.clear();
  EXPECT_TRUE(page->EnforceScreenLayerLimit(5, true));
  EXPECT_EQ(+State().mainBlocks[1].layers[5].VSONOFF, 0);
  EXPECT_EQ(page->LayerBox(5), nullptr);
  const auto c = Commands();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].code, 7);
  EXPECT_EQ(c[0].bytes[26], 0);  // sent closed
  EXPECT_EQ(c[0].bytes[30], 5);
  EXPECT_EQ(host.Count(UM_MESSAGE_BOX), 1);
  EXPECT_TRUE(roles.Of("FollowSelection").empty());  // nothing to show: the layer is gone
}

// An output moved on the Main page may cover at most four open layers: four
// are fine and the move is sent; a fifth puts the output back where the
// machine has it, with the limit's message, and nothing is sent.
TEST_F(MainPage, OutputMoveIsRefusedOnlyWhenItWouldCoverAFifthLayer) {
  g_uiTexts[174] = UiTextEnglish(174);
  for (const int layers : {4, 5}) {
    SCOPED_TRACE(::testing::Message() << layers << " layers under the moved output");
    for (int s = 0; s < 16; ++s) State().mainBlocks[1].layers[s].VSONOFF = 0;
    // Layers 0..3 lie on output 0 right of x 960; layer 4 lies on output 1 only.
    const int rows[5][2] = {{1000, 0}, {1000, 250}, {1000, 500}, {1000, 750}, {2100, 0}};
    for (int s = 0; s < layers; ++s) OpenAt(s, rows[s][0], rows[s][1], 400, 200, false);
    EnableOutput(1, 1920);
    page->RebuildOutputCells(1);
    page->SwitchEditMode(MAIN_MODE_OUTPUTS);
    CCell* box = page->OutputBox(1, 1);
    ASSERT_NE(box, nullptr);
    const Point o = box->GetViewOrigin();
    host.got.clear();
    RecordingLink::Clear();
    box->SetDeviceRect({o.x + 960, o.y, o.x + 2880, o.y + 1080});  // dragged half onto output 0
    SendMessage(page, UM_CELL_CHANGED, reinterpret_cast<WPARAM>(box), 1);  // a plain box: an output
    const OutputRecord& r = State().mainBlocks[1].outputs[1];
    if (layers == 4) {
      EXPECT_EQ(+r.OUTPUTHS, 960);
      EXPECT_EQ(host.Count(UM_MESSAGE_BOX), 0);
      EXPECT_FALSE(Commands().empty());
    } else {
      EXPECT_EQ(+r.OUTPUTHS, 1920);
      EXPECT_EQ(+page->EditCopy(1).x, 1920);
      EXPECT_EQ(host.Count(UM_MESSAGE_BOX), 1);
      EXPECT_TRUE(Commands().empty());
    }
    page->SwitchEditMode(MAIN_MODE_LAYERS);
  }
}

// An output switched on or off redraws the output page's card, after the
// switch's own work (as a posted message would).
TEST_F(MainPage, AnOutputSwitchedRedrawsTheOutputCardLater) {
  EnableOutput(1, 1920);
  page->RebuildOutputCells(1);
  roles.calls.clear();
  page->SetOutputEnabled(1, 0, 0);
  EXPECT_TRUE(std::none_of(roles.calls.begin(), roles.calls.end(),
                           [](const test::RoleCall& c) { return c.what == "RedrawOutputCard"; }));
  EXPECT_EQ(roles.Of("RedrawOutputCard").size(), 1u);
}
