// The preset preview panel standing alone under a window that plays the main
// window and the presets page (a registered page owned by that window lends the
// panel its owner): dropping a preset on a slot, the deferred
// drawing, Take with its bytes and its guard, the take targets with their
// lamps and messages, and the canvas extents of a drawn state.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <memory>
#include <vector>

#include "canvas/picture_ctrl.h"
#include "core/main_window_services.h"
#include "core/panel/panel_keys.h"
#include "core/system_context.h"
#include "core/text/ui_texts.h"
#include "presets/preset_detail_dlg.h"
#include "tests/core/device_fixture.h"
#include "tests/support/edited_banks.h"
#include "tests/support/recording_host.h"
#include "tests/support/widget_app.h"
#include "ui/gdip_button.h"
#include "ui/messages_ids.h"
#include "ui/role_take_target.h"
#include "ui/shell_messages.h"

using zeb::test::Posted;
using zeb::test::RecordingLink;

namespace {

constexpr unsigned kSelectPreset = 0x47A;  // UM_SELECT_PRESET
constexpr int kLoadSelected = 1139, kAbsolute = 1146;
constexpr unsigned kBusy = 0x48E, kKeyboard = 0x47C;
constexpr int kRefreshLamps = 1157, kUsbLamps = 1202;

class PresetPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    zeb::test::EnsureWidgetApp("test_presets", true);
    zeb::test::ResetContext();
    host_ = std::make_unique<zeb::test::RecordingHost>(QSize(900, 1000));
    pages_ = std::make_unique<zeb::PageHost>(host_.get());
    pages_->Register(&page_, -1, {});
    panel_ = new ZEB_PresetDetailDlg(host_.get());
    panel_->SetPage(&page_);
    panel_->Create();
    panel_->setGeometry(0, 0, 828, 1000);
    panel_->show();
    host_->show();
    QApplication::processEvents();
    host_->Take();
  }
  void TearDown() override {
    host_.reset();
    pages_.reset();
    zeb::test::ResetContext();
  }
  QPoint StripCentre(int slot) const {
    const zeb::Rect& s = panel_->StripRect(slot);
    return panel_->mapToGlobal(QPoint(s.left + s.Width() / 2, s.top + 10));
  }
  std::vector<Posted> Of(unsigned msg) {
    std::vector<Posted> out;
    for (const Posted& p : host_->got)
      if (p.msg == msg) out.push_back(p);
    return out;
  }

  // The presets page as far as the panel needs it: registered, so it has the owner.
  struct OwningPage : zeb::PageClient {
    MBaseDialog* PageWindow() override { return nullptr; }
  };
  std::unique_ptr<zeb::test::RecordingHost> host_;
  std::unique_ptr<zeb::PageHost> pages_;
  OwningPage page_;
  ZEB_PresetDetailDlg* panel_ = nullptr;
};

TEST_F(PresetPanel, ADroppedPresetTitlesItsSlotShowsTheBusyWindowAndIsDrawnAfterTheDeferral) {
  zeb::test::AddMachineEditingMain1Aux0();
  // Preset 7 is read; the slot's last drawing measured something, so a new drawing shows in the extents.
  MachineRecord& m = GetSystemContext().machines[0];
  m.presetSnapshots[7] = std::make_shared<MachineState>(m.state);
  MachineState measured{};
  measured.mainBlocks[1].outputs[0].OUTPUTHACT = 1920, measured.mainBlocks[1].outputs[0].OUTPUTVACT = 1080;
  measured.mainBlocks[1].outputs[0].OUTPUTONOFF = 1;
  panel_->SetDrawnBanks(true, true);
  panel_->CalcPresetExtents(measured, 0);
  ASSERT_NE(panel_->Extents(), zeb::presets::PresetExtents{});
  // While a tile is dragged, only the slot strips take it.
  EXPECT_TRUE(panel_->DropPresetOnSlot(-1, StripCentre(1)));
  EXPECT_FALSE(panel_->DropPresetOnSlot(-1, panel_->mapToGlobal(QPoint(400, 100))));
  EXPECT_FALSE(panel_->DropPresetOnSlot(7, panel_->mapToGlobal(QPoint(400, 100))));
  EXPECT_EQ(panel_->SlotPreset(0), -1);
  EXPECT_EQ(panel_->SlotTitle(0), QStringLiteral("Live Preview"));
  EXPECT_TRUE(host_->got.empty());

  ASSERT_TRUE(panel_->DropPresetOnSlot(7, StripCentre(0)));
  EXPECT_EQ(panel_->SlotTitle(0), QStringLiteral("Page:1     Preset:8 - 8"));
  EXPECT_EQ(panel_->SlotPreset(0), 7);
  ASSERT_EQ(host_->got.size(), 1u);
  EXPECT_EQ(host_->got[0].msg, kBusy);
  EXPECT_EQ(host_->got[0].w, 1u);
  EXPECT_EQ(*reinterpret_cast<const QString*>(host_->got[0].l), QStringLiteral("Loading Preset"));
  // Drawn only after the deferral (a timer, not a wait); then the busy window goes.
  host_->Take();
  EXPECT_TRUE(host_->got.empty());
  EXPECT_NE(panel_->Extents(), zeb::presets::PresetExtents{});
  ASSERT_TRUE(zeb::test::WaitFor([&] { return !Of(kBusy).empty(); }, 3000));
  EXPECT_EQ(Of(kBusy), (std::vector<Posted>{{kBusy, 0, 0}}));
  EXPECT_EQ(panel_->Extents(), zeb::presets::PresetExtents{}) << "preset 7 drawn: its file gives no banks";

  // The slot's clear button empties it again.
  host_->Take();
  panel_->ClearButton(0)->click();
  EXPECT_EQ(panel_->SlotPreset(0), -1);
  EXPECT_EQ(panel_->SlotTitle(0), QStringLiteral("Live Preview"));
  panel_->ReloadSlotPresets();
  EXPECT_TRUE(host_->Take().empty()) << "an empty slot is not drawn again";

  // A preset the machine has not reported still ends the busy window.
  ASSERT_TRUE(panel_->DropPresetOnSlot(8, StripCentre(1)));
  host_->Take();
  ASSERT_TRUE(zeb::test::WaitFor([&] { return !Of(kBusy).empty(); }, 3000));
  EXPECT_EQ(Of(kBusy), (std::vector<Posted>{{kBusy, 0, 0}}));
}

