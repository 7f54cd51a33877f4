// ZEB_InputSrcDlg: the tiles' live previews, switched per input, following
// the input's signal and cropped to the part each tile shows.
#include <QTimer>

#include "core/log.h"
#include "core/system_context.h"
#include "core/text/ui_texts.h"
#include "inputs/input_src_dlg.h"
#include "platform/ui_thread.h"
#include "ui/shell_messages.h"
#include "ui/dialog_seams.h"
#include "ui/messages_ids.h"

using zeb::Rect;

// A channel outside the valid range, such as -1, skips the removal and only stops the tile's
// preview.
void ZEB_InputSrcDlg::DetachTile(InputSrcCell* tile, int channel) {
  if (!tile) return;
  if (m_channels && channel >= 0 && channel < CSystemContext::kPreviewChannels)
    m_channels[channel].RemoveViewer(tile->GetPreview());
  tile->StopPreview();
}

// The channel must be a valid index; the callers test it first. Removing the viewer before adding
// it keeps a tile from being listed twice when it is attached again to the same channel.
void ZEB_InputSrcDlg::AttachTile(InputSrcCell* tile, int channel) {
  if (!tile || !m_channels) return;
  m_channels[channel].RemoveViewer(tile->GetPreview());
  tile->StopPreview();
  tile->StartPreview();
  m_channels[channel].AddViewer(tile->GetPreview(), VIEWER_STATIC);
  tile->SetVideoOnIp(true);
}

// The quarter tiles of a 4K input and the right-part tile of a DP input join the channel.
void ZEB_InputSrcDlg::StartPartPreviews(int position, int channel, int key, bool dpWholeFirst) {
  MachineState* state = GetSystemContext().GetCurrentState();
  if (!state || !m_channels) return;
  const InputRecord& in = state->inputs[size_t(position)];
  if (in.IPBOARDTYPE == kInputType4K) {
    if (const InputQuadGroup* g = QuadGroup(QuadGroupOf(position)))
      for (int q = 0; q < 4; ++q) {
        AttachTile(g->quarters[size_t(q)].get(), channel);
        // Quarter tiles are indexed 0 to 3, crop parts 1 to 4, because part 0 is the whole input.
        ApplyInputCrop(key, q + 1);
      }
  } else if (in.IPBOARDTYPE == kInputTypeDisplayPort) {
    // Both callers here pass false; AttachPreviews crops part 0 itself after this method returns.
    if (dpWholeFirst) ApplyInputCrop(key, 0);
    if (const InputSplitGroup* g = SplitGroup(SplitGroupOf(position))) {
      AttachTile(g->right.get(), channel);
      ApplyInputCrop(key, 1);
    }
  }
}

void ZEB_InputSrcDlg::StopPartPreviews(int position, int channel) {
  MachineState* state = GetSystemContext().GetCurrentState();
  if (!state) return;
  // Goes by the groups that exist for the position and not by the input type, so whichever part
  // tiles there are get detached.
  if (const InputQuadGroup* g = QuadGroup(QuadGroupOf(position)))
    for (const auto& q : g->quarters) {
      DetachTile(q.get(), channel);
      RepaintTile(q.get());
    }
  if (const InputSplitGroup* g = SplitGroup(SplitGroupOf(position))) {
    DetachTile(g->right.get(), channel);
    RepaintTile(g->right.get());
  }
}

// Passes -1, so the tiles stop but stay registered with their channels. AttachPreviews(nullptr)
// therefore removes the viewers itself before calling this.
void ZEB_InputSrcDlg::StopAllCellPreviews() {
  for (auto& t : m_cells) DetachTile(t.get(), -1);
  for (auto& g : m_quadGroups)
    if (g)
      for (auto& q : g->quarters) DetachTile(q.get(), -1);
  for (auto& g : m_splitGroups)
    if (g) DetachTile(g->right.get(), -1);
}

