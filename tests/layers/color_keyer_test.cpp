// The colour keyer page: which layers may be keyed, a layer picked from its
// box and keyed from a picked colour, the record and the command that follow,
// bounds typed in order or refused, and the key settings handed to and taken
// from the template page. Expected payloads follow the key command's layout
// (P0 keyer 1 on, P1..P6 its bounds, P7..P12 keyer 2's, P13 keyer 2 on, P30
// the record position, 0x55 elsewhere).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

#include <QTest>
#include <QWidget>
#include <vector>

#include "core/system_context.h"
#include "layers/color_keyer_dlg.h"
#include "layers/keyable_layers.h"
#include "mainwindow/main_device_services.h"
#include "mainwindow/main_window_ids.h"
#include "tests/core/device_fixture.h"
#include "tests/support/edited_banks.h"
#include "tests/support/widget_app.h"
#include "ui/dialog_seams.h"
#include "ui/page_host.h"
#include "ui/role_templates.h"

using zeb::test::RecordingLink;

namespace {

struct Out {
  int x, y, w, h;
};
struct Lay {
  int position, number, x, y, w, h;
};

// A state with outputs 0..n-1 present and enabled, and the given open layers in Main block 1.
void Fill(MachineState& s, std::vector<Out> outs, std::vector<Lay> layers) {
  DisplayBlock& b = s.mainBlocks[1];
  b = DisplayBlock{};
  for (auto& bs : s.boards) bs = BoardSlot{};
  for (std::size_t i = 0; i < outs.size(); ++i) {
    s.boards[i].OPBOARDACKED = 1;
    OutputRecord& o = b.outputs[i];
    o.OUTPUTONOFF = 1, o.OUTPUTHS = outs[i].x, o.OUTPUTVS = outs[i].y;
    o.OUTPUTHACT = uint16_t(outs[i].w), o.OUTPUTVACT = uint16_t(outs[i].h);
  }
  for (int p = 0; p < 16; ++p) b.layers[p].VSKEY = 0xFF;  // closed, no number
  for (const Lay& l : layers) {
    LayerRecord& r = b.layers[l.position];
    r.VSKEY = uint8_t(l.number), r.VSONOFF = 1, r.VSHS = l.x, r.VSVS = l.y, r.VSHACT = l.w, r.VSVACT = l.h;
  }
}

std::vector<int> Keyable(const MachineState& s) {
  std::vector<int> out;
  const auto k = zeb::layers::KeyableLayers(s, s.mainBlocks[1]);
  for (int n = 0; n < 16; ++n)
    if (k[n]) out.push_back(n);
  return out;
}

// The template page as the keyer page's captures reach it through the page host.
class TemplateStore : public zeb::PageClient, public zeb::LayerTemplateStore {
 public:
  MBaseDialog* PageWindow() override { return nullptr; }
  void StorePositionTemplates(zeb::KeyBus, std::span<const zeb::Rect>) override { answers.push_back(-1); }
  void StoreZoomTemplates(zeb::KeyBus, std::span<const std::int32_t>) override { answers.push_back(-1); }
  void StoreKeyerTemplates(std::span<const ColorKeyEntry> keyers) override {
    answers.push_back(int(keyers.size()));
    entries.assign(keyers.begin(), keyers.end());
  }
  std::vector<int> answers;
  std::vector<ColorKeyEntry> entries;
};

class ColorKeyer : public ::testing::Test {
 protected:
  void SetUp() override {
    zeb::test::ResetContext();
    state = &zeb::test::AddMachineEditingMain1Aux0();
    page = new ZEB_ColorKeyerDlg(&window);
    page->resize(1800, 900);
    page->show();
    pages.Register(page, PAGE_COLOR_KEYER, {});
    pages.Register(&store, PAGE_LAYER_TEMPLATE, {});
  }
  void TearDown() override {
    delete page;
    zeb::test::ResetContext();
  }
  RecordingLink link;
  bool app = (zeb::test::EnsureWidgetApp("test_layers"), true);
  QWidget window;
  zeb::PageHost pages;
  TemplateStore store;
  MachineState* state = nullptr;
  ZEB_ColorKeyerDlg* page = nullptr;
};

TEST(KeyableLayers, TheTopLayerOfEachOutputAreaUnlessCoveredElsewhere) {
  MachineState s;
  const std::vector<Out> two = {{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}};
  struct Case {
    const char* what;
    std::vector<Out> outs;
    std::vector<Lay> layers;
    std::vector<int> keyable;
  } cases[] = {
      {"3 spans both areas, 5 lies on output 0 above it: only 5", two,
       {{3, 3, 1000, 0, 1500, 500}, {5, 5, 0, 0, 1200, 500}}, {5}},
      {"one layer per area: both", two, {{3, 3, 0, 0, 500, 500}, {5, 5, 2000, 0, 500, 500}}, {3, 5}},
      {"five layers on one output: the fourth lowest is its top", {{0, 0, 1920, 1080}},
       {{1, 1, 0, 0, 100, 100}, {2, 2, 0, 0, 100, 100}, {4, 4, 0, 0, 100, 100}, {6, 6, 0, 0, 100, 100},
        {9, 9, 0, 0, 100, 100}},
       {6}},
      {"a layer beside every output", two, {{2, 2, 5000, 0, 100, 100}}, {}},
      {"no output present", {}, {{2, 2, 0, 0, 100, 100}}, {}},
      {"the number, not the position, is what is keyable", {{0, 0, 1920, 1080}}, {{7, 12, 0, 0, 100, 100}}, {12}},
      {"a layer number above 15 neither counts nor covers", {{0, 0, 1920, 1080}},
       {{3, 3, 0, 0, 100, 100}, {8, 200, 0, 0, 100, 100}}, {3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fill(s, c.outs, c.layers);
    EXPECT_EQ(Keyable(s), c.keyable);
  }
}

// Layers 3 and 5 on two outputs, box 6 green and box 4 grey: a click on box 6,
// keyer 1 on and the colour (10, 200, 250) picked give the bounds of the
// colour +-32 in the layer's record and in code 33 (Main block 1).
TEST_F(ColorKeyer, APickedColourKeysTheLayerAndGoesOut) {
  Fill(*state, {{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}}, {{3, 3, 1000, 0, 1500, 500}, {5, 5, 0, 0, 1200, 500}});
  page->RefreshKeyableLayers();
  EXPECT_TRUE(page->IsKeyable(5));
  EXPECT_FALSE(page->IsKeyable(3));
  const zeb::Rect grey = page->BoxRect(3);
  QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(grey.left + 5, grey.top + 5));
  EXPECT_EQ(page->SelectedLayer(), ZEB_ColorKeyerDlg::kNone);
  const zeb::Rect box = page->BoxRect(5);
  QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(box.left + 5, box.top + 5));
  ASSERT_EQ(page->SelectedLayer(), 5);
  EXPECT_TRUE(RecordingLink::Commands().empty());  // loading sends nothing

  page->Keyer1Button().SetChecked(1);
  emit page->Keyer1Button().clicked();
  RecordingLink::Clear();
  zeb::DialogSeams answer;
  answer.chooseColor = [](QWidget*, zeb::ColorRef) -> std::optional<zeb::ColorRef> { return zeb::Rgb(10, 200, 250); };
  zeb::ScopedDialogSeams seams(std::move(answer));
  emit page->ColorButton(0).clicked();

  std::vector<int> shown;
  for (int i = 0; i < 6; ++i) shown.push_back(int(page->RangeEdit(i).GetValue()));
  EXPECT_EQ(shown, (std::vector<int>{0, 42, 168, 232, 218, 255}));
  const LayerRecord& l = state->mainBlocks[1].layers[5];
  EXPECT_EQ((std::vector<int>{l.VSCOLORKEYONOFF, l.VSRMIN, l.VSRMAX, l.VSGMIN, l.VSGMAX, l.VSBMIN, l.VSBMAX}),
            (std::vector<int>{1, 0, 42, 168, 232, 218, 255}));
  const auto sent = RecordingLink::Commands();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].code, 33);
  std::vector<uint8_t> want(32, 0x55);
  const uint8_t head[14] = {0x01, 0x00, 0x2A, 0xA8, 0xE8, 0xDA, 0xFF, 0, 0, 0, 0, 0, 0, 0};
  std::copy(head, head + 14, want.begin());
  want[30] = 0x05;
  EXPECT_EQ(sent[0].bytes, want);
  // The swatch is the picked colour; loaded again it is the upper bounds less 32.
  EXPECT_EQ(page->KeyColor(0), zeb::Rgb(10, 200, 250));
  page->LoadKeyerOfLayer(5);
  EXPECT_EQ(page->KeyColor(0), zeb::Rgb(10, 200, 223));
}

