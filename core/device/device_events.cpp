#include "core/device/device_events.h"

#include <chrono>
#include <cstring>

#include "core/device/command_codes.h"
#include "core/state/machine_list.h"
#include "core/main_window_services.h"
#include "core/system_context.h"
#include "core/text/ui_texts.h"

namespace zeb {

std::function<std::int64_t()> g_tickCount = [] {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
};
std::function<int(const QString&, bool)> g_setDeviceLinkState;

DeviceEventState& EventState() {
  static DeviceEventState state;
  return state;
}

namespace {

CSystemContext& Ctx() { return GetSystemContext(); }

void Post(int id, int value) {
  if (g_pMainDlg) g_pMainDlg->PostDeviceEvent(id, value);
}

bool IsCurrent(const LinkEvent& e) { return Ctx().IsCurrentMachine(e.ip); }

// The record of an event, copied to a local of exactly its size; false when
// the record or the IP text is missing or the record is short.
template <typename T>
bool Take(const LinkEvent& e, T& out, std::size_t size = sizeof(T)) {
  if (!e.data || !e.ip || e.length < size) return false;
  std::memcpy(static_cast<void*>(&out), e.data, size);
  return true;
}

std::uint8_t Byte(const LinkEvent& e, std::size_t i = 0) { return e.data && e.length > i ? e.data[i] : 0; }
std::uint8_t LastByte(const LinkEvent& e) { return e.data && e.length ? e.data[e.length - 1] : 0; }

void Reply(LinkEvent& e, const std::uint8_t* bytes, std::uint32_t n) {
  std::memcpy(e.reply, bytes, n);
  e.replyLength = n;
}

// Keeps the main window disabled for one callback run and gives it back the
// enabled state it had (a busy window may have disabled it for longer).
class WindowDisabled {
 public:
  WindowDisabled() : dlg_(g_pMainDlg) {
    if (!dlg_) return;
    wasEnabled_ = dlg_->IsWindowEnabled();
    dlg_->EnableWindow(false);
  }
  ~WindowDisabled() {
    if (dlg_) dlg_->EnableWindow(wasEnabled_);
  }

