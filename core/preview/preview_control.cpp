// CSystemContext: preview control (SDL start-up through the program's hook,
// preview on/off, pause and stop of all channels, packet feed, channel search
// and the full-refresh hook).
#include <atomic>

#include "core/log.h"
#include "core/main_window_services.h"
#include "core/preview/preview_sdl_hook.h"
#include "core/system_context.h"

namespace {

std::atomic<PreviewSdlStart> g_sdlStart{nullptr};
// Armed at start; OnSdlCallback disarms it, the main window re-arms it at the
// end of its full refresh.
std::atomic<bool> g_sdlRefreshArmed{true};

constexpr uint8_t kDisplayPortType = 5;
constexpr uint8_t kDisplayPortArea = 2;

}  // namespace

void SetPreviewSdlStart(PreviewSdlStart start) { g_sdlStart.store(start); }

PreviewSdlStart GetPreviewSdlStart() { return g_sdlStart.load(); }

int OnSdlCallback(void*) {
  if (g_sdlRefreshArmed.exchange(false)) GetSystemContext().PostFullRefresh();
  return 0;
}

int CSystemContext::UsablePreviewChannels() const {
  return previewChannelCount < 0 ? 0 : previewChannelCount > kPreviewChannels ? kPreviewChannels : previewChannelCount;
}

bool CSystemContext::InitPreview() {
  previewOn = 0;
  previewChannelCount = kPreviewChannels;
  const PreviewSdlStart start = g_sdlStart.load();
  if (!start) return false;  // a program without SDL (tests, tools)
  if (!start(OnSdlCallback)) {
    qCWarning(lcUi, "live preview: SDL video could not be initialised; previews stay dark");
    return false;
  }
  return true;
}

void CSystemContext::SetPreviewEnabled(bool on) {
  if ((previewOn != 0) == on) return;
  previewOn = on ? 1 : 0;
  if (on) {
    for (int i = 0; i < UsablePreviewChannels(); ++i) {
      CPreviewChannel& channel = previewChannels[i];
      channel.SetChannelIndex(i);
      channel.SetFrameSize(PREVIEW_HEIGHT, PREVIEW_WIDTH);
      channel.RemoveAllViewers();
      channel.Resume();
    }
  } else {
    PauseAllPreviews();  // posts the off state itself; the post below repeats it
  }
  PostPreviewStateEvent(previewOn != 0);
}

void CSystemContext::PauseAllPreviews() {
  previewOn = 0;
  for (int i = 0; i < UsablePreviewChannels(); ++i) previewChannels[i].Pause();
  PostPreviewStateEvent(false);
}

void CSystemContext::StopAllPreviews() {
  for (int i = 0; i < UsablePreviewChannels(); ++i) previewChannels[i].Stop();
}

int CSystemContext::FeedPreview(const uint8_t* data, int32_t length, int32_t channel) {
  if (channel < 0 || channel >= UsablePreviewChannels()) {
    qCInfo(lcDevice, "preview packet for channel %d dropped: no such channel", channel);
    return 0;
  }
  previewChannels[channel].PushPacket(data, length);
  return 0;
}

int CSystemContext::FindPreviewChannel(int slot, int index, int area) {
  const MachineState* state = GetCurrentState();
  if (!state) return -1;
  for (const InputRecord& input : state->inputs) {
    if (input.IPBOARDSLOT == slot && input.IPBOARDINDEX == index && input.IPBOARDTYPE == kDisplayPortType) {
      area = kDisplayPortArea;
      break;
    }
  }
  for (const EthEntry& e : state->ethMap) {
    if (e.ETHSLOT == slot && e.ETHINDEX == index && e.ETHAREA == area && e.ETHONOFF) {
      if (e.ETHID < UsablePreviewChannels()) return e.ETHID;
      qCInfo(lcDevice, "preview map entry names channel %d, which does not exist", e.ETHID);
      return -1;
    }
  }
  return -1;
}

int CSystemContext::FindFreePreviewChannel() {
  const MachineState* state = GetCurrentState();
  if (!state) return -1;
  for (const EthEntry& e : state->ethMap) {
    if (e.ETHONOFF) continue;
    // An id that names no channel is never handed out as one.
    if (e.ETHID < UsablePreviewChannels()) return e.ETHID;
    qCInfo(lcDevice, "free preview map entry names channel %d, which does not exist; skipped", e.ETHID);
  }
  return -1;
}

void CSystemContext::PostFullRefresh() { PostFullRefreshMessage(); }

void CSystemContext::ArmSdlRefresh() { g_sdlRefreshArmed.store(true); }