TEST_F(PresetPanel, LoadPresetAsksThePageAndAClickOnAnOccupiedSlotSelectsItsPreset) {
  panel_->Button(0)->click();
  ASSERT_EQ(host_->Take(), (std::vector<Posted>{{kSelectPreset, 0, kLoadSelected}}));
  auto click = [&](int slot) {
    const zeb::Rect& s = panel_->StripRect(slot);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(s.left + 40, s.top + 60), panel_->mapToGlobal(QPointF(s.left + 40, s.top + 60)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel_, &press);
  };
  click(1);
  EXPECT_TRUE(host_->Take().empty()) << "an empty slot selects nothing";
  ASSERT_TRUE(panel_->DropPresetOnSlot(299, StripCentre(1)));
  host_->Take();
  click(1);
  EXPECT_EQ(Of(kSelectPreset), (std::vector<Posted>{{kSelectPreset, 299, kAbsolute}}));
}

TEST_F(PresetPanel, TakeSendsTheTransitionInTenthsAndTheTargetsOnceUntilTheMachineAnswers) {
  RecordingLink link;
  zeb::test::AddMachineEditingMain1Aux0();
  CSystemContext& c = GetSystemContext();
  struct Case {
    int32_t main, aux;
    float seconds;
    std::vector<uint8_t> head;
  } cases[] = {
      {1, 2, 1.5f, {0x01, 0x0F, 0x01, 0x01}},
      {1, 0, 1.5f, {0x01, 0x0F, 0x01, 0x00}},
      {0, 2, 0.3f, {0x01, 0x03, 0x00, 0x01}},  // 0.3 s is 3 tenths, not 2
  };
  for (const Case& k : cases) {
    RecordingLink::Clear();
    c.mainTakeFlag = k.main, c.auxTakeFlag = k.aux, c.transitionTime = k.seconds;
    c.panelReady = 1;
    panel_->Button(1)->click();
    panel_->Button(1)->click();  // before the machine's report: nothing
    const auto sent = RecordingLink::Commands();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].code, 10);
    // P0..P3: take, tenths, Main target, AUX target.
    EXPECT_EQ(std::vector<uint8_t>(sent[0].bytes.begin(), sent[0].bytes.begin() + 4), k.head);
    EXPECT_EQ(c.panelReady, 0);
  }
}

