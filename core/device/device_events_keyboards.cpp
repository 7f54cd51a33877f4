// Event callbacks of the two hardware keyboards: key reports, the T-bar and
// the control keyboard's port report. What a key does is read from the key
// tables of core/panel/panel_keys.h.
#include "core/device/device_event_helpers.h"
#include "core/panel/key_interpreter.h"
#include "core/panel/key_report.h"
#include "core/panel/panel_keys.h"

namespace zeb::events {
namespace {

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
  WindowDisabled(const WindowDisabled&) = delete;
  WindowDisabled& operator=(const WindowDisabled&) = delete;

 private:
  CMainWindowServices* dlg_;
  bool wasEnabled_ = true;
};

bool Down(const std::uint8_t* bitmap, int k) { return (bitmap[k / 8] >> (k % 8)) & 1; }

bool Held(const std::uint8_t* bitmap, const KeyChord& chord) { return Down(bitmap, chord.first) && Down(bitmap, chord.second); }

// The first chord of the table that is held, or null.
template <std::size_t N>
const KeyChord* HeldChord(const std::uint8_t* bitmap, const KeyChord (&chords)[N]) {
  for (const KeyChord& chord : chords)
    if (Held(bitmap, chord)) return &chord;
  return nullptr;
}

void Deselect(KeyRecord& key) { key.mode = 0, key.changed = 1; }

void SelectByMode(KeyRecord* keys, int k, KeyRange group, KeyRange other) {
  for (KeyRange r : {group, other})
    for (int i = r.first; i <= r.last; ++i)
      if (i != k && keys[i].mode == 4) Deselect(keys[i]);
  keys[k].mode = 4;
  keys[k].changed = 1;
}

void SelectByLampB(KeyRecord* keys, int k, KeyRange group) {
  for (int i = group.first; i <= group.last; ++i)
    if (i != k && keys[i].lampB == 1) keys[i].lampB = 0, keys[i].changed = 1;
  keys[k].lampB = 1;
  keys[k].changed = 1;
}

// Applies the row of key k; false when the key neither counts as pressed nor
// goes to the interpreter.
bool KeyDown(CSystemContext& c, KeyRecord* keys, const KeyGroup& row, int k, bool& changed) {
  switch (row.behaviour) {
    case KeyBehaviour::Nothing:
      break;
    case KeyBehaviour::Changed:
      changed = true;
      break;
    case KeyBehaviour::SelectByMode:
      SelectByMode(keys, k, row.group, row.other);
      changed = true;
      break;
    case KeyBehaviour::ToggleMode:
      keys[k].mode = keys[k].mode == 4 ? 0 : 4;
      keys[k].changed = 1;
      changed = true;
      break;
    case KeyBehaviour::InputKey: {
      for (int i = kKeyFirstInput; i <= kKeyLastInput; ++i)
        if (i != k && keys[i].mode == 4) Deselect(keys[i]);
      const InputSlotIndex& in = c.inputByNumber[k - kKeyFirstInput];
      if (in.slot != 0xFF && in.index != 0xFF) keys[k].mode = 4, keys[k].changed = 1, changed = true;
      break;
    }
    case KeyBehaviour::FunctionOnly:
      changed = true;
      return false;
    case KeyBehaviour::SelectByLampB:
      SelectByLampB(keys, k, row.group);
      changed = true;
      break;
    case KeyBehaviour::LampPair: {
      KeyRecord& other = keys[k == row.first ? row.last : row.first];
      if (other.lampB == 1) other.lampA = 0, other.lampB = 0, other.mode = 0, other.changed = 1;
      keys[k].lampB = 1, keys[k].lampA = 0, keys[k].mode = 0, keys[k].changed = 1;
      changed = true;
      break;
    }
  }
  return true;
}

// The opening steps of a key report of either keyboard: the report copied
// whole into `map`; false (with a line saying why) when it is short, when the
// panel is not ready, or when the console is locked and the report does not
// hold the unlock chord.
template <std::size_t N>
bool OpenKeyReport(const LinkEvent& e, std::uint8_t (&map)[N], const KeyChord& unlock) {
  if (!e.data || e.length < N) {
    LogDropped(e, N);
    return false;
  }
  std::memcpy(map, e.data, N);
  const CSystemContext& c = Ctx();
  const char* refused = !c.panelReady                        ? "the panel is not ready"
                        : c.panelLocked && !Held(map, unlock) ? "the console is locked"
                                                              : nullptr;
  if (refused) qCInfo(lcPanel, "key report of event %u ignored: %s", unsigned(e.id), refused);
  return !refused;
}

// What holds while an opened report is handled: the report's view of the
// panel-ready flag (ready, or it would not have been opened) and the main
// window disabled.
struct KeyReportRun {
  KeyReportScope report{true};
  WindowDisabled disabled;
};

int OnUsbKeys(LinkEvent& e) {
  std::uint8_t map[10];
  if (!OpenKeyReport(e, map, kUsbChords[0])) return 0;
  KeyReportRun run;
  CSystemContext& c = Ctx();
  CMainWindowServices* dlg = g_pMainDlg;
  if (const KeyChord* chord = HeldChord(map, kUsbChords); chord && dlg) dlg->Keys().RunPanelFunction(chord->function, 0);
  KeyRecord* usb = c.keys + UsbKey(0);
  bool changed = false;
  for (int k = 0; k < kUsbKeyCount; ++k) {
    if (!Down(map, k)) continue;
    if (const KeyGroup* row = FindKeyGroup(kUsbKeyGroups, k)) KeyDown(c, usb, *row, k, changed);
    if (dlg) dlg->Keys().OnPresetBankKey(k);
  }
  if (changed && dlg) dlg->PostKeyboardRefresh(KBN_USB_LAMPS);
  return 0;
}

int OnPanelKeys(LinkEvent& e) {
  std::uint8_t map[23];
  if (!OpenKeyReport(e, map, kPanelChords[0])) return 0;
  KeyReportRun run;
  CSystemContext& c = Ctx();
  CMainWindowServices* dlg = g_pMainDlg;
  if (dlg) {
    if (const KeyChord* chord = HeldChord(map, kPanelChords)) {
      dlg->Keys().RunPanelFunction(chord->function, 0);
    } else if (Down(map, kKeyPageShift)) {
      for (int k : kPageKeys)
        if (Down(map, k)) {
          dlg->Keys().RunPanelFunction(kFnPageKey, k);
          break;
        }
    }
  }
  bool changed = false;
  for (int k = 0; k < kControlKeyCount; ++k) {
    if (!Down(map, k)) {
      c.keys[k].pressed = 0;
      if ((k == kKeyHoldA || k == kKeyHoldB) && dlg) dlg->Keys().OnPanelKeyUp(k);
      continue;
    }
    const KeyGroup* row = FindKeyGroup(kPanelKeyGroups, k);
    if (row && !KeyDown(c, c.keys, *row, k, changed)) continue;
    c.keys[k].pressed = 1;
    if (dlg) dlg->Keys().OnPanelKey(k);
  }
  if (changed) Post(EVT_PANEL_KEYS, 0);
  return 0;
}

int OnTbar(LinkEvent& e) {
  if (!e.data || e.length < 2) {
    LogDropped(e, 2);
    return 0;
  }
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

int OnPanelPort(LinkEvent& e) {  // posts 2 x first byte + second byte
  if (e.data && e.length >= 2) Post(e.id, 2 * e.data[0] + e.data[1]);
  else LogDropped(e, 2);
  return 0;
}

constexpr CallbackRow kRows[] = {
    {EVT_USB_KEYS, OnUsbKeys},
    {EVT_PANEL_KEYS, OnPanelKeys},
    {EVT_TBAR, OnTbar},
    {EVT_PANEL_PORT, OnPanelPort},
};

}  // namespace

std::span<const CallbackRow> KeyboardCallbacks() { return kRows; }

}  // namespace zeb::events