// Null takes every tile off the channels. Another array first detaches from the old one; the same
// array again brings each tile back in line with the map and the signals.
void ZEB_InputSrcDlg::AttachPreviews(CPreviewChannel* channels) {
  if (!channels) {
    // Every view leaves the channel it was registered with; channels and map stay.
    if (m_channels)
      for (int c = 0; c < CSystemContext::kPreviewChannels; ++c) {
        // The page does not record which channel a tile uses, so each view is removed from every
        // channel.
        for (auto& t : m_cells)
          if (t) m_channels[c].RemoveViewer(t->GetPreview());
        for (auto& g : m_quadGroups)
          if (g)
            for (auto& q : g->quarters) m_channels[c].RemoveViewer(q->GetPreview());
        for (auto& g : m_splitGroups)
          if (g) m_channels[c].RemoveViewer(g->right->GetPreview());
      }
    m_channels = nullptr;
    StopAllCellPreviews();
    UpdatePreviewWindows();
    return;
  }
  // The recursive call runs the null branch while m_channels still points to the old array, which
  // is where the viewers must be removed.
  if (m_channels && m_channels != channels) AttachPreviews(nullptr);
  m_channels = channels;
  {
    zeb::AssertUiThread();
    CSystemContext& c = GetSystemContext();
    for (int i = 0; i < kPositions; ++i) {
      InputSrcCell* tile = Tile(i);
      if (!tile) continue;
      const MachineState* state = c.GetCurrentState();
      if (!state) break;
      const InputRecord& in = state->inputs[size_t(i)];
      // The slot sits in the low byte and the port above it: slot 3, port 1 gives 3 | 256 = 259.
      // ApplyInputCrop takes the key apart the same way.
      const int key = in.IPBOARDSLOT | in.IPBOARDINDEX << 8;
      const int channel = c.FindPreviewChannel(in.IPBOARDSLOT, in.IPBOARDINDEX, 0);
      // No map entry for this input: the tile stops and hides its preview, and no channel is
      // touched.
      if (channel < 0) {
        tile->StopPreview();
        tile->ShowPreview(false);
        continue;
      }
      if (in.HasSignal()) {
        channels[channel].Start();
        AttachTile(tile, channel);
        StartPartPreviews(i, channel, key, false);
      } else {
        // An input that lost its signal gives up its channel: the tile leaves it, the channel
        // stops and the map entry is written as off.
        DetachTile(tile, channel);
        channels[channel].Stop();
        c.WriteEthEntry(channel, false, in.IPBOARDSLOT, in.IPBOARDINDEX, 0);
      }
      // Runs with or without a signal, and after the parts, so followers also get the crop of the
      // whole input.
      ApplyInputCrop(key, 0);
    }
  }
  // Queued, so the layout runs once control is back in the event loop; if the dialog is destroyed
  // first, Qt drops the call.
  QMetaObject::invokeMethod(this, [this] { LayoutCells(); }, Qt::QueuedConnection);
}

// Asks for confirmation, then switches the preview of one input. Switching off needs the channel
// the input already has; switching on needs a signal and a free channel, and the user is told
// which of them is missing.
void ZEB_InputSrcDlg::TogglePreview(int position) {
  CSystemContext& c = GetSystemContext();
  if (!m_channels || !c.GetCurrentState() || !Tile(position)) return;
  if (zeb::CurrentDialogSeams().showMessage(g_uiTexts[153], 1) != 1) return;
  zeb::AssertUiThread();
  // The box let device events in: the machine, the tile or the previews may be gone.
  MachineState* state = c.GetCurrentState();
  InputSrcCell* tile = Tile(position);
  if (!m_channels || !state || !tile) return;
  const InputRecord& in = state->inputs[size_t(position)];
  const std::uint8_t slot = in.IPBOARDSLOT, port = in.IPBOARDINDEX;
  const int key = slot | port << 8;
  if (tile->IsPreviewShown()) {
    const int channel = c.FindPreviewChannel(slot, port, 0);
    if (channel < 0) return;
    // The map entry is cleared before followers are told, so a page that looks at the map in
    // response sees the new state. The channel stops last, after the tile and its parts have left
    // it.
    c.WriteEthEntry(channel, false, slot, port, 0);
    DetachTile(tile, channel);
    TellPreviewSwitched(key);
    StopPartPreviews(position, channel);
    RepaintTile(tile);
    m_channels[channel].Stop();
    return;
  }
  const int channel = c.FindFreePreviewChannel();
  // Checked before the channel number, so an input without signal gets that message even when no
  // channel is free either.
  if (!in.HasSignal()) {
    zeb::CurrentDialogSeams().showMessage(g_uiTexts[155], 48);
    return;
  }
  if (channel < 0) {
    SendToParent(UM_BUSY, 0, 0);
    zeb::CurrentDialogSeams().showMessage(g_uiTexts[154], 48);
    return;
  }
  tile->StartPreview();
  c.WriteEthEntry(channel, true, slot, port, 0);
  if (!m_channels) return;
  // The channel must run before the viewer joins. The parts join the same channel afterwards, so
  // one input takes one channel however many tiles show it.
  m_channels[channel].Start();
  m_channels[channel].AddViewer(tile->GetPreview(), VIEWER_STATIC);
  tile->SetVideoOnIp(true);
  TellPreviewSwitched(key);
  StartPartPreviews(position, channel, key, false);
  UpdatePreviewWindows();
}