 private:
  CMainWindowServices* dlg_;
  bool wasEnabled_ = true;
};

// ---- Keys -----------------------------------------------------------------

bool Down(const std::uint8_t* bitmap, int k) { return (bitmap[k / 8] >> (k % 8)) & 1; }

void SelectByMode(KeyRecord* keys, int k, std::initializer_list<std::pair<int, int>> ranges) {
  for (auto [first, last] : ranges)
    for (int i = first; i <= last; ++i)
      if (i != k && keys[i].mode == 4) keys[i].mode = 0, keys[i].changed = 1;
  keys[k].mode = 4;
  keys[k].changed = 1;
}

void SelectByLampB(KeyRecord* keys, int k, int first, int last) {
  for (int i = first; i <= last; ++i)
    if (i != k && keys[i].lampB == 1) keys[i].lampB = 0, keys[i].changed = 1;
  keys[k].lampB = 1;
  keys[k].changed = 1;
}

int OnUsbKeys(LinkEvent& e) {
  std::uint8_t map[10];
  if (!e.data || e.length < sizeof map) return 0;
  std::memcpy(map, e.data, sizeof map);
  CSystemContext& c = Ctx();
  if (!c.panelReady) return 0;
  if (c.panelLocked && !(Down(map, 10) && Down(map, 75))) return 0;
  WindowDisabled disabled;
  CMainWindowServices* dlg = g_pMainDlg;
  if (dlg) {
    if (Down(map, 10) && Down(map, 75)) dlg->RunPanelFunction(0, 0);
    else if (Down(map, 73) && Down(map, 75)) dlg->RunPanelFunction(2, 0);
    else if (Down(map, 74) && Down(map, 75)) dlg->RunPanelFunction(3, 0);
    else if (Down(map, 77) && Down(map, 78)) dlg->RunPanelFunction(5, 0);
  }
  KeyRecord* usb = c.keys + 177;
  bool changed = false;
  for (int k = 0; k <= 78; ++k) {
    if (!Down(map, k)) continue;
    if (k <= 9) SelectByMode(usb, k, {{0, 9}}), changed = true;
    else if (k >= 13 && k <= 42) SelectByMode(usb, k, {{13, 42}}), changed = true;
    else if (k == 10 || k == 11 || k == 12 || k == 73 || k == 74) changed = true;
    if (dlg) dlg->OnPresetBankKey(k);
  }
  if (changed && dlg) dlg->PostKeyboardRefresh(KBN_USB_LAMPS);
  return 0;
}

// The table of control-keyboard keys; false when the key neither counts as
// pressed nor goes to the interpreter.
bool PanelKeyDown(CSystemContext& c, int k, bool& changed) {
  KeyRecord* keys = c.keys;
  if (k <= 29) SelectByMode(keys, k, {{0, 29}}), changed = true;
  else if (k <= 38) {
    changed = true;
    if (k == 33) keys[33].mode = keys[33].mode == 4 ? 0 : 4, keys[33].changed = 1;
  } else if (k <= 49) SelectByMode(keys, k, {{39, 49}, {53, 68}}), changed = true;
  else if (k == 50) {
  } else if (k <= 52) SelectByMode(keys, k, {{51, 52}}), changed = true;
  else if (k <= 68) SelectByMode(keys, k, {{53, 68}, {39, 49}}), changed = true;
  else if (k <= 74) changed = true;
  else if (k <= 114) {
    for (int i = 75; i <= 114; ++i)
      if (i != k && keys[i].mode == 4) keys[i].mode = 0, keys[i].changed = 1;
    const InputSlotIndex& in = c.inputByNumber[k - 75];
    if (in.slot != 0xFF && in.index != 0xFF) keys[k].mode = 4, keys[k].changed = 1, changed = true;
  } else if (k <= 118) changed = true;
  else if ((k >= 119 && k <= 123) || (k >= 128 && k <= 131)) {
    changed = true;
    return false;
  } else if (k <= 142) changed = true;
  else if (k <= 147) {
  } else if (k == 148 || k == 149 || k == 151 || k == 152) SelectByLampB(keys, k, 148, 153), changed = true;
  else if (k == 150 || k == 153) changed = true;
  else if (k == 154 || k == 155) SelectByLampB(keys, k, 154, 155), changed = true;
  else if (k == 156 || k == 159) changed = true;
  else if (k == 157 || k == 158) {
    KeyRecord& other = keys[k == 157 ? 158 : 157];
    if (other.lampB == 1) other.lampA = 0, other.lampB = 0, other.mode = 0, other.changed = 1;
    keys[k].lampB = 1, keys[k].lampA = 0, keys[k].mode = 0, keys[k].changed = 1;
    changed = true;
  } else if (k >= 175) changed = true;
  return true;
}

int OnPanelKeys(LinkEvent& e) {
  std::uint8_t map[23];
  if (!e.data || e.length < sizeof map) return 0;
  std::memcpy(map, e.data, sizeof map);
  CSystemContext& c = Ctx();
  if (!c.panelReady) return 0;
  if (c.panelLocked && !(Down(map, 137) && Down(map, 142))) return 0;
  WindowDisabled disabled;
  CMainWindowServices* dlg = g_pMainDlg;
  if (dlg) {
    if (Down(map, 137) && Down(map, 142)) dlg->RunPanelFunction(0, 0);
    else if (Down(map, 138) && Down(map, 142)) dlg->RunPanelFunction(1, 0);
    else if (Down(map, 140) && Down(map, 142)) dlg->RunPanelFunction(2, 0);
    else if (Down(map, 141) && Down(map, 142)) dlg->RunPanelFunction(3, 0);
    else if (Down(map, 123)) {
      for (int k : {119, 128, 120, 129, 121, 130, 122, 131})
        if (Down(map, k)) {
          dlg->RunPanelFunction(4, k);
          break;
        }
    }
  }
  bool changed = false;
  for (int k = 0; k <= 176; ++k) {
    if (!Down(map, k)) {
      c.keys[k].pressed = 0;
      if ((k == 150 || k == 153) && dlg) dlg->OnPanelKeyUp(k);
      continue;
    }
    if (!PanelKeyDown(c, k, changed)) continue;
    c.keys[k].pressed = 1;
    if (dlg) dlg->OnPanelKey(k);
  }
  if (changed) Post(EVT_PANEL_KEYS, 0);
  return 0;
}

int OnTbar(LinkEvent& e) {
  if (!e.data || e.length < 2) return 0;
  const int position = e.data[0];
  const int reset = e.data[1];
  CSystemContext& c = Ctx();
  WindowDisabled disabled;
  c.tbarPosition = position;
  if (reset) {
    if (position == 0 || position == 100) c.tbarRestEnd = position;
    c.selectionChanged = 0;
  }
  if (c.panelReady && position > 0 && position < 100) {
    c.SetPanelReady(false);
  } else if ((position == 0 && c.tbarRestEnd == 100) || (position == 100 && c.tbarRestEnd == 0)) {
    c.tbarRestEnd = position;
  } else if (position == 0 || (position == 100 && c.tbarRestEnd == 100)) {
    c.SetPanelReady(true);
  }
  Post(EVT_TBAR, 0);
  return 0;
}

// ---- Discovery --------------------------------------------------------------

int OnSearchAnswer(LinkEvent& e) {
  CSystemContext& c = Ctx();
  if (c.updateMode || !e.ip || !e.data || e.length < 6) return 0;
  if (c.OnMachineFound(e.ip, e.data, e.videoIp) && !c.panelLocked) Post(EVT_SEARCH_ANSWER, 0);
  Post(EVT_MACHINE_LIST, 0);
  return 0;
}

int OnQueryAnswer(LinkEvent& e) {
  CSystemContext& c = Ctx();
  if (c.updateMode || !e.ip || !e.data || e.length < 6) return 0;
  const bool current = c.OnMachineAnnounced(e.ip, e.data, e.videoIp);
  const bool isCurrent = c.IsCurrentMachine(e.ip);
  if (!current) c.QueryOtherMachines();
  else if (isCurrent && !c.panelLocked) c.answered = 1;
  if (current && isCurrent && !c.panelLocked) Post(EVT_QUERY_ANSWER, 0);
  Post(EVT_MACHINE_LIST, 0);
  return 0;
}

// ---- Records ------------------------------------------------------------------

int OnBoardSlot(LinkEvent& e) {
  BoardSlot r;
  if (!Take(e, r)) return 0;
  Ctx().StoreBoardSlot(r, e.ip);
  if (IsCurrent(e) && r.OPBOARDID == 11) Post(e.id, 0);
  return 0;
}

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
      c.otherInputsNumbered = 1;
      c.NumberInputsOnly(st);
    }
  }
  return 0;
}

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
  if (IsCurrent(e) && r.ETHID == 17) Post(e.id, 0);
  return 0;
}

