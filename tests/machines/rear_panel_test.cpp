// The rear panel: slot and port rectangles of the three chassis against values
// worked out by hand from the layout rules, labels, the 4K connector rule,
// output states, the clicks' messages, and the pictures in the gallery.
#include <QCoreApplication>
#include <QWidget>

#include "machines/rear_panel.h"
#include "machines_fixture.h"
#include "platform/messages.h"
#include "tests/support/role_recorder.h"
#include "tests/ui/gallery.h"

using machines_test::MachinesTest;
using zeb::Rect;

namespace {

using zeb::test::RoleCall;

// Stands in for the main window: writes what the panel posts to it into the
// log the layer pages' stand-ins write their calls to, as {"post", msg, wParam}.
class Recorder : public QWidget, public zeb::MessageTarget {
 public:
  explicit Recorder(zeb::test::RoleLog& log) : log_(log) {}
  zeb::LRESULT HandleMessage(unsigned msg, zeb::WPARAM w, zeb::LPARAM l) override {
    EXPECT_EQ(l, 0);
    log_.calls.push_back({"post", static_cast<int>(msg), static_cast<int>(w)});
    return 0;
  }
  zeb::test::RoleLog& log_;

 protected:
  bool event(QEvent* e) override { return zeb::DeliverMessageEvent(this, e) || QWidget::event(e); }
};

// The Destination page the panel sits on, registered with the main window's host.
class DestinationPage : public QWidget, public zeb::PageClient {
 public:
  using QWidget::QWidget;
  MBaseDialog* PageWindow() override { return nullptr; }
};

class RearPanelTest : public MachinesTest {
 protected:
  void SetUp() override {
    MachinesTest::SetUp();
    m = &AddMachine("127.0.0.3", 1, {2, 0, 0, 0, 0, 3}, "", true, true, "K");
    for (auto& in : m->state.inputs) in.IPBOARDSLOT = in.IPBOARDINDEX = 0xFF;
    for (auto& b : m->state.boards) b.OPBOARDSLOT = b.OPBOARDINDEX = 0xFF;
  }
  void SetModel(int model) { m->state.controlBoardInfo.infoVersionA = static_cast<std::uint16_t>(model << 12 | 0x123); }
  void Input(int pos, int slot, int port, int type, int number, int w = 0, int h = 0, int mode = 0) {
    InputRecord& in = m->state.inputs[pos];
    in.IPBOARDSLOT = std::uint8_t(slot);
    in.IPBOARDINDEX = std::uint8_t(port);
    in.IPBOARDTYPE = std::uint8_t(type);
    in.inputNumber = std::uint8_t(number);
    in.IPBOARD4KPort = std::uint8_t(mode);
    in.IPBOARDCAPHACTSTD = std::uint16_t(w);
    in.IPBOARDCAPVACTSTD = std::uint16_t(h);
  }
  void Board(int k, int slot, int first, int code, int status = 0) {
    BoardSlot& b = m->state.boards[k];
    b.OPBOARDSLOT = std::uint8_t(slot);
    b.OPBOARDINDEX = std::uint8_t(first);
    b.OPBOARDTYPE = std::uint8_t(code);
    b.boardVersion = std::uint16_t(status);
  }
  // A view of the given size showing the machine as the device events build it.
  void Show(ZEB_MachineBackDlg& v, int w, int h) {
    v.resize(w, h);
    v.ApplyModel();
    v.LayoutOutputs();
    v.LayoutInputs();
  }
  MachineRecord* m = nullptr;
};

TEST_F(RearPanelTest, SlotRectanglesOfEachChassis) {
  // Models 5 and 6 at 1100 x 420: h = 378 / 8 = 47, w = 545; rows 53 apart from y 4.
  // Model 8 at 1200 x 600: c = 1172 / 15 = 78, columns 80 apart from x 1196 leftwards, bottom 500.
  struct Case { int model, slot; Rect r; } cases[] = {
      {5, 0, {551, 4, 1096, 51}},   {5, 2, {551, 110, 1096, 157}}, {5, 3, {4, 4, 549, 51}},
      {5, 15, {4, 640, 549, 687}},                                          // below the view, placed all the same
      {6, 3, {551, 163, 1096, 210}}, {6, 4, {4, 4, 549, 51}},   {6, 11, {4, 375, 549, 422}},
      {6, 12, {551, 265, 1096, 312}},                                       // bottom of the right column
      {6, 13, {4, 481, 549, 528}},
      {8, 0, {1118, 0, 1196, 500}}, {8, 4, {798, 0, 876, 500}}, {8, 5, {0, 0, 0, 0}},  // slot 5: no place
      {8, 6, {718, 0, 796, 500}},   {8, 15, {-2, 0, 76, 500}},
  };
  for (const Case& c : cases) {
    SetModel(c.model);
    ZEB_MachineBackDlg v;
    if (c.model == 8) v.resize(1200, 600);
    else v.resize(1100, 420);
    v.ApplyModel();
    EXPECT_EQ(v.Model(), c.model);
    EXPECT_EQ(v.Slot(c.slot).slotRect, c.r) << "model " << c.model << " slot " << c.slot;
  }
  SetModel(7);
  ZEB_MachineBackDlg other;
  other.resize(1100, 420);
  other.ApplyModel();
  for (int i = 0; i < 16; ++i) EXPECT_TRUE(other.Slot(i).slotRect.IsEmpty()) << i;
}

TEST_F(RearPanelTest, PortRectanglesLabelsAndSignalsOfRowSlots) {
  SetModel(6);
  Board(3, 1, 0, 2);    // main output board at table position 3 in slot 1
  Board(4, 2, 2, 8);    // PVW + LOOP 1
  Board(5, 2, 0, 9);    // LOOP 2 + LOOP 3
  Input(0, 6, 0, 3, 4, 1920, 1080);  // HDMI with a signal
  Input(1, 6, 1, 1, 5);              // VGA without
  Input(2, 7, 1, 5, 6, 1280, 720);   // DP: moved, label 80 wide
  Input(3, 8, 0, 12, 7, 3840, 2160, 1);  // 4K on its DP connector
  Input(4, 12, 1, 13, 37);           // LINK2
  ZEB_MachineBackDlg v;
  Show(v, 1100, 420);
  // g = (545 - 434) / 3 = 37; ports 117 apart from slot left + 29; top = slot top + 8.
  struct Port { int slot, port; Rect pic, label; const char* text; } ports[] = {
      {1, 0, {580, 65, 660, 95}, {580, 97, 620, 127}, "MAIN4"},
      {1, 1, {697, 65, 777, 95}, {697, 97, 737, 127}, "AUX4"},
      {2, 0, {580, 118, 660, 148}, {580, 150, 620, 180}, "LOOP 2"},
      {2, 1, {697, 118, 777, 148}, {697, 150, 737, 180}, "LOOP 3"},
      {2, 2, {814, 118, 894, 148}, {814, 150, 854, 180}, "PVW"},
      {2, 3, {931, 118, 1011, 148}, {931, 150, 971, 180}, "LOOP 1"},
      {6, 0, {33, 118, 113, 148}, {33, 150, 73, 180}, "5"},
      {6, 1, {150, 118, 230, 148}, {150, 150, 190, 180}, "6"},
      // DP: half = 270, left = 4 + 95 + p * 270, label not narrowed.
      {7, 1, {369, 171, 449, 201}, {369, 203, 449, 233}, "7"},
      // 4K: HDMI on port 0, DP on port 1, both labelled with the one input.
      {8, 0, {99, 224, 179, 254}, {99, 256, 179, 286}, "8"},
      {8, 1, {369, 224, 449, 254}, {369, 256, 449, 286}, "8"},
      {12, 1, {697, 273, 777, 303}, {697, 305, 737, 335}, "LINK2"},
  };
  for (const Port& p : ports) {
    const RearSlot& s = v.Slot(p.slot);
    EXPECT_EQ(s.portRect[p.port], p.pic) << p.slot << "/" << p.port;
    EXPECT_EQ(s.labelRect[p.port], p.label) << p.slot << "/" << p.port;
    EXPECT_EQ(s.label[p.port], QString::fromLatin1(p.text)) << p.slot << "/" << p.port;
    EXPECT_NE(s.picture[p.port].image, nullptr) << p.slot << "/" << p.port;
  }
  const RearSlot& hdmi = v.Slot(6);
  EXPECT_EQ(hdmi.signal[0], 1);
  EXPECT_EQ(hdmi.resolution[0], "1920x1080");
  EXPECT_EQ(hdmi.resolutionRect[0], (Rect{33, 150, 113, 165}));
  EXPECT_EQ(hdmi.signal[1], 0);
  const RearSlot& k4 = v.Slot(8);
  EXPECT_EQ(k4.signal[0], 0);  // mode 1: the DP connector (port 1) shows the signal
  EXPECT_TRUE(k4.resolution[0].isEmpty());
  EXPECT_EQ(k4.signal[1], 1);
  EXPECT_EQ(k4.resolution[1], "3840x2160");
  EXPECT_EQ(k4.resolutionRect[1], (Rect{369, 256, 449, 278}));  // 22 high on the second connector
  EXPECT_TRUE(k4.portRect[2].IsEmpty());

  // A later single refresh in mode 0 moves the resolution to the HDMI connector.
  m->state.inputs[3].IPBOARD4KPort = 0;
  v.RefreshInput(3);
  EXPECT_EQ(k4.signal[0], 1);
  EXPECT_EQ(k4.resolution[0], "3840x2160");
  EXPECT_EQ(k4.signal[1], 0);
  EXPECT_TRUE(k4.resolution[1].isEmpty());

  // A wide view (slots over 640 px) keeps 80-px label boxes.
  ZEB_MachineBackDlg wide;
  Show(wide, 1400, 420);
  EXPECT_EQ(wide.Slot(6).labelRect[0].Width(), 80);
}

TEST_F(RearPanelTest, PortRectanglesOfColumnSlots) {
  SetModel(8);
  Board(0, 0, 0, 0);
  Input(0, 7, 0, 2, 0, 1024, 768);
  Input(1, 7, 1, 4, 1);
  Input(2, 9, 0, 5, 2);
  Input(3, 9, 1, 5, 3);
  Input(4, 10, 0, 12, 4, 3840, 2160, 1);
  Input(5, 5, 0, 3, 5);  // slot 5 has no place
  ZEB_MachineBackDlg v;
  Show(v, 1200, 600);
  // g = (500 - 357) / 3 = 47; ports 127 apart upwards from bottom 495; pictures turned (30 x 80).
  struct Port { int slot, port; Rect pic, label; } ports[] = {
      {0, 0, {1123, 415, 1153, 495}, {1155, 435, 1192, 475}},
      {0, 1, {1123, 288, 1153, 368}, {1155, 308, 1192, 348}},
      {7, 0, {643, 415, 673, 495}, {675, 435, 712, 475}},
      {7, 1, {643, 288, 673, 368}, {675, 308, 712, 348}},
      // DP: h2 = 231; port 0 at 338, any other port at 75.
      {9, 0, {483, 338, 513, 418}, {515, 358, 552, 398}},
      {9, 1, {483, 75, 513, 155}, {515, 95, 552, 135}},
      // 4K: DP above (port 0), HDMI below (port 1).
      {10, 0, {403, 75, 433, 155}, {435, 95, 472, 135}},
      {10, 1, {403, 338, 433, 418}, {435, 358, 472, 398}},
  };
  for (const Port& p : ports) {
    const RearSlot& s = v.Slot(p.slot);
    EXPECT_EQ(s.portRect[p.port], p.pic) << p.slot << "/" << p.port;
    EXPECT_EQ(s.labelRect[p.port], p.label) << p.slot << "/" << p.port;
    ASSERT_NE(s.picture[p.port].image, nullptr);
    EXPECT_EQ(s.picture[p.port].image->size(), QSize(72, 192));
  }
  // Ports of one socket kind share one decoded picture; another kind has its own.
  EXPECT_EQ(v.Slot(9).picture[0].image->constBits(), v.Slot(9).picture[1].image->constBits());
  EXPECT_EQ(v.Slot(9).picture[0].image->constBits(), v.Slot(10).picture[0].image->constBits());
  EXPECT_NE(v.Slot(9).picture[0].image->constBits(), v.Slot(10).picture[1].image->constBits());
  EXPECT_EQ(v.Slot(7).resolutionRect[1], (Rect{638, 523, 716, 538}));
  EXPECT_EQ(v.Slot(10).resolutionRect[0], (Rect{398, 504, 476, 519}));
  EXPECT_EQ(v.Slot(10).resolutionRect[1], (Rect{398, 532, 476, 554}));
  EXPECT_EQ(v.Slot(10).signal[0], 1);  // model 8: mode 1 is the DP connector, port 0
  EXPECT_EQ(v.Slot(10).signal[1], 0);
}

TEST_F(RearPanelTest, OutputStatesAndClicks) {
  SetModel(6);
  Board(0, 1, 0, 3, 0x005A);   // port 0 active, port 1 not
  Board(1, 1, 2, 8, 0xA000);   // port 3 active (LOOP 1)
  Board(2, 2, 0, 9);
  Board(3, 2, 2, 10);          // code 10: no page
  Input(0, 7, 2, 2, 9);
  zeb::test::RoleLog log;
  Recorder main(log);
  DestinationPage page(&main);
  zeb::PageHost host(&main);
  zeb::test::MainPageStandIn mainLayers(log);
  zeb::test::AuxPageStandIn auxLayers(log);
  zeb::test::PanelsStandIn inputs(log);
  host.Register(&auxLayers, -1, {});
  host.Register(&mainLayers, -1, {});
  host.Register(&inputs, -1, {});
  host.Register(&page, -1, {});
  ZEB_MachineBackDlg v(&page);
  Show(v, 1100, 700);  // rows tall enough that no label box reaches into the next row
  v.RefreshOutputStates();
  EXPECT_EQ(v.Slot(1).outputActive[0], 1);
  EXPECT_EQ(v.Slot(1).outputActive[1], 0);
  EXPECT_EQ(v.Slot(1).outputActive[2], 0);
  EXPECT_EQ(v.Slot(1).outputActive[3], 1);

  constexpr int kCmd = 0x111, kPage = 0x7000;
  // The page switch first, then the layer page of the bus picks the output (or the loop function),
  // or the inputs panel chooses the input's tile.
  const auto pick = [](int output, int bus) {
    RoleCall c{"PickOutput", output};
    c.bus = bus;
    return c;
  };
  const auto loop = [](int function) {
    RoleCall c{"PickLoopFunction", function};
    c.bus = 1;
    return c;
  };
  struct Click { int slot, port; bool onLabel; std::vector<RoleCall> want; } clicks[] = {
      {1, 0, false, {{"post", kCmd, kPage + 2}, pick(3, 0)}},          // MAIN: output page
      {1, 1, true, {{"post", kCmd, kPage + 6}, pick(3, 1)}},           // AUX of the same number
      {1, 2, false, {{"post", kCmd, kPage + 4}}},                      // PVW: presets page
      {1, 3, false, {{"post", kCmd, kPage + 6}, loop(0)}},             // LOOP 1
      {2, 0, false, {{"post", kCmd, kPage + 6}, loop(1)}},             // LOOP 2
      {2, 1, true, {{"post", kCmd, kPage + 6}, loop(2)}},              // LOOP 3
      {2, 2, false, {}},                                               // board code 10
      {7, 2, false, {{"post", kCmd, kPage + 5}, {"SelectInputTile", 7 | 2 << 8, 0}}},  // input: slot | port << 8
  };
  for (const Click& c : clicks) {
    log.calls.clear();
    const Rect& r = c.onLabel ? v.Slot(c.slot).labelRect[c.port] : v.Slot(c.slot).portRect[c.port];
    v.OnLButtonDown({r.left + 3, r.top + 3});
    QCoreApplication::processEvents();
    EXPECT_EQ(log.calls, c.want) << c.slot << "/" << c.port;
  }
}

// Colours of the drawing, and how many pixels of a colour a line or a box holds.
constexpr QRgb kOutputKind = qRgb(132, 217, 69), kInputKind = qRgb(86, 171, 228), kLinkKind = qRgb(192, 168, 16);
constexpr QRgb kActiveFrame = qRgb(0, 255, 0);
bool Near(QRgb a, QRgb b, int tolerance) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}
int CountIn(const QImage& img, const Rect& r, QRgb colour, int tolerance = 0) {
  int n = 0;
  for (int y = std::max(0, r.top); y < std::min(img.height(), r.bottom); ++y)
    for (int x = std::max(0, r.left); x < std::min(img.width(), r.right); ++x)
      if (Near(img.pixel(x, y), colour, tolerance)) ++n;
  return n;
}