TEST_F(PresetPanel, TakeTargetsKeepTheLastOneOnAndSwitchTheirLamps) {
  CSystemContext& c = GetSystemContext();
  auto lamps = [&](bool aux) {
    const int k = aux ? zeb::kKeyTakeAux : zeb::kKeyTakeMain;
    const int u = zeb::UsbKey(aux ? zeb::kUsbKeyTakeAux : zeb::kUsbKeyTakeMain);
    EXPECT_EQ(c.keys[k].lampB, c.keys[u].lampB);
    EXPECT_EQ(+c.keys[k].changed, 1);
    EXPECT_EQ(+c.keys[u].changed, 1);
    return c.keys[k].lampB;
  };
  const std::vector<Posted> messages = {{kKeyboard, kRefreshLamps, 0}, {kKeyboard, kRefreshLamps, kUsbLamps}};
  // The page that follows the take target (the multiviewer editor's page) hears of every switch.
  struct Follower : zeb::PageClient, zeb::TakeTargetFollower {
    MBaseDialog* PageWindow() override { return nullptr; }
    void FollowTakeTargetSwitch() override { ++heard; }
    int heard = 0;
  } follower;
  pages_->Register(&follower, -1, {});
  CGdipButton* main = panel_->Button(2);
  CGdipButton* aux = panel_->Button(3);
  c.mainTakeFlag = 1, c.auxTakeFlag = 2;
  panel_->SyncTakeButtons();
  EXPECT_EQ(main->IsChecked(), 1);
  EXPECT_EQ(aux->IsChecked(), 1);

  // Both on: "Main" switches Main off.
  auto press = [&](CGdipButton* b) {
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(5, 5), b->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(5, 5), b->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(b, &down);
    QApplication::sendEvent(b, &up);
  };
  press(main);
  EXPECT_EQ(follower.heard, 1);
  EXPECT_EQ(c.mainTakeFlag, 0);
  EXPECT_EQ(main->IsChecked(), 0);
  EXPECT_EQ(main->TextColor(), 0xEBEBEBu);
  EXPECT_EQ(lamps(false), 0);
  EXPECT_EQ(host_->Take(), messages);

  // Only AUX on: "Aux" stays on.
  press(aux);
  EXPECT_EQ(follower.heard, 2);
  EXPECT_EQ(c.auxTakeFlag, 2);
  EXPECT_EQ(aux->IsChecked(), 1);
  EXPECT_EQ(aux->TextColor(), 0x009CEFu);
  EXPECT_EQ(lamps(true), 1);
  EXPECT_EQ(host_->Take(), messages);

  // The keys: 176 is the only target and changes nothing; 175 brings Main back; 176 then switches AUX off.
  panel_->ToggleTakeTarget(zeb::kKeyTakeAux);
  EXPECT_EQ(c.auxTakeFlag, 2);
  EXPECT_EQ(host_->Take(), messages);
  panel_->ToggleTakeTarget(zeb::kKeyTakeMain);
  EXPECT_EQ(c.mainTakeFlag, 1);
  EXPECT_EQ(main->IsChecked(), 1);
  EXPECT_EQ(lamps(false), 1);
  panel_->ToggleTakeTarget(zeb::kKeyTakeAux);
  EXPECT_EQ(c.auxTakeFlag, 0);
  EXPECT_EQ(aux->IsChecked(), 0);
  EXPECT_EQ(lamps(true), 0);

  // A preset load sets the flags; the panel follows them.
  c.auxTakeFlag = 2;
  c.keys[zeb::kKeyTakeAux] = KeyRecord{};
  panel_->SyncTakeLamps();
  EXPECT_EQ(lamps(true), 1);
  host_->Take();
  panel_->SyncTakeLamps();
  EXPECT_TRUE(host_->Take().empty());
}

TEST_F(PresetPanel, ExtentsAndScaleOfMainAndAuxWithTheAuxOutputsShifted) {
  zeb::test::AddMachineEditingMain1Aux0();
  CPictureCtrl* canvas = panel_->Canvas(0);
  ASSERT_EQ(panel_->StripRect(0).Width(), 810);
  canvas->resize(810, 200);
  auto s = std::make_unique<MachineState>();
  s->mainProgramBlock = 0;
  auto out = [](OutputRecord& o, int x, int w, uint8_t id) {
    o.OUTPUTHS = x, o.OUTPUTVS = 0, o.OUTPUTHACT = uint16_t(w), o.OUTPUTVACT = 1080, o.OUTPUTONOFF = 1;
    o.OPBOARDSLOT = id;
  };
  out(s->mainBlocks[1].outputs[0], 0, 1920, 1);
  out(s->mainBlocks[1].outputs[1], 1920, 1920, 2);
  s->auxProgramBlock = 1;
  out(s->auxBlocks[0].outputs[0], 0, 1920, 3);

  panel_->SetDrawnBanks(true, true);
  panel_->CalcPresetExtents(*s, 0);
  EXPECT_EQ(panel_->Extents(), (zeb::presets::PresetExtents{3840, 1080, 1920, 1080}));
  EXPECT_FLOAT_EQ(panel_->CanvasScale(), 9.6f);
  ASSERT_EQ(canvas->Cells().size(), 3u);
  EXPECT_EQ(canvas->Cells().at(2)->GetDeviceRect().left, 3926) << "409 canvas pixels right at 9.6";
  EXPECT_EQ(canvas->Cells().at(2)->GetItemId(), 3);

  // Main only: the AUX bank is neither measured nor drawn.
  panel_->ClearCanvas(0);
  panel_->SetDrawnBanks(true, false);
  panel_->CalcPresetExtents(*s, 0);
  EXPECT_EQ(panel_->Extents(), (zeb::presets::PresetExtents{3840, 1080, 0, 0}));
  EXPECT_EQ(canvas->Cells().size(), 2u);

  // A slot's banks come from its preset's own file: none there, nothing drawn, the scale kept.
  ASSERT_TRUE(panel_->DropPresetOnSlot(5, StripCentre(0)));
  host_->Take();
  panel_->LoadPresetIntoCanvases(s.get(), 0);
  EXPECT_EQ(canvas->Cells().size(), 0u);
  EXPECT_FLOAT_EQ(panel_->CanvasScale(), 9.6f);
  const std::vector<Posted> hidden = host_->Take();
  EXPECT_EQ(hidden, (std::vector<Posted>{{kBusy, 0, 0}})) << "the busy window is hidden";
}

}  // namespace
