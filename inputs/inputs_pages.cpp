/*
 * Shows the inputs that are present as a column of tiles, keeps their live previews on the right
 * channels and computes the crop for each part of an input. RefreshTiles builds, moves or drops
 * tiles from the current machine state; AttachPreviews runs it first and then registers the tiles
 * with their channels. tileChannel_ remembers each registration so that DetachTile can undo it,
 * which must happen before a tile is destroyed. Device events drive both steps, and a burst of map
 * entries is gathered into one pass. ApplyInputCrop hands its result to cropReceiver_.
 */
#include <QPainter>
#include <QTimer>

#include "core/log.h"
#include "core/system_context.h"
#include "inputs/input_set_dlg.h"
#include "inputs/input_src_dlg.h"
#include "mainwindow/main_device_services.h"
#include "mainwindow/main_window_ids.h"

namespace {
constexpr int kDeviceEventInput = 9;
constexpr int kDeviceEventInputChanged = 10;
constexpr int kDeviceEventQueryAnswer = 1;
constexpr int kDeviceEventEthEntry = 11;
constexpr unsigned kSelectImage = 211;      // frame stretched over a selected tile
constexpr unsigned kDeleteMarkImage = 158;  // cross over a picture from a file

// The piece of a DP input a part shows, by the input's resolution class: halves above 2304
// pixels wide, quarters at 3840 x 2160, else the whole input.
zeb::Rect DpPartRect(int w, int h, int part) {
  switch (CSystemContext::GetResolutionClass(static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h))) {
    // Any part other than 1 gives the left half: at w = 2560, part 1 is 1280 to 2560 and the
    // others 0 to 1280.
    case 1: return part == 1 ? zeb::Rect{w / 2, 0, w, h} : zeb::Rect{0, 0, w / 2, h};
    case 2: {
      static constexpr int kAt[4][2] = {{0, 0}, {1920, 0}, {0, 1080}, {1920, 1080}};
      // Parts outside 0 to 3 use the top left quarter, which keeps the table index in range.
      const int k = part >= 0 && part <= 3 ? part : 0;
      return {kAt[k][0], kAt[k][1], kAt[k][0] + 1920, kAt[k][1] + 1080};
    }
    default: return {0, 0, w, h};
  }
}

zeb::Rect OwnCrop(const InputRecord& in) {
  return {in.IPBOARDCAPHS, in.IPBOARDCAPVS, in.IPBOARDCAPHS + in.IPBOARDCAPHACT, in.IPBOARDCAPVS + in.IPBOARDCAPVACT};
}
}  // namespace

ZEB_InputSrcDlg::ZEB_InputSrcDlg(QWidget* parent)
    : CHostedPage(IDD, parent, QStringLiteral("Inputs")),
      tileBrush_(zeb::ToQColor(0x303030)),
      numberBrush_(zeb::ToQColor(0x202020)) {
  // -1 means registered nowhere; 0 would not do, as it is a valid channel.
  tileChannel_.fill(-1);
}

// Takes the tiles off their channels while they still exist. The channel array must therefore
// outlive this page, or be detached before with AttachPreviews(nullptr).
ZEB_InputSrcDlg::~ZEB_InputSrcDlg() { StopAllCellPreviews(); }

ZEB_InputSetDlg::ZEB_InputSetDlg(QWidget* parent) : CHostedPage(IDD, parent, QStringLiteral("Input Setting")) {}

void ZEB_InputSrcDlg::DetachTile(int position) {
  InputSrcCell* tile = tiles_[size_t(position)].get();
  // A reference, so the reset to -1 below lands in tileChannel_ and a second call finds nothing
  // left to remove.
  int& channel = tileChannel_[size_t(position)];
  if (tile && channels_ && channel >= 0) channels_[channel].RemoveViewer(tile->GetPreview());
  channel = -1;
  if (tile) tile->StopPreview();
}

void ZEB_InputSrcDlg::StopAllCellPreviews() {
  for (int i = 0; i < kPositions; ++i) DetachTile(i);
}