int OnMainPageBytes(LinkEvent& e) {
  std::uint8_t r[3];
  if (!Take(e, r) || r[1] != 1) return 0;
  Ctx().StoreMainPageBytes(r, e.ip);
  if (IsCurrent(e)) Post(e.id, 0);
  return 0;
}

template <bool (CSystemContext::*Store)(const OutputRecord&, const char*)>
int OnOutput(LinkEvent& e) {
  OutputRecord r;
  if (!Take(e, r)) return 0;
  if ((Ctx().*Store)(r, e.ip) && IsCurrent(e)) Post(e.id, 0);
  return 0;
}

template <void (CSystemContext::*Store)(const LayerRecord&, const char*, int32_t), int Last>
int OnLayer(LinkEvent& e) {
  LayerRecord r;
  if (!Take(e, r)) return 0;
  (Ctx().*Store)(r, e.ip, e.index);
  if (e.index == Last && IsCurrent(e)) Post(e.id, 0);
  return 0;
}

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

int OnStatus(LinkEvent& e) {
  std::uint8_t r[32];
  if (!Take(e, r)) return 0;
  CSystemContext& c = Ctx();
  c.StoreStatus(r, e.ip);
  if (IsCurrent(e)) {
    Post(e.id, r[28]);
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
  if (r.infoKind == 0 && IsCurrent(e)) Post(e.id, 0);
  return 0;
}

int OnBoardStatus(LinkEvent& e) {
  BoardStatus r;
  if (!Take(e, r)) return 0;
  Ctx().StoreBoardStatus(r, e.ip);
  if (!IsCurrent(e)) return 0;
  const bool clearA = r.errorSlotA == 255 || r.errorIndexA == 255;
  const bool clearB = r.errorSlotB == 255 || r.errorIndexB == 255;
  Post(e.id, clearA && clearB ? 1 : 0);
  return 0;
}

int OnInputParts(LinkEvent& e) {
  PreCropWindow r[4];
  if (!Take(e, r)) return 0;
  const int id = Ctx().StoreInputParts(r, e.ip);
  if (IsCurrent(e)) Post(e.id, id);
  return 0;
}

int OnByteIfCurrent(LinkEvent& e) {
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

int OnPairValue(LinkEvent& e) {  // 2 x first byte + second byte
  if (e.data && e.length >= 2) Post(e.id, 2 * e.data[0] + e.data[1]);
  return 0;
}

int OnZero(LinkEvent& e) {
  Post(e.id, 0);
  return 0;
}

int OnOutputEffect(LinkEvent& e) {
  EffectRecord r;
  if (!Take(e, r)) return 0;
  if (Ctx().StoreOutputEffect(r, e.ip) && IsCurrent(e)) Post(e.id, 0);
  return 0;
}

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
  if (Ctx().StoreMvBusWindow(r, e.ip, s.mvBusChanged)) {
    if (IsCurrent(e) && s.mvBusChanged) Post(e.id, 0);
    s.mvBusChanged = 0;
  }
  return 0;
}

int OnMvLabel(LinkEvent& e) {
  if (!e.data || !e.ip || e.length < 40) return 0;
  OsdLabelRecord r;
  auto* raw = reinterpret_cast<std::uint8_t*>(&r);
  // Plain fields only: bytes 24..31 hold the text object.
  std::memcpy(raw, e.data, 24);
  std::memcpy(raw + 32, e.data + 32, 8);
  if (e.text) r.labelText.Assign(std::u16string_view(e.text, e.textLength));
  if (Ctx().StoreOsdLabel(std::move(r), e.ip)) Post(e.id, 0);
  return 0;
}

// ---- Value requests ------------------------------------------------------------

int GetPanelLock(LinkEvent& e) {
  const std::uint8_t v = Ctx().panelLocked;
  Reply(e, &v, 1);
  return v;
}

int GetUpdateMode(LinkEvent& e) {
  const std::uint8_t v = Ctx().updateMode;
  Reply(e, &v, 1);
  return v;
}

int GetSelectionFlag(LinkEvent& e) {
  const std::uint8_t v = Ctx().selectionChanged;
  Reply(e, &v, 1);
  return v;
}

int GetPanelReady(LinkEvent& e) {
  const std::uint8_t v = Ctx().panelReady;
  Reply(e, &v, 1);
  return v;
}

int GetGroupMode(LinkEvent& e) {
  CSystemContext& c = Ctx();
  const std::uint8_t v = c.groupMode == 1 && c.GroupHasMembers(c.currentGroup) ? 1 : 0;
  Reply(e, &v, 1);
  return v;
}

int GetTakeFlags(LinkEvent& e) {
  CSystemContext& c = Ctx();
  c.takeFlagBytes[0] = c.mainTakeFlag == 1 ? 1 : 0;
  c.takeFlagBytes[1] = c.auxTakeFlag == 2 ? 1 : 0;
  Reply(e, c.takeFlagBytes, 2);
  return 0;
}

void RearmWatchdog(std::uint32_t timerId) {
  if (!g_pMainDlg || timerId == 0) return;
  g_pMainDlg->KillTimer(timerId);
  g_pMainDlg->SetTimer(timerId, zeb::g_watchdogPeriodMs);
}

int GetGroupOnline(LinkEvent& e) {
  CSystemContext& c = Ctx();
  DeviceEventState& s = EventState();
  const std::int64_t now = g_tickCount();
  if (!s.groupPolled) s.groupPolled = true, s.lastGroupPollTick = now;
  const bool allowed = now - s.lastGroupPollTick >= 550 || now == s.lastGroupPollTick;
  if (c.groupMode == 1 && c.GroupHasMembers(c.currentGroup)) {
    if (allowed) {
      c.CollectGroupOnline();
      for (std::uint8_t octet : c.groupOnline)
        if (octet) RearmWatchdog(c.GetWatchdogTimerByLastOctet(octet));
    }
  } else {
    MachineRecord* current = c.GetCurrentRecord();
    int octet = 0;
    if (current && current->ipText[0] && zeb::LastOctetOfRecordIp(current->ipText, octet)) {
      if (allowed) {
        std::memset(c.groupOnline, 0, sizeof c.groupOnline);
        if (current->online) {
          c.groupOnline[0] = static_cast<std::uint8_t>(octet);
          RearmWatchdog(current->watchdogTimerId);
        }
      }
    } else {
      c.groupOnline[0] = 0;
    }
  }
  s.lastGroupPollTick = now;
  Reply(e, c.groupOnline, sizeof c.groupOnline);
  return 0;
}

// ---- Machine status -------------------------------------------------------------

int OnHeartbeat(LinkEvent& e) {
  if (!e.ip || !e.data || e.length < 32) return 0;
  const std::uint8_t* b = e.data;
  CSystemContext& c = Ctx();
  if (g_pMainDlg) g_pMainDlg->OnMachineStatus(e.ip);
  MachineState* st = c.GetCurrentState();
  if (!c.IsCurrentMachine(e.ip) || c.inquiryRunning || !st) return 0;
  if (st->mainProgramBlock != b[23] || st->auxProgramBlock != b[24]) {
    st->mainProgramBlock = b[23];
    st->auxProgramBlock = b[24];
    if (c.panelReady && g_pMainDlg) g_pMainDlg->PostScreenChoiceChanged();
  }
  c.SetTransitionToggle(b[25] != 0);
  for (int i = 0; i < MachineState::kInputs; ++i) {
    const InputRecord& in = st->inputs[i];
    if (in.IPBOARDSLOT == 0xFF) continue;
    const bool signal = (b[27 + i / 8] >> (i % 8)) & 1;
    const bool width = in.IPBOARDCAPHACTSTD != 0;
    c.inputRequery[i] = signal != width ? 1 : 0;
  }
  if (g_pMainDlg) {
    g_pMainDlg->KillTimer(IDT_INPUT_REQUERY);
    g_pMainDlg->SetTimer(IDT_INPUT_REQUERY, 1000);
  }
  std::int32_t value;
  std::memcpy(&value, b + 7, 4);
  Post(e.id, value);
  return 0;
}

// ---- Keyboard firmware -------------------------------------------------------------

int OnFirmwareVersion(LinkEvent& e) {
  std::uint8_t r[5];
  if (!e.data || e.length < sizeof r) return 0;
  std::memcpy(r, e.data, sizeof r);
  DeviceEventState& s = EventState();
  if (Ctx().StoreFirmwareVersion(r)) {
    s.versionRetries = 0;  // a good answer ends a run of retries
    Post(e.id, 0);
    return 0;
  }
  if (++s.versionRetries > 3) {
    s.versionRetries = 0;
    if (g_pMainDlg) g_pMainDlg->ShowMessageBox(SIDS_232);
  } else if (g_pMainDlg) {
    g_pMainDlg->SetTimer(IDT_VERSION_QUERY, 5000);
  }
  return 0;
}

int OnUsbFirmwareVersion(LinkEvent& e) {
  if (!e.data || e.length < 2) return 0;
  Ctx().usbKeyboardVersion = static_cast<std::uint16_t>(e.data[0] | (e.data[1] << 8));
  Post(e.id, 0);
  return 0;
}

// ---- Preview and external devices -----------------------------------------------

int OnPreviewStream(LinkEvent& e) {
  if (!e.data) return 0;
  return Ctx().FeedPreview(e.data, static_cast<int32_t>(e.length), e.index);
}

int OnPreviewState(LinkEvent& e) {
  if (!e.data || e.length < 1) return 0;
  CSystemContext& c = Ctx();
  const bool on = e.data[0] != 0;
  c.SetPreviewEnabled(on);
  if (on && c.panelLocked) c.SetPanelLocked(false);
  return 0;
}

int OnDeviceLinkState(LinkEvent& e) {
  if (!e.text || !g_setDeviceLinkState) return 0;
  const QString ip = QString::fromUtf16(e.text, e.textLength);
  const int index = g_setDeviceLinkState(ip, Byte(e) != 0);
  if (index >= 0) Post(e.id, index);
  return 0;
}

int OnDeviceData(LinkEvent& e) {
  if (!g_pMainDlg || !e.data) return 0;
  std::int32_t length = static_cast<std::int32_t>(e.length);
  g_pMainDlg->OnExternalDeviceData(EVT_DEVICE_DATA, e.data, &length, e.ip);
  return 0;
}

// ---- The table ---------------------------------------------------------------------

const LinkCallback kCallbacks[EVT_COUNT] = {
    /* 0 */ OnSearchAnswer,
    /* 1 */ OnQueryAnswer,
    /* 2 */ OnPreviewStream,
    /* 3 */ OnPreviewState,
    /* 4 */ OnByte,
    /* 5 */ OnUsbKeys,
    /* 6 */ OnPanelKeys,
    /* 7 */ OnTbar,
    /* 8 */ OnBoardSlot,
    /* 9 */ OnInput,
    /* 10 */ OnInputChanged,
    /* 11 */ OnEthEntry,
    /* 12 */ OnMainPageBytes,
    /* 13 */ OnOutput<&CSystemContext::StoreMainOutput0>,
    /* 14 */ OnOutput<&CSystemContext::StoreMainOutput1>,
    /* 15 */ OnLayer<&CSystemContext::StoreMainLayer0, 15>,
    /* 16 */ OnLayer<&CSystemContext::StoreMainLayer1, 15>,
    /* 17 */ OnOutput<&CSystemContext::StoreAuxOutput0>,
    /* 18 */ OnOutput<&CSystemContext::StoreAuxOutput1>,
    /* 19 */ OnLayer<&CSystemContext::StoreAuxLayer0, 7>,
    /* 20 */ OnLayer<&CSystemContext::StoreAuxLayer1, 7>,
    /* 21 */ OnBytes<9, &CSystemContext::StoreAuxLoop>,
    /* 22 */ OnStatus,
    /* 23 */ OnBytes<34, &CSystemContext::StoreInputTiming>,
    /* 24 */ OnDeviceInfo,
    /* 25 */ OnBoardStatus,
    /* 26 */ OnInputParts,
    /* 27 */ OnByteIfCurrent,
    /* 28 */ OnOutputEffect,
    /* 29 */ OnByteIfCurrent,
    /* 30 */ OnLayerKey<0>,
    /* 31 */ OnLayerKey<1>,
    /* 32 */ OnMvInputWindow,
    /* 33 */ OnMvBusWindow,
    /* 34 */ OnBlend<&CSystemContext::StoreMainBlend>,
    /* 35 */ OnBlend<&CSystemContext::StoreMainBlendCurve>,
    /* 36 */ OnBlend<&CSystemContext::StoreAuxBlend>,
    /* 37 */ OnBlend<&CSystemContext::StoreAuxBlendCurve>,
    /* 38 */ OnBytes<20, &CSystemContext::StoreInputVga>,
    /* 39 */ GetPanelLock,
    /* 40 */ GetGroupOnline,
    /* 41 */ GetTakeFlags,
    /* 42 */ OnHeartbeat,
    /* 43 */ OnBytes<8, &CSystemContext::StoreBkgSlotMasks>,
    /* 44 */ OnPairValue,
    /* 45 */ nullptr,
    /* 46 */ OnBytes<20, &CSystemContext::StoreBoardVersions>,
    /* 47 */ nullptr,  // below: posts always
    /* 48 */ nullptr,
    /* 49 */ nullptr,
    /* 50 */ OnPairValue,
    /* 51 */ OnByte,
    /* 52 */ OnPairValue,
    /* 53 */ OnByte,
    /* 54 */ OnFirmwareVersion,
    /* 55 */ OnUsbFirmwareVersion,
    /* 56 */ GetUpdateMode,
    /* 57 */ OnZero,
    /* 58 */ OnByte,
    /* 59 */ GetSelectionFlag,
    /* 60 */ GetGroupMode,
    /* 61 */ GetPanelReady,
    /* 62 */ OnMvLabel,
    /* 63 */ nullptr,
    /* 64 */ OnLastByte,
    /* 65 */ OnLastByte,
    /* 66 */ OnDeviceLinkState,
    /* 67 */ OnDeviceData,
};

// Records stored whatever machine sent them, posting 0 always.
template <std::size_t N, void (CSystemContext::*Store)(const uint8_t*, const char*)>
int OnBytesAlways(LinkEvent& e) {
  std::uint8_t r[N];
  if (!e.data || e.length < N) return 0;
  std::memcpy(r, e.data, N);
  (Ctx().*Store)(r, e.ip);
  Post(e.id, 0);
  return 0;
}

}  // namespace

LinkCallback DeviceCallback(std::uint16_t id) {
  switch (id) {
    case EVT_LINK_STATUS: return OnBytesAlways<9, &CSystemContext::StoreLinkStatus>;
    case EVT_LINK_TABLE: return OnBytesAlways<20, &CSystemContext::StoreLinkTable>;
    case EVT_VIDEO_BOARD_IP: return OnBytesAlways<6, &CSystemContext::StoreVideoBoardIp>;
    default: return id < EVT_COUNT ? kCallbacks[id] : nullptr;
  }
}

void RegisterDeviceCallbacks() {
  for (std::uint16_t id = 0; id < EVT_COUNT; ++id)
    if (LinkCallback cb = DeviceCallback(id)) LinkRegisterCallback(cb, id);
}

}  // namespace zeb