// Upper bounds below 32 give a swatch channel of 0, not one wrapped to the top.
// What the user sees of the keyers, at the page sizes of 1920 x 1080 and of a
// smaller screen: each keyer's switch stands clear of the frame lines of the
// groups around it (the lines pass neither under nor through it), and each
// colour button shows whole inside its group.
TEST_F(ColorKeyer, SwitchesAndPickButtonsStandClearOfTheFrames) {
  for (QSize size : {QSize(1912, 1000), QSize(1800, 900), QSize(1360, 700)}) {
    SCOPED_TRACE(size.width());
    page->resize(size);
    QCoreApplication::processEvents();
    const QImage shot = page->grab().toImage();
    shot.save(QStringLiteral(ZEB_BIN_DIR "/../gallery/layers_color_keyer_%1.png").arg(size.width()));
    CSxGroupBox* groups[2] = {&page->Keyer1Group(), &page->Keyer2Group()};
    CGdipButton* switches[2] = {&page->Keyer1Button(), &page->Keyer2Button()};
    for (int k = 0; k < 2; ++k) {
      SCOPED_TRACE(k);
      const QRect sw = switches[k]->geometry();
      // The horizontal frame lines of both keyer groups, in page pixels.
      for (CSxGroupBox* g : groups) {
        const QRect f = g->geometry();
        const int topLine = f.top() + 7, bottomLine = f.bottom() + 1;
        for (int line : {topLine, bottomLine})
          EXPECT_FALSE(line >= sw.top() - 1 && line <= sw.bottom() + 1 && sw.right() >= f.left() && sw.left() <= f.right())
              << "a frame line at y " << line << " runs under the switch " << sw.top() << ".." << sw.bottom();
      }
      // The pick button inside its own group's frame, above its bottom line.
      const QRect pick = page->ColorButton(k).geometry();
      const QRect frame = groups[k]->geometry();
      EXPECT_GT(pick.height(), 16) << "the pick button is squeezed";
      EXPECT_GE(pick.top(), frame.top() + 8);
      EXPECT_LE(pick.bottom(), frame.bottom() - 2) << "the pick button is cut by its frame";
      EXPECT_LE(pick.bottom(), page->height() - 5);
    }
  }
}