// Brings the tiles in line with the current state. Existing tiles are kept, so their previews stay
// registered, and are laid out again only when their rectangle changed.
void ZEB_InputSrcDlg::RefreshTiles() {
  const MachineState* state = GetSystemContext().GetCurrentState();
  // Keeps tiles at least 40 pixels wide when the page is very narrow or not sized yet.
  const int w = std::max(40, width() - 8);
  int row = 0;
  for (int i = 0; i < kPositions; ++i) {
    const bool present = state && state->inputs[i].IsPresent();
    auto& tile = tiles_[size_t(i)];
    if (!present) {
      if (tile) {
        // Must come before the reset, or the channel would keep a viewer whose tile is gone.
        DetachTile(i);
        tile.reset();
      }
      continue;
    }
    const InputRecord& in = state->inputs[i];
    const zeb::Rect r{4, kTitleHeight + 4 + row * (kTileHeight + 4), 4 + w, kTitleHeight + 4 + row * (kTileHeight + 4) + kTileHeight};
    // Only present inputs advance the row, so absent ones leave no gap.
    ++row;
    if (!tile) {
      tile = std::make_unique<InputSrcCell>(r, this);
      tile->SetSelectImage(kSelectImage);
      tile->SetDeleteMarkImage(kDeleteMarkImage);
    } else if (tile->GetCellRect().left != r.left || tile->GetCellRect().top != r.top ||
               tile->GetCellRect().right != r.right || tile->GetCellRect().bottom != r.bottom) {
      tile->LayoutCell(r);
    }
    // The tiles get pointers to members of this page, so the brushes must live as long as the
    // tiles.
    tile->SetBrushes(&tileBrush_, &numberBrush_);
    // Numbered by position and not by row: with only positions 0 and 2 present, the two rows read
    // "IN 1" and "IN 3".
    tile->SetName(QStringLiteral("IN %1").arg(i + 1));
    tile->SetRemark(QString());
    tile->SetNumberText(QString::number(i + 1));
    tile->SetSignalText(in.HasSignal() ? QStringLiteral("%1x%2").arg(in.IPBOARDCAPHACTSTD).arg(in.IPBOARDCAPVACTSTD)
                                       : QStringLiteral("NO SIGNAL"));
  }
  update();
}

void ZEB_InputSrcDlg::AttachPreviews(CPreviewChannel* channels) {
  if (!channels) {
    // Before channels_ is cleared, because DetachTile needs the array to remove the viewers.
    StopAllCellPreviews();
    channels_ = nullptr;
    update();
    return;
  }
  if (channels_ && channels_ != channels) StopAllCellPreviews();
  channels_ = channels;
  RefreshTiles();
  CSystemContext& c = GetSystemContext();
  const MachineState* state = c.GetCurrentState();
  if (!state) return;
  for (int i = 0; i < kPositions; ++i) {
    InputSrcCell* tile = tiles_[size_t(i)].get();
    if (!tile) continue;
    const InputRecord& in = state->inputs[i];
    const int channel = c.FindPreviewChannel(in.IPBOARDSLOT, in.IPBOARDINDEX, 0);
    // Leaves the channel the tile was on until now, which may differ from the one just found.
    DetachTile(i);
    if (channel < 0) continue;
    if (!in.HasSignal()) {
      channels[channel].Stop();
      continue;
    }
    channels[channel].Start();
    tile->StartPreview();
    channels[channel].AddViewer(tile->GetPreview(), VIEWER_STATIC);
    // Recorded only for tiles that really joined; DetachTile and resizeEvent go by this value.
    tileChannel_[size_t(i)] = channel;
    tile->SetVideoOnIp(true);
  }
  update();
}

void ZEB_InputSrcDlg::SetPreviewSnapshot(bool on) {
  constexpr int kSnapshotChannel = 8;
  if (!channels_) {
    qCInfo(lcUi, "preview snapshot not armed: no previews attached");
    return;
  }
  channels_[kSnapshotChannel].SetSnapshot(on);
}

zeb::LRESULT ZEB_InputSrcDlg::HandleMessage(unsigned msg, zeb::WPARAM w, zeb::LPARAM l) {
  if (msg == UM_INPUT_CROP_CHANGED) {
    // The low 16 bits of w carry the packed input key, l carries the part.
    ApplyInputCrop(static_cast<int>(w & 0xFFFF), static_cast<int>(l));
    return 0;
  }
  return CHostedPage::HandleMessage(msg, w, l);
}

