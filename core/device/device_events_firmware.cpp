// Event callbacks of keyboard firmware: versions with their retry, erase
// results, block acknowledgements and keyboard detection.
#include "core/device/device_event_helpers.h"
#include "core/device/device_events.h"
#include "core/text/ui_texts.h"

namespace zeb::events {
namespace {

int OnFirmwareVersion(LinkEvent& e) {
  std::uint8_t r[5];
  if (!e.data || e.length < sizeof r) {
    LogDropped(e, sizeof r);
    return 0;
  }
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
  if (!e.data || e.length < 2) {
    LogDropped(e, 2);
    return 0;
  }
  Ctx().usbKeyboardVersion = static_cast<std::uint16_t>(e.data[0] | (e.data[1] << 8));
  Post(e.id, 0);
  return 0;
}

int OnPairValue(LinkEvent& e) {  // posts 2 x first byte + second byte
  if (e.data && e.length >= 2) Post(e.id, 2 * e.data[0] + e.data[1]);
  else LogDropped(e, 2);
  return 0;
}

int OnByte(LinkEvent& e) {
  Post(e.id, Byte(e));
  return 0;
}

int OnZero(LinkEvent& e) {
  Post(e.id, 0);
  return 0;
}

constexpr CallbackRow kRows[] = {
    {EVT_FW_ERASE_RESULT, OnPairValue},
    {EVT_USB_FW_ERASE_RESULT, OnByte},
    {EVT_FW_BLOCK_ACK, OnPairValue},
    {EVT_USB_FW_BLOCK_ACK, OnByte},
    {EVT_FW_VERSION, OnFirmwareVersion},
    {EVT_USB_FW_VERSION, OnUsbFirmwareVersion},
    {EVT_DETECT_DONE, OnZero},
    {EVT_DETECT_ERROR, OnByte},
};

}  // namespace

std::span<const CallbackRow> FirmwareCallbacks() { return kRows; }

}  // namespace zeb::events