TEST(ColorKeyerSwatch, UpperBoundsBelow32GiveZero) {
  EXPECT_EQ(ZEB_ColorKeyerDlg::SwatchFromUpper(20, 32, 255), zeb::Rgb(0, 0, 223));
}

// Key settings for the template page: every keyable layer, or the selected
// one; none keyable answers with 0. A template applied with no layer
// selected changes the controls and sends nothing.
TEST_F(ColorKeyer, CapturesAndApplies) {
  Fill(*state, {}, {});
  page->RefreshKeyableLayers();
  page->CaptureKeyerTemplates(true);
  EXPECT_EQ(store.answers, (std::vector<int>{0}));
  page->CaptureKeyerTemplates(false);  // nothing selected: no answer
  EXPECT_EQ(store.answers.size(), 1u);

  ColorKeyEntry e;
  e.keyer1On = 1, e.keyer1RMin = 1, e.keyer1RMax = 2, e.keyer1GMin = 3, e.keyer1GMax = 4, e.keyer1BMin = 5,
  e.keyer1BMax = 6, e.keyer2On = 1, e.keyer2RMax = 99, e.reserved = 77;
  page->ApplyKeyerTemplate(e);
  EXPECT_TRUE(RecordingLink::Commands().empty());
  EXPECT_EQ(page->Keyer1Button().IsChecked(), 1);
  EXPECT_EQ(page->RangeEdit(5).GetValue(), 6);
  EXPECT_TRUE(page->RangeEdit(6).isEnabled());  // both keyers on

  Fill(*state, {{0, 0, 1920, 1080}}, {{4, 9, 0, 0, 100, 100}});
  state->mainBlocks[1].layers[4].keyLayerIndex = 42;
  page->RefreshKeyableLayers();
  page->LoadKeyerOfLayer(4);
  page->ApplyKeyerTemplate(e);
  const LayerRecord& l = state->mainBlocks[1].layers[4];
  EXPECT_EQ((std::vector<int>{l.VSCOLORKEYONOFF, l.VSRMIN, l.VSBMAX, l.VSCOLORKEY1ONOFF, l.VSR1MAX, l.keyLayerIndex}),
            (std::vector<int>{1, 1, 6, 1, 99, 42}));
  ASSERT_EQ(RecordingLink::Commands().size(), 1u);
  EXPECT_EQ(RecordingLink::Commands()[0].bytes[30], 4);
  EXPECT_EQ(page->KeyButton(9).IsChecked(), 1);
  page->CaptureKeyerTemplates(true);
  ASSERT_EQ(store.entries.size(), 1u);
  EXPECT_EQ(store.entries[0].keyer2RMax, 99);
  EXPECT_EQ(store.entries[0].reserved, 42);  // byte 49 travels with a capture
}

