// The effect download turns the transition toggle off before it captures: its
// TAKE is the toggle alone, without the Main and AUX take flags.
#include <gtest/gtest.h>

#include "core/device/command_codes.h"
#include "core/system_context.h"
#include "tests/core/device_fixture.h"
#include "tests/support/edited_banks.h"
#include "tests/support/widget_app.h"
#include "transitions/effect_dlg.h"
#include "ui/dialog_seams.h"

namespace {

TEST(EffectDownloadTake, TogglesTheTransitionOffWithoutTakeFlags) {
  zeb::test::EnsureWidgetApp("effect_download_take_test", true);
  CSystemContext& c = GetSystemContext();
  c.machines.clear();
  MachineState& s = zeb::test::AddMachineEditingMain1Aux0();
  s.inputs[0].IPBOARDSLOT = 2;
  s.inputs[0].IPBOARDINDEX = 0;
  // Input 0 alone keeps a board; 255 marks the others as having none. One usable input is needed,
  // or the download is refused.
  for (int i = 1; i < MachineState::kInputs; ++i) s.inputs[i].IPBOARDSLOT = s.inputs[i].IPBOARDINDEX = 255;
  // Both flags are set beforehand; otherwise a TAKE without them would prove nothing.
  c.mainTakeFlag = 1;
  c.auxTakeFlag = 2;
  c.tbarPosition = 0;
  c.SetTransitionToggle(true);
  // The second monitor is where the picture is shown; with a single one the download is refused.
  qputenv("ZEB_MONITORS", "0,0,1920,1080;1920,0,3840,1080");
  zeb::DialogSeams seams;
  seams.showMessage = [](const QString&, int) { return 1; };
  zeb::ScopedDialogSeams scoped(seams);
  zeb::test::RecordingLink link;
  {
    auto page = std::make_unique<ZEB_EffectDlg>();
    page->resize(1300, 1000);
    page->Create();
    page->LoadFromMachine();
    page->FillInputSourceList();
    // Shortened so that the download, which gets no capture report here, ends by its time-out.
    ZEB_EffectDlg::DownloadTimeoutMs() = 50;
    page->OnPanelKey(130u);  // a user effect
    page->OnToolCommand(ZEB_EffectDlg::IDC_DOWNLOAD);
    ASSERT_TRUE(zeb::test::WaitFor([&] { return c.transitionToggle == 0; }, 3000));
    // From here on the reference s must not be used. The time-out then has to finish without a
    // machine.
    c.machines.clear();
    EXPECT_TRUE(zeb::test::WaitFor([&] { return !page->DownloadRunning(); }, 10000));
  }
  std::vector<zeb::test::Sent> takes;
  for (const zeb::test::Sent& t : zeb::test::RecordingLink::Commands())
    if (t.code == CMD_TAKE) takes.push_back(t);
  ASSERT_EQ(takes.size(), 1u);
  EXPECT_EQ(takes[0].bytes, zeb::test::Filler({{0, 3}, {1, 0}, {2, 0}, {3, 0}, {10, 0}, {16, 1}}));
  // The time-out is static and outlives the page, so the usual value is put back for later tests.
  ZEB_EffectDlg::DownloadTimeoutMs() = 90000;
  c.connected = 0;
  c.panelLocked = 0;
  qunsetenv("ZEB_MONITORS");
}

}  // namespace