// Each chassis at 1818 x 500, with its slots, ports and marks where the layout
// rules put them, worked out by hand:
//  models 5/6: slot h = 458 / 8 = 57, w = 904, rows 63 apart from y 4; right
//    column x 910..1814, left 4..908; ports 80 x 30 at left + 29 + p * 236,
//    top + 13; resolution text 15 high below the socket. Model 6 moves slot 12
//    to the right column at y 500 - 14 - 171 = 315.
//  model 8: columns 119 wide, right edges 1814 - q * 121, bottom 417; ports
//    30 x 80 at left + 5, bottom 412 - p * 100; resolution text in the strip
//    below, at 421 + 19 * p.
TEST_F(RearPanelTest, GalleryOfTheThreeChassis) {
  struct Kind { Rect strip; QRgb colour; };
  struct Shot {
    int model;
    const char* name;
    std::vector<Kind> kinds;            // each slot's strip (at least half its colour, the rest text)
    std::vector<Rect> framed, unframed;  // sockets with and without the green frame
    Rect resolution, noResolution;      // where input 1's text is, where input 2's is not
  } shots[] = {
      {5, "rear_panel_model5",
       {{{910, 4, 924, 61}, kOutputKind}, {{4, 4, 18, 61}, kInputKind}, {{4, 130, 18, 187}, kInputKind}},
       {{939, 17, 1019, 47}, {1175, 17, 1255, 47}, {1647, 80, 1727, 110}, {33, 17, 113, 47}},
       {{939, 80, 1019, 110}, {269, 17, 349, 47}},
       {33, 49, 113, 64}, {269, 49, 349, 64}},
      {6, "rear_panel_model6",
       {{{910, 4, 924, 61}, kOutputKind}, {{910, 67, 924, 124}, kOutputKind}, {{4, 130, 18, 187}, kInputKind},
        {{910, 315, 924, 372}, kLinkKind}},
       // slot 0 shows its fixed text in place of its (active) ports
       {{1647, 80, 1727, 110}, {33, 143, 113, 173}},
       {{939, 17, 1019, 47}, {939, 80, 1019, 110}, {269, 143, 349, 173}},
       {33, 175, 113, 190}, {269, 175, 349, 190}},
      {8, "rear_panel_model8",
       {{{1695, 1, 1814, 2}, kOutputKind}, {{1211, 1, 1330, 2}, kOutputKind}, {{1090, 1, 1209, 2}, kLinkKind},
        {{969, 1, 1088, 2}, kInputKind}},
       {{1700, 332, 1730, 412}, {1579, 32, 1609, 112}, {974, 332, 1004, 412}},
       {{1579, 332, 1609, 412}, {974, 232, 1004, 312}},
       {969, 421, 1088, 436}, {969, 440, 1088, 455}},
  };
  for (const Shot& s : shots) {
    SCOPED_TRACE(s.name);
    for (auto& in : m->state.inputs) in.IPBOARDSLOT = in.IPBOARDINDEX = 0xFF;
    for (auto& b : m->state.boards) b.OPBOARDSLOT = b.OPBOARDINDEX = 0xFF;
    SetModel(s.model);
    Board(0, 0, 0, 0, 0x00AA);  // MAIN1 and AUX1 active
    Board(1, 1, 0, 1);
    Board(2, 1, 2, 8, 0xA000);  // LOOP 1 active
    Board(3, 2, 0, 9);
    const int firstInput = s.model == 5 ? 3 : s.model == 6 ? 6 : 7;
    Input(0, firstInput, 0, 3, 0, 1920, 1080);
    Input(1, firstInput, 1, 2, 1);
    Input(2, firstInput, 2, 1, 2, 1280, 1024);
    Input(3, firstInput, 3, 4, 3, 1920, 1080);
    Input(4, firstInput + 1, 0, 5, 4, 2560, 1440);
    Input(5, firstInput + 1, 1, 5, 5);
    Input(6, firstInput + 2, 0, 12, 6, 3840, 2160, 1);
    Input(7, s.model == 8 ? 6 : 12, 0, 13, 36, 1920, 1080);
    Input(8, s.model == 8 ? 6 : 12, 1, 13, 37);
    ZEB_MachineBackDlg v;
    v.Create();
    Show(v, 1818, 500);
    v.RefreshOutputStates();
    gallery::Shoot(&v, s.name);
    const QImage img = gallery::Render(&v, s.name).convertToFormat(QImage::Format_RGB32);
    for (const Kind& k : s.kinds) {
      const int area = (k.strip.right - k.strip.left) * (k.strip.bottom - k.strip.top);
      EXPECT_GT(CountIn(img, k.strip, k.colour), area / 2) << "strip at " << k.strip.left << "," << k.strip.top;
    }
    // The green frame runs along the inside of the socket: its left column is green.
    for (const Rect& r : s.framed)
      EXPECT_EQ(CountIn(img, {r.left, r.top, r.left + 1, r.bottom}, kActiveFrame), r.bottom - r.top)
          << "socket at " << r.left << "," << r.top;
    for (const Rect& r : s.unframed)
      EXPECT_EQ(CountIn(img, r, kActiveFrame), 0) << "socket at " << r.left << "," << r.top;
    const QRgb resolutionText = qRgb(239, 156, 0);
    EXPECT_GT(CountIn(img, s.resolution, resolutionText, 40), 10);
    EXPECT_EQ(CountIn(img, s.noResolution, resolutionText, 40), 0);
    if (s.model == 6) {  // "NO OUTPUT BOARD" in grey in the middle of slot 0
      EXPECT_GT(CountIn(img, {1200, 20, 1530, 45}, qRgb(128, 128, 128), 30), 20);
    }
  }
}

}  // namespace