// A bound typed into a field and entered: in order it is written and sent; a
// lower bound above its channel's upper bound (Red 30 - 20) is refused, the
// field takes back the layer's value and nothing is written or sent.
TEST_F(ColorKeyer, ALowerBoundAboveItsUpperBoundIsRefused) {
  struct Case {
    const char* what;
    int edit;  // 0..11: keyer 1 R min, R max, G min, G max, B min, B max, then keyer 2
    const char* typed;
    int shown;
    bool sent;
  } const cases[] = {
      {"Red min 10, under its max 20", 0, "10", 10, true},
      {"Red min 30, above its max 20", 0, "30", 5, false},
      {"Green max 50, below its min 100", 3, "50", 200, false},
      {"Blue max equal to its min", 5, "150", 150, true},
      {"keyer 2 Red min 30, above its max 20", 6, "30", 5, false},
      {"keyer 2 Blue max 0, below its min 150", 11, "0", 250, false},
  };
  Fill(*state, {{0, 0, 1920, 1080}}, {{5, 5, 0, 0, 1200, 500}});
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    LayerRecord& l = state->mainBlocks[1].layers[5];
    const uint8_t bounds[6] = {5, 20, 100, 200, 150, 250};
    std::copy(bounds, bounds + 6, &l.VSRMIN);
    std::copy(bounds, bounds + 6, &l.VSR1MIN);
    l.VSCOLORKEYONOFF = l.VSCOLORKEY1ONOFF = 1;
    page->RefreshKeyableLayers();
    page->LoadKeyerOfLayer(5);
    ASSERT_EQ(page->SelectedLayer(), 5);
    RecordingLink::Clear();
    oRealEdit& e = page->RangeEdit(k.edit);
    ASSERT_TRUE(e.isEnabled());
    e.setFocus();
    e.selectAll();
    QTest::keyClicks(&e, QString::fromLatin1(k.typed));
    QTest::keyClick(&e, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(int(e.GetValue()), k.shown);
    EXPECT_EQ(e.text(), QString::number(k.shown));
    const uint8_t* kept = k.edit < 6 ? &l.VSRMIN : &l.VSR1MIN;
    EXPECT_EQ(kept[k.edit % 6], k.sent ? k.shown : bounds[k.edit % 6]);
    ASSERT_EQ(RecordingLink::Commands().size(), k.sent ? 1u : 0u);
    if (k.sent) {
      EXPECT_EQ(RecordingLink::Commands()[0].bytes[1 + k.edit], k.shown);
    }
  }
}

// A record whose layer number has no box is never selected.
TEST_F(ColorKeyer, ALayerNumberAbove15IsNeverSelected) {
  Fill(*state, {{0, 0, 1920, 1080}}, {{2, 40, 0, 0, 100, 100}});
  page->RefreshKeyableLayers();
  page->LoadKeyerOfLayer(2);
  EXPECT_EQ(page->SelectedLayer(), ZEB_ColorKeyerDlg::kNone);
  page->StoreKeyerAndSend();
  EXPECT_TRUE(RecordingLink::Commands().empty());
}

}  // namespace
