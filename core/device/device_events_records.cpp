// Event callbacks of records: the display blocks, inputs, ETH map, boards,
// status, multiviewer and labels a machine reports, the LINK records, and the
// preview and external-device events. Each stores through a Store... member
// of the system context and posts by its completion rule.
#include "core/device/device_event_helpers.h"
#include "core/device/device_events.h"
#include "core/device/section_sender.h"
#include "core/records/status_records.h"
#include "core/seams.h"

namespace zeb::events {
namespace {

// Every slot record is stored, but only the one with OPBOARDID 11 is posted, so a run of slot
// records does not refresh the window once per record.
int OnBoardSlot(LinkEvent& e) {
  BoardSlot r;
  if (!Take(e, r)) return 0;
  Ctx().StoreBoardSlot(r, e.ip);
  if (IsCurrent(e) && r.OPBOARDID == 11) Post(e.id, 0);
  return 0;
}

// Stores each input and numbers the inputs once the records reach the end of the list. With
// expectedInputCount 12, records with IPBOARDID 0 to 10 are only stored, and 11 or 12 goes on to
// the numbering. The flags let just the first of those two do it; they are not cleared here.
int OnInput(LinkEvent& e) {
  InputRecord r;
  if (!Take(e, r)) return 0;
  CSystemContext& c = Ctx();
  c.StoreInput(r, e.ip);
  const int p = r.IPBOARDID;
  const int expected = c.expectedInputCount;
  if (p != expected - 1 && p != expected) return 0;
  if (IsCurrent(e)) {
    if (c.currentInputsNumbered == 0) {
      c.currentInputsNumbered = 1;
      c.NumberInputs(c.GetCurrentState());
      Post(e.id, 0);
    }
  } else if (c.otherInputsNumbered == 0) {
    if (MachineState* st = c.GetStateByIp(e.ip)) {
      // Set only once a state was found, so a record from an address without one leaves the
      // numbering open for a later record.
      c.otherInputsNumbered = 1;
      c.NumberInputsOnly(st);
    }
  }
  return 0;
}

// Posts the input's IPBOARDID, not 0, so the window can tell which input changed.
int OnInputChanged(LinkEvent& e) {
  InputRecord r;
  if (!Take(e, r)) return 0;
  Ctx().UpdateInput(r, e.ip);
  if (IsCurrent(e)) Post(e.id, r.IPBOARDID);
  return 0;
}

int OnEthEntry(LinkEvent& e) {
  EthEntry r;
  if (!Take(e, r)) return 0;
  Ctx().StoreEthEntry(r, e.ip);
  // ETHID 17 closes the map; the other entries are stored without a post.
  if (IsCurrent(e) && r.ETHID == 17) Post(e.id, 0);
  return 0;
}

int OnMainPageBytes(LinkEvent& e) {
  std::uint8_t r[3];
  // Take copies exactly three bytes here, as T is the array type. A record whose second byte is
  // not 1 is ignored without a log line, neither stored nor posted.
  if (!Take(e, r) || r[1] != 1) return 0;
  Ctx().StoreMainPageBytes(r, e.ip);
  if (IsCurrent(e)) Post(e.id, 0);
  return 0;
}

template <bool (CSystemContext::*Store)(const OutputRecord&, const char*)>
int OnOutput(LinkEvent& e) {
  OutputRecord r;
  if (!Take(e, r)) return 0;
  // The store stands first in the condition, so it runs for whichever machine sent the record; a
  // false result suppresses the post.
  if ((Ctx().*Store)(r, e.ip) && IsCurrent(e)) Post(e.id, 0);
  return 0;
}

// The layer number comes from the event's index, not from the record. Last is the index that
// closes a block: 15 in the main rows, 7 in the aux rows. Main layers 0 to 14 are thus stored
// silently and layer 15 posts once for the block.
template <void (CSystemContext::*Store)(const LayerRecord&, const char*, int32_t), int Last>
int OnLayer(LinkEvent& e) {
  LayerRecord r;
  if (!Take(e, r)) return 0;
  (Ctx().*Store)(r, e.ip, e.index);
  if (e.index == Last && IsCurrent(e)) Post(e.id, 0);
  return 0;
}

// Blend records are stored without any post, so the window is not told of them from here.
template <void (CSystemContext::*Store)(const BlendRecord&, const char*, int32_t)>
int OnBlend(LinkEvent& e) {
  BlendRecord r;
  if (Take(e, r)) (Ctx().*Store)(r, e.ip, e.index);
  return 0;
}

// Fixed-size byte records stored by a member, posting 0 for the current machine.
template <std::size_t N, void (CSystemContext::*Store)(const uint8_t*, const char*)>
int OnBytes(LinkEvent& e) {
  std::uint8_t r[N];
  if (!Take(e, r)) return 0;
  (Ctx().*Store)(r, e.ip);
  if (IsCurrent(e)) Post(e.id, 0);
  return 0;
}

// Records stored whatever machine sent them, posting 0 always.
template <std::size_t N, void (CSystemContext::*Store)(const uint8_t*, const char*)>
int OnBytesAlways(LinkEvent& e) {
  std::uint8_t r[N];
  // Checked by hand because Take would also refuse an event without a source. Store can therefore
  // be called with a null ip and must cope with it.
  if (!e.data || e.length < N) {
    LogDropped(e, N);
    return 0;
  }
  std::memcpy(r, e.data, N);
  (Ctx().*Store)(r, e.ip);
  Post(e.id, 0);
  return 0;
}

int OnStatus(LinkEvent& e) {
  std::uint8_t r[status::kSize];
  if (!Take(e, r)) return 0;
  CSystemContext& c = Ctx();
  c.StoreStatus(r, e.ip);
  if (IsCurrent(e)) {
    Post(e.id, r[status::kPosted]);
  } else if (c.groupMode == 1 && c.GroupHasMembers(c.currentGroup) && !c.panelReady &&
             (c.tbarPosition == 0 || c.tbarPosition == 100)) {
    c.SetPanelReady(true);
  }
  return 0;
}

int OnDeviceInfo(LinkEvent& e) {
  BoardInfoRecord r;
  if (!Take(e, r)) return 0;
  Ctx().StoreBoardInfo(r, e.ip);
  // Records of other kinds are stored too, but only kind 0 posts.
  if (r.infoKind == 0 && IsCurrent(e)) Post(e.id, 0);
  return 0;
}

int OnBoardStatus(LinkEvent& e) {
  BoardStatus r;
  if (!Take(e, r)) return 0;
  Ctx().StoreBoardStatus(r, e.ip);
  if (!IsCurrent(e)) return 0;
  // A value of 255 in either the slot or the index clears that pair. The post is 1 only when both
  // pairs are clear: slot A 255 with pair B at 2 and 5 gives true and false, so 0 is posted.
  const bool clearA = r.errorSlotA == 255 || r.errorIndexA == 255;
  const bool clearB = r.errorSlotB == 255 || r.errorIndexB == 255;
  Post(e.id, clearA && clearB ? 1 : 0);
  return 0;
}

int OnInputParts(LinkEvent& e) {
  PreCropWindow r[4];
  if (!Take(e, r)) return 0;
  // The four windows come as one record, so a record shorter than all four is dropped whole. The
  // store returns the id to post.
  const int id = Ctx().StoreInputParts(r, e.ip);
  if (IsCurrent(e)) Post(e.id, id);
  return 0;
}

int OnByteIfCurrent(LinkEvent& e) {
  // An event without data still posts, with value 0, because Byte falls back to 0.
  if (e.ip && IsCurrent(e)) Post(e.id, Byte(e));
  return 0;
}

int OnByte(LinkEvent& e) {
  Post(e.id, Byte(e));
  return 0;
}

int OnLastByte(LinkEvent& e) {
  Post(e.id, LastByte(e));
  return 0;
}

int OnOutputEffect(LinkEvent& e) {
  EffectRecord r;
  if (!Take(e, r)) return 0;
  if (Ctx().StoreOutputEffect(r, e.ip) && IsCurrent(e)) Post(e.id, 0);
  return 0;
}

// Block is fixed by the table row, since the event id and not the record tells which of the two
// blocks the key belongs to.
template <int Block>
int OnLayerKey(LinkEvent& e) {
  std::uint8_t r[15];
  if (!Take(e, r)) return 0;
  if (Ctx().StoreLayerKey(r, Block, e.ip) && IsCurrent(e)) Post(e.id, 0);
  return 0;
}

int OnMvInputWindow(LinkEvent& e) {
  MvInputWindow r;
  if (!Take(e, r)) return 0;
  if (Ctx().StoreMvInputWindow(r, e.ip) && IsCurrent(e)) Post(e.id, 0);
  return 0;
}

int OnMvBusWindow(LinkEvent& e) {
  MvBusWindow r;
  if (!Take(e, r)) return 0;
  DeviceEventState& s = EventState();
  // mvBusChanged lives in EventState so that it survives from one record to the next while the
  // store returns false. Once it returns true the flag is cleared, whether or not a post was made.
  if (Ctx().StoreMvBusWindow(r, e.ip, s.mvBusChanged)) {
    if (IsCurrent(e) && s.mvBusChanged) Post(e.id, 0);
    s.mvBusChanged = 0;
  }
  return 0;
}

// Copies the 40-byte record around its text member: bytes 0 to 23, then 32 to 39. Bytes 24 to 31
// are skipped, because writing over a live LabelText would corrupt the object.
int OnMvLabel(LinkEvent& e) {
  if (!e.data || !e.ip || e.length < 40) {
    LogDropped(e, 40);
    return 0;
  }
  OsdLabelRecord r;
  auto* raw = reinterpret_cast<std::uint8_t*>(&r);
  // Plain fields only: the text object's bytes are not taken from the wire.
  constexpr std::size_t kText = offsetof(OsdLabelRecord, labelText), kAfter = kText + sizeof(LabelText);
  // Ties the struct to the record's layout: a member added or resized before the end of the text
  // stops the build instead of shifting the fields.
  static_assert(kText == 24 && kAfter == 32);
  std::memcpy(raw, e.data, kText);
  std::memcpy(raw + kAfter, e.data + kAfter, 40 - kAfter);
  // The text travels beside the record with its own length. Without it the label keeps its
  // default-constructed text.
  if (e.text) r.labelText.Assign(std::u16string_view(e.text, e.textLength));
  // The post depends on the store's result alone; the sender is not compared with the current
  // machine. r is moved from and must not be read afterwards.
  if (Ctx().StoreOsdLabel(std::move(r), e.ip)) Post(e.id, 0);
  return 0;
}

// ---- Preview and external devices -------------------------------------------------

int OnPreviewStream(LinkEvent& e) {
  if (!e.data) return 0;
  // FeedPreview's result goes back to the link as the callback's own, whereas the other callbacks
  // of this table return 0.
  return Ctx().FeedPreview(e.data, static_cast<int32_t>(e.length), e.index);
}

// The current machine itself or its video board: the only senders whose
// preview state concerns the previews shown.
bool FromCurrentMachineOrItsBoard(const LinkEvent& e) {
  if (!e.ip) return false;
  CSystemContext& c = Ctx();
  if (c.IsCurrentMachine(e.ip)) return true;
  // A record without a video board address is passed over, so an empty text is never compared with
  // the sender.
  for (const MachineRecord& m : c.machines)
    if (m.current && m.videoBoardIpText[0] && zeb::SameIpText(m.videoBoardIpText, e.ip)) return true;
  return false;
}

int OnPreviewState(LinkEvent& e) {
  if (!e.data || e.length < 1) {
    LogDropped(e, 1);
    return 0;
  }
  if (!FromCurrentMachineOrItsBoard(e)) {
    qCInfo(lcDevice) << "preview state from" << e.ip << "ignored: not the current machine or its video board";
    return 0;
  }
  CSystemContext& c = Ctx();
  const bool on = e.data[0] != 0;
  c.SetPreviewEnabled(on);
  // Switching the preview on also unlocks a locked panel; switching it off leaves the lock as it
  // is.
  if (on && c.panelLocked) c.SetPanelLocked(false);
  return 0;
}

int OnDeviceLinkState(LinkEvent& e) {
  const auto& hook = CurrentSeams().setDeviceLinkState;
  // The device is named by the event's text, not by its ip. Without that text or an installed hook
  // the event is ignored.
  if (!e.text || !hook) return 0;
  const QString ip = QString::fromUtf16(e.text, e.textLength);
  const int index = hook(ip, Byte(e) != 0);
  // The hook's index is posted so the window knows which device changed; a negative one means
  // there is nothing to post.
  if (index >= 0) Post(e.id, index);
  return 0;
}

int OnDeviceData(LinkEvent& e) {
  if (!g_pMainDlg || !e.data) return 0;
  // A local copy, because the length is handed over by pointer; the event's own length stays
  // unchanged.
  std::int32_t length = static_cast<std::int32_t>(e.length);
  g_pMainDlg->OnExternalDeviceData(EVT_DEVICE_DATA, e.data, &length, e.ip);
  return 0;
}

using C = CSystemContext;

// Template arguments in a row choose the store member and, for layers and byte records, the last
// index or the size. An id without a row in any family gets no callback, so a new event needs one
// here or in another family's table.
const CallbackRow kRows[] = {
    {EVT_PREVIEW_STREAM, OnPreviewStream},
    {EVT_PREVIEW_STATE, OnPreviewState},
    {EVT_VIDEO_LINK_RESULT, OnByte},
    {EVT_BOARD_SLOT, OnBoardSlot},
    {EVT_INPUT, OnInput},
    {EVT_INPUT_CHANGED, OnInputChanged},
    {EVT_ETH_ENTRY, OnEthEntry},
    {EVT_MAIN_PAGE_BYTES, OnMainPageBytes},
    {EVT_MAIN_OUTPUT_0, OnOutput<&C::StoreMainOutput0>},
    {EVT_MAIN_OUTPUT_1, OnOutput<&C::StoreMainOutput1>},
    {EVT_MAIN_LAYER_0, OnLayer<&C::StoreMainLayer0, 15>},
    {EVT_MAIN_LAYER_1, OnLayer<&C::StoreMainLayer1, 15>},
    {EVT_AUX_OUTPUT_0, OnOutput<&C::StoreAuxOutput0>},
    {EVT_AUX_OUTPUT_1, OnOutput<&C::StoreAuxOutput1>},
    {EVT_AUX_LAYER_0, OnLayer<&C::StoreAuxLayer0, 7>},
    {EVT_AUX_LAYER_1, OnLayer<&C::StoreAuxLayer1, 7>},
    {EVT_AUX_LOOP, OnBytes<9, &C::StoreAuxLoop>},
    {EVT_STATUS, OnStatus},
    {EVT_INPUT_TIMING, OnBytes<34, &C::StoreInputTiming>},
    {EVT_DEVICE_INFO, OnDeviceInfo},
    {EVT_BOARD_STATUS, OnBoardStatus},
    {EVT_INPUT_PARTS, OnInputParts},
    {EVT_BKG_CAPTURE, OnByteIfCurrent},
    {EVT_OUTPUT_EFFECT, OnOutputEffect},
    {EVT_EFFECT_CAPTURE, OnByteIfCurrent},
    {EVT_MAIN_LAYER_KEY_0, OnLayerKey<0>},
    {EVT_MAIN_LAYER_KEY_1, OnLayerKey<1>},
    {EVT_MV_INPUT_WINDOW, OnMvInputWindow},
    {EVT_MV_BUS_WINDOW, OnMvBusWindow},
    {EVT_MAIN_BLEND, OnBlend<&C::StoreMainBlend>},
    {EVT_MAIN_BLEND_CURVE, OnBlend<&C::StoreMainBlendCurve>},
    {EVT_AUX_BLEND, OnBlend<&C::StoreAuxBlend>},
    {EVT_AUX_BLEND_CURVE, OnBlend<&C::StoreAuxBlendCurve>},
    {EVT_INPUT_VGA, OnBytes<20, &C::StoreInputVga>},
    {EVT_BKG_SLOTS, OnBytes<8, &C::StoreBkgSlotMasks>},
    {EVT_BOARD_VERSIONS, OnBytes<20, &C::StoreBoardVersions>},
    {EVT_LINK_STATUS, OnBytesAlways<9, &C::StoreLinkStatus>},
    {EVT_LINK_TABLE, OnBytesAlways<20, &C::StoreLinkTable>},
    {EVT_VIDEO_BOARD_IP, OnBytesAlways<6, &C::StoreVideoBoardIp>},
    {EVT_MV_LABEL, OnMvLabel},
    {EVT_RESERVED_64, OnLastByte},
    {EVT_MEDIA_SERVER_STATE, OnLastByte},
    {EVT_DEVICE_LINK_STATE, OnDeviceLinkState},
    {EVT_DEVICE_DATA, OnDeviceData},
};

}  // namespace

// The span only views kRows, which has static storage and so outlives every caller.
std::span<const CallbackRow> RecordCallbacks() { return kRows; }

}  // namespace zeb::events
