// Key reports of both hardware keyboards on arbitrary bits and interpreter
// states, through the report handlers and the key interpreter: nothing may
// crash, and no command may go out while the panel is not ready.
// Input: byte 0 state bits (0 ready, 1 locked, 2 group mode, 3 load mode,
// 4 AUX bus, 5..6 target), byte 1 transition time in tenths, then repeated
// 33-byte reports: 23 bytes of the control keyboard and 10 of the USB keyboard.
#include <cstdlib>
#include <cstring>

#include "core/device/device_events.h"
#include "core/device/link_port.h"
#include "core/main_window_services.h"
#include "core/panel/key_interpreter.h"
#include "core/seams.h"
#include "core/system_context.h"

namespace {

int g_commands = 0;
int CountCommand(std::uint16_t, const std::uint8_t*, const char*) { return ++g_commands, 0; }
int CountSection(std::uint8_t, const void*, const char*) { return ++g_commands, 0; }
int NoBytes(std::uint16_t, const std::uint8_t*, std::uint8_t) { return 0; }
int NoIcon(std::uint8_t, const std::uint8_t*, std::uint8_t) { return 0; }
int NoChunk(const std::uint8_t*, std::uint8_t) { return 0; }
int NoVideo(const char*, const char*) { return 0; }
void NoDevice(const std::uint8_t*, std::uint32_t, const char*) {}

// The main window as the report handlers see it, with the real interpreter
// behind it and no pages.
class Window : public CMainWindowServices {
 public:
  zeb::KeyActions actions;
  zeb::KeyInterpreter keys{actions};
  void PostDeviceEvent(int, int) override {}
  void PostFullRefresh() override {}
  void PostKeyboardRefresh(int) override {}
  void PostScreenChoiceChanged() override {}
  zeb::KeyInterpreter& Keys() override { return keys; }
  void SendKeyLamps() override {}
  void OnMachineStatus(const char*) override {}
  bool IsWindowEnabled() const override { return enabled; }
  void EnableWindow(bool e) override { enabled = e; }
  void SetTimer(unsigned, unsigned) override {}
  void KillTimer(unsigned) override {}
  void ShowMessageBox(const QString&) override {}
  void OnExternalDeviceData(int, const std::uint8_t*, std::int32_t*, const char*) override {}
  bool enabled = true;
};

void Prepare() {
  static bool once = [] {
    zeb::ActiveLinkPort() = {CountCommand, CountSection, NoBytes, NoBytes, NoIcon, NoChunk, NoVideo, NoDevice};
    zeb::CurrentSeams().setDeviceLinkState = [](const QString&, bool) { return 0; };
    static Window window;
    g_pMainDlg = &window;
    return true;
  }();
  (void)once;
  CSystemContext& c = GetSystemContext();
  if (c.machines.empty()) {
    const std::uint8_t mac[6] = {2, 0, 0, 0, 0, 7};
    c.OnMachineFound("127.0.0.7", mac, nullptr);
  }
  c.connected = 1;
}

LinkEvent Event(std::uint16_t id, const std::uint8_t* data, std::uint32_t length) {
  LinkEvent e{};
  e.id = id;
  e.data = data;
  e.length = length;
  return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  Prepare();
  CSystemContext& c = GetSystemContext();
  const std::uint8_t s = data[0];
  for (KeyRecord& k : c.keys) k = KeyRecord{};
  c.panelReady = s & 1;
  c.panelLocked = (s >> 1) & 1;
  c.groupMode = (s >> 2) & 1;
  c.groupMembers[0][0] = 7;
  c.presetKeyMode = (s & 8) ? 2 : 0;
  c.keyScreen = (s & 16) ? zeb::KeyBus::Aux : zeb::KeyBus::Main;
  // Output, Layer, Zoom and one value past them.
  c.keyGroup = static_cast<zeb::KeyTarget>(static_cast<int>(zeb::KeyTarget::Output) + ((s >> 5) & 3));
  c.transitionTime = data[1] / 10.0f;
  data += 2, size -= 2;
  const LinkCallback panel = zeb::DeviceCallback(EVT_PANEL_KEYS);
  const LinkCallback usb = zeb::DeviceCallback(EVT_USB_KEYS);
  if (!panel || !usb) std::abort();
  while (size > 0) {
    const bool readyBefore = c.panelReady != 0;
    const int sentBefore = g_commands;
    const std::size_t n = size < 23 ? size : 23;
    LinkEvent pe = Event(EVT_PANEL_KEYS, data, static_cast<std::uint32_t>(n));
    panel(pe);
    if (!readyBefore && g_commands != sentBefore) std::abort();  // a command while not ready
    data += n, size -= n;
    const std::size_t m = size < 10 ? size : 10;
    if (m == 0) break;
    const bool readyBeforeUsb = c.panelReady != 0;
    const int sentBeforeUsb = g_commands;
    LinkEvent ue = Event(EVT_USB_KEYS, data, static_cast<std::uint32_t>(m));
    usb(ue);
    if (!readyBeforeUsb && g_commands != sentBeforeUsb) std::abort();
    data += m, size -= m;
  }
  return 0;
}
