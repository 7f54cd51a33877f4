// Preview control of the system object: on/off reports and their posts,
// pause, packet feed by channel number, the channel searches and the SDL
// refresh hook.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/preview/preview_sdl_hook.h"
#include "link/link.h"
#include "tests/core/device_fixture.h"
#include "tests/core/machine_fixture.h"

using zeb::test::FakeMainWindow;

namespace {

// Runs the system object's preview calls against a recording main window. The gate lets a test
// hold decode threads, so what it has queued stays countable.
class PreviewControl : public MachineFixture {
 protected:
  // The gate opens first because a decode thread still spinning in it could not finish during the
  // base teardown. The hook goes only afterwards; it captures this fixture and must not outlive
  // it.
  void TearDown() override {
    OpenGate();
    MachineFixture::TearDown();
    CPreviewChannel::DecodeGate() = nullptr;
    SetPreviewSdlStart(nullptr);
  }
  // Until a test calls this there is no current machine, and both channel searches return -1.
  MachineState& CurrentMachine() { return AddMachine("192.168.0.10", 0, true).state; }
  // The entry is the row in the table, while id is the preview channel that row names; the two
  // need not agree.
  static void SetEth(MachineState& s, int entry, uint8_t slot, uint8_t index, bool on, uint8_t id, uint8_t area) {
    EthEntry& e = s.ethMap[entry];
    e.ETHSLOT = slot;
    e.ETHINDEX = index;
    e.ETHONOFF = on ? 1 : 0;
    e.ETHID = id;
    e.ETHAREA = area;
  }
  // Entries end up off, with slot and index 255, so no search in these tests matches one by
  // accident. Each id equals its row.
  static void ClearEth(MachineState& s) {
    for (int i = 0; i < MachineState::kEthEntries; ++i) SetEth(s, i, 255, 255, false, uint8_t(i), 0);
  }
  // Call it before Start, so that no packet is taken from a ring before the test has counted it.
  void CloseGate() {
    gateOpen_ = false;
    CPreviewChannel::DecodeGate() = [this](CPreviewChannel*) {
      while (!gateOpen_.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
  }
  void OpenGate() { gateOpen_ = true; }

  FakeMainWindow window;

 private:
  // Atomic because the test thread writes it while decode threads poll it.
  std::atomic<bool> gateOpen_{true};
};

const std::pair<int, int> kOn{EVT_PREVIEW_STATE, 1}, kOff{EVT_PREVIEW_STATE, 0};

// Only fills a place in the viewer table, so that a test can see it emptied.
class NoopViewer : public CPreviewViewer {
  void ShowFrame(const uint8_t*, const uint8_t*, const uint8_t*, int) override {}
};

}  // namespace

TEST_F(PreviewControl, OnAndOffReportsSetUpPauseAndPost) {
  NoopViewer viewer;
  CPreviewChannel* channels = ctx->GetPreviewChannels();
  // Puts each channel in the state the on report must undo: paused, with a viewer attached.
  for (int i = 0; i < 18; ++i) {
    channels[i].Pause();
    channels[i].AddViewer(&viewer, VIEWER_CELL);
  }
  ctx->SetPreviewEnabled(true);
  EXPECT_EQ(1, ctx->previewOn);
  for (int i = 0; i < 18; ++i) {
    EXPECT_EQ(i, channels[i].ChannelIndex());
    EXPECT_EQ(352, channels[i].FrameWidth());
    EXPECT_EQ(240, channels[i].FrameHeight());
    EXPECT_FALSE(channels[i].IsPaused());
    EXPECT_EQ(0, channels[i].ViewerCount()) << "viewers attach again after an on report";
    EXPECT_FALSE(channels[i].IsRunning()) << "the pages start the channels";
  }
  EXPECT_EQ((std::vector<std::pair<int, int>>{kOn}), window.events);

  window.events.clear();
  ctx->SetPreviewEnabled(true);
  EXPECT_TRUE(window.events.empty()) << "a second on report posts nothing";

  ctx->SetPreviewEnabled(false);
  EXPECT_EQ(0, ctx->previewOn);
  for (int i = 0; i < 18; ++i) EXPECT_TRUE(channels[i].IsPaused()) << i;
  EXPECT_EQ((std::vector<std::pair<int, int>>{kOff, kOff}), window.events) << "an off report posts twice";

  window.events.clear();
  // Set directly, so nothing is posted and the single off event below can only come from
  // PauseAllPreviews. Channel 3 is resumed because the off report had paused them all.
  ctx->previewOn = 1;
  ctx->GetPreviewChannels()[3].Resume();
  ctx->PauseAllPreviews();
  EXPECT_EQ(0, ctx->previewOn);
  EXPECT_TRUE(channels[3].IsPaused());
  EXPECT_EQ((std::vector<std::pair<int, int>>{kOff}), window.events);
}

TEST_F(PreviewControl, PacketsReachOnlyChannelsThatExist) {
  CPreviewChannel* channels = ctx->GetPreviewChannels();
  CloseGate();
  channels[0].Start();
  // Channels 0 and 17 both run, so a packet sent to the wrong end of the range would be counted
  // there and not silently dropped.
  channels[17].Start();
  const uint8_t packet[8] = {0, 0, 0, 1, 9, 0, 0, 0};
  // -1 and 18 lie just outside the valid range 0 to 17; only the last number names a channel.
  for (int channel : {-1, 18, 255, 17}) ctx->FeedPreview(packet, 8, channel);
  EXPECT_EQ(1, channels[17].QueuedPackets());
  EXPECT_EQ(0, channels[0].QueuedPackets());
  ctx->previewChannelCount = 40;  // a count beyond the channels that exist changes nothing
  ctx->FeedPreview(packet, 8, 20);
  ctx->previewChannelCount = 18;
  OpenGate();
}

TEST_F(PreviewControl, FindPreviewChannelMatchesSlotIndexAreaAndOnFlag) {
  EXPECT_EQ(-1, ctx->FindPreviewChannel(2, 0, 0)) << "no current machine";
  MachineState& s = CurrentMachine();
  ClearEth(s);
  SetInput(s, 0, 2, 0, 5);  // a DisplayPort input
  SetInput(s, 1, 3, 1, 1);
  // For 3/1/0, row 0 fits but is off, row 1 has area 1, and row 2 gives channel 7. For 2/0/0, row
  // 3 matches even the area, yet the DisplayPort input makes row 4 the answer, channel 11.
  SetEth(s, 0, 3, 1, false, 4, 0);  // off: skipped
  SetEth(s, 1, 3, 1, true, 6, 1);
  SetEth(s, 2, 3, 1, true, 7, 0);
  SetEth(s, 3, 2, 0, true, 9, 0);
  SetEth(s, 4, 2, 0, true, 11, 2);
  const struct {
    int slot, index, area, channel;
  } cases[] = {
      {3, 1, 0, 7}, {3, 1, 1, 6}, {3, 1, 3, -1},
      {2, 0, 0, 11}, {2, 0, 1, 11},  // a DisplayPort input is found through area 2 only
      {4, 0, 0, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.channel, ctx->FindPreviewChannel(c.slot, c.index, c.area)) << c.slot << "/" << c.index << "/" << c.area;

  // An entry naming a channel that does not exist ends the search.
  SetEth(s, 1, 3, 1, true, 18, 1);
  // Row 5 would be a valid match for 3/1/1, but the search stops at row 1, whose id 18 is one past
  // the last channel.
  SetEth(s, 5, 3, 1, true, 5, 1);
  EXPECT_EQ(-1, ctx->FindPreviewChannel(3, 1, 1));
}

TEST_F(PreviewControl, FindFreePreviewChannelNeverHandsOutAChannelThatDoesNotExist) {
  EXPECT_EQ(-1, ctx->FindFreePreviewChannel()) << "no current machine";
  MachineState& s = CurrentMachine();
  ClearEth(s);
  for (int i = 0; i < 18; ++i) SetEth(s, i, 1, uint8_t(i), true, uint8_t(i), 0);
  EXPECT_EQ(-1, ctx->FindFreePreviewChannel()) << "all entries on";
  // Two rows are off: row 9 with id 14 and row 12 with id 3. The earlier row wins, not the lower
  // id.
  SetEth(s, 9, 1, 9, false, 14, 0);
  SetEth(s, 12, 1, 12, false, 3, 0);
  EXPECT_EQ(14, ctx->FindFreePreviewChannel());
  SetEth(s, 9, 1, 9, false, 200, 0);
  EXPECT_EQ(3, ctx->FindFreePreviewChannel()) << "an id of 18 or more is skipped";
  SetEth(s, 12, 1, 12, false, 18, 0);
  EXPECT_EQ(-1, ctx->FindFreePreviewChannel());
}

TEST_F(PreviewControl, TheSdlHookPostsOneRefreshUntilTheMainWindowRearmsIt) {
  ctx->ArmSdlRefresh();
  // The first call uses up the arming; the other two post nothing but still return 0.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(0, OnSdlCallback(nullptr));
  EXPECT_EQ(1, std::count(window.calls.begin(), window.calls.end(), "refresh"));
  ctx->ArmSdlRefresh();
  OnSdlCallback(nullptr);
  OnSdlCallback(nullptr);
  EXPECT_EQ(2, std::count(window.calls.begin(), window.calls.end(), "refresh"));
  ctx->ArmSdlRefresh();
}

TEST_F(PreviewControl, InitPreviewRunsTheProgramsSdlStart) {
  // Static because the start function below captures nothing and could not reach locals.
  static SdlRefreshCallback registered = nullptr;
  static bool sdlWorks = true;
  SetPreviewSdlStart([](SdlRefreshCallback cb) {
    if (!sdlWorks) return false;
    registered = cb;
    return true;
  });
  // Both start with values InitPreview must replace, so the checks for 0 and 18 cannot pass by
  // chance.
  ctx->previewOn = 1;
  ctx->previewChannelCount = 0;
  EXPECT_TRUE(ctx->InitPreview());
  EXPECT_EQ(&OnSdlCallback, registered);
  EXPECT_EQ(0, ctx->previewOn);
  EXPECT_EQ(18, ctx->previewChannelCount);

  registered = nullptr;
  // The start function now returns false before it stores the callback, so registered stays null
  // and InitPreview passes the failure on.
  sdlWorks = false;
  EXPECT_FALSE(ctx->InitPreview());
  EXPECT_EQ(nullptr, registered);
  SetPreviewSdlStart(nullptr);
  EXPECT_FALSE(ctx->InitPreview()) << "no SDL side installed";
  EXPECT_EQ(18, ctx->previewChannelCount);
}