namespace {

// The piece of a DP input a part shows, by the input's resolution class.
Rect DpPartRect(int w, int h, int part) {
  switch (CSystemContext::GetResolutionClass(std::uint16_t(w), std::uint16_t(h))) {
    case 1: {
      // Part 2 stands for the full width. At w = 2560, part 0 is 0 to 1280, part 1 is 1280 to 2560
      // and part 2 is 0 to 2560.
      const int width = part == 2 ? w : w / 2;
      const int x = part == 1 ? w / 2 : 0;
      return {x, 0, x + width, h};
    }
    case 2: {  // quarters: top left, top right, bottom left, bottom right
      static constexpr int kAt[4][2] = {{0, 0}, {1920, 0}, {0, 1080}, {1920, 1080}};
      // A part outside 0 to 3 falls back to the top left quarter; part 3 gives 1920, 1080 to 3840,
      // 2160.
      const int k = part >= 0 && part <= 3 ? part : 0;
      return {kAt[k][0], kAt[k][1], kAt[k][0] + 1920, kAt[k][1] + 1080};
    }
    default: return {0, 0, w, h};
  }
}

// The record holds start and size while Rect wants edges: a start of 100 and a size of 800 give a
// right edge of 900.
Rect OwnCrop(const InputRecord& in) {
  return {in.IPBOARDCAPHS, in.IPBOARDCAPVS, in.IPBOARDCAPHS + in.IPBOARDCAPHACT, in.IPBOARDCAPVS + in.IPBOARDCAPVACT};
}

}  // namespace

// Works out which piece of an input a part shows, relative to the full frame, passes it to part
// tiles where they exist and then to every page following crops. The key is packed as in
// AttachPreviews.
void ZEB_InputSrcDlg::ApplyInputCrop(int inputKey, int part) {
  CSystemContext& c = GetSystemContext();
  const MachineState* state = c.GetCurrentState();
  int position = -1;
  if (!state || !c.FindInputIndex(std::uint8_t(inputKey & 0xFF), std::uint8_t(inputKey >> 8), position) ||
      position < 0 || position >= kPositions) {
    qCInfo(lcUi) << "input crop not computed: no current input with key" << inputKey;
    return;
  }
  const InputRecord& in = state->inputs[size_t(position)];
  const int w = in.IPBOARDCAPHACTSTD, h = in.IPBOARDCAPVACTSTD;
  const Rect whole{0, 0, w, h};
  Rect reference, crop;  // both empty: a part the input does not have
  if (in.IPBOARDTYPE == kInputTypeDisplayPort) {
    reference = whole;
    if (CSystemContext::GetResolutionClass(std::uint16_t(w), std::uint16_t(h)) == 0 && in.IPBOARDCAPONOFF) {
      crop = OwnCrop(in);
    } else {
      crop = DpPartRect(w, h, part);
      if (part == 0) {
        if (InputSrcCell* tile = Tile(position)) tile->SetPreviewCrop(reference, crop);
      } else if (const InputSplitGroup* g = SplitGroup(SplitGroupOf(position))) {
        g->right->SetPreviewCrop(reference, crop);
      }
    }
  } else if (part < 0 || part > 4) {
    qCInfo(lcUi) << "input crop not computed: input" << position << "has no part" << part;
    return;
  } else if (part == 0) {
    reference = whole;
    crop = in.IPBOARDCAPONOFF ? OwnCrop(in) : whole;
  } else if (in.IPBOARDTYPE == kInputType4K) {
    // Parts 1 to 4 map to entries 0 to 3; the range test above keeps this index valid.
    const PreCropWindow& win = in.preCrop[part - 1];
    reference = whole;
    crop = {win.IPBOARD4KHS, win.IPBOARD4KVS, win.IPBOARD4KHS + win.IPBOARD4KHACT, win.IPBOARD4KVS + win.IPBOARD4KVACT};
    if (const InputQuadGroup* g = QuadGroup(QuadGroupOf(position)))
      g->quarters[size_t(part - 1)]->SetPreviewCrop(reference, crop);
  }
  // The pages whose layer boxes show the input re-crop them.
  const int key = in.IPBOARDSLOT | (in.IPBOARDINDEX << 8);
  // Followers get the key and part along with both rectangles, and pick out for themselves the
  // inputs they show.
  if (Host())
    Host()->ForEach<zeb::InputCropFollower>(
        [&](zeb::InputCropFollower& page) { page.InputCropComputed(key, part, crop, reference); });
  update();
}

// Sends only the key, not whether the preview went on or off. TogglePreview calls it after the map
// entry is written, so followers can look the state up.
void ZEB_InputSrcDlg::TellPreviewSwitched(int inputKey) {
  if (Host())
    Host()->ForEach<zeb::InputPreviewFollower>([inputKey](zeb::InputPreviewFollower& page) { page.InputPreviewSwitched(inputKey); });
}