void ZEB_InputSrcDlg::ApplyInputCrop(int inputKey, int part) {
  CSystemContext& c = GetSystemContext();
  const MachineState* state = c.GetCurrentState();
  int position = -1;
  // The key holds the slot in its low byte and the port in the next one, so 259 means slot 3, port
  // 1.
  if (!state || !c.FindInputIndex(std::uint8_t(inputKey & 0xFF), std::uint8_t(inputKey >> 8), position)) {
    qCInfo(lcUi) << "input crop not computed: no current input with key" << inputKey;
    return;
  }
  const InputRecord& in = state->inputs[position];
  const int w = in.IPBOARDCAPHACTSTD, h = in.IPBOARDCAPVACTSTD;
  const zeb::Rect whole{0, 0, w, h};
  zeb::Rect reference, crop;  // both empty: a part the input does not have
  InputSrcCell* tile = Tile(position);
  if (in.IPBOARDTYPE == kInputTypeDisplayPort) {
    reference = whole;
    if (CSystemContext::GetResolutionClass(std::uint16_t(w), std::uint16_t(h)) == 0 && in.IPBOARDCAPONOFF) {
      crop = OwnCrop(in);
    } else {
      crop = DpPartRect(w, h, part);
      // The whole-input tile stands for part 0 (the left half or top-left quarter).
      if (part == 0 && tile) tile->SetPreviewCrop(reference, crop);
    }
  } else if (part < 0 || part > 4) {
    qCInfo(lcUi) << "input crop not computed: input" << position << "has no part" << part;
    return;
  } else if (part == 0) {
    reference = whole;
    crop = in.IPBOARDCAPONOFF ? OwnCrop(in) : whole;
  } else if (in.IPBOARDTYPE == kInputType4K) {
    // Part 1 reads entry 0 and part 4 entry 3; the range test above keeps the index valid.
    const PreCropWindow& win = in.preCrop[part - 1];
    reference = whole;
    crop = {win.IPBOARD4KHS, win.IPBOARD4KVS, win.IPBOARD4KHS + win.IPBOARD4KHACT, win.IPBOARD4KVS + win.IPBOARD4KVACT};
  }
  // Called for every part in range, also with two empty rectangles when the input has no such
  // part, so the receiver must accept those.
  if (cropReceiver_) cropReceiver_(position, part, crop, reference);
  update();
}

void ZEB_InputSrcDlg::OnDeviceEvent(int id, int) {
  if (id == kDeviceEventEthEntry && channels_ && !reattachPending_) {
    // The map arrives entry by entry: the tiles follow it once, after the burst.
    reattachPending_ = true;
    // The wait runs from the first entry and is not extended by later ones: ten entries within 100
    // ms cause one pass.
    QTimer::singleShot(100, this, [this] {
      reattachPending_ = false;
      // Tested again because the previews may have been detached during the wait.
      if (channels_) AttachPreviews(channels_);
    });
    return;
  }
  if (id != kDeviceEventInput && id != kDeviceEventInputChanged && id != kDeviceEventQueryAnswer) return;
  RefreshTiles();
  // Only a changed input registers the previews anew; the other events just refresh the tiles.
  if (channels_ && id == kDeviceEventInputChanged) AttachPreviews(channels_);
}

void ZEB_InputSrcDlg::paintEvent(QPaintEvent* e) {
  CHostedPage::paintEvent(e);
  QPainter p(this);
  // The tiles are painted here, over the page's own background, which is why changes to them end
  // in update().
  for (auto& tile : tiles_)
    if (tile) tile->DrawCell(&p);
}

void ZEB_InputSrcDlg::resizeEvent(QResizeEvent* e) {
  CHostedPage::resizeEvent(e);
  RefreshTiles();
  // Runs after the tiles have their new rectangles, and only for those registered with a channel.
  for (int i = 0; i < kPositions; ++i)
    if (tiles_[size_t(i)] && tileChannel_[size_t(i)] >= 0) tiles_[size_t(i)]->StartPreview();
}
