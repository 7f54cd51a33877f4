// Main window: its window timers, and the devices coming and going.
#include "core/device/command_codes.h"
#include "core/device/device_events.h"
#include "core/log.h"
#include "core/system_context.h"
#include "core/text/ui_texts.h"
#include "link/link.h"
#include "mainwindow/zeb_t1dlg.h"
#include "platform/drives.h"
#include "ui/message_dlg.h"

namespace {
// Wait in milliseconds between the keyboard's arrival and the attempt to open it: OnDeviceChange
// arms the timer with it, and the IDT_USB_KEYBOARD case does the opening.
constexpr unsigned kUsbKeyboardOpenDelayMs = 500;
}  // namespace

// Each case kills its timer first, so a timer fires once per arming. A break leaves only the
// switch: the base class and FollowPanelLock still run for every id, even after a failed open.
void CZEB_T1Dlg::OnDeviceTimer(unsigned id) {
  CSystemContext& c = GetSystemContext();
  switch (id) {
    case IDT_AUTO_SEARCH:
      KillTimer(id);
      PostDeviceEvent(EVT_QUERY_ANSWER, 0);
      break;
    case IDT_USB_KEYBOARD:
      KillTimer(id);
      // A result of 0 means the open failed: the lamp keeps its state and no command goes out.
      if (LinkOpenUsbKeyboard(kUsbKeyboardVendorId, kUsbKeyboardProductId) == 0) {
        qCInfo(lcDevice) << "USB keyboard arrived but could not be opened";
        break;
      }
      m_stateDlg->SetUsbKeyboardLamp(true);
      // In update mode the lamp is lit, but neither the keyboard command nor a new machine
      // selection follows.
      if (c.updateMode) break;
      {
        std::uint8_t run[32] = {1};
        c.SendCommand(CMD_USB_KEYBOARD_MODE, run);
      }
      if (c.connected) {
        zeb::SendMessage(this, UM_BUSY, 1, reinterpret_cast<zeb::LPARAM>(&g_uiTexts[66]));
        zeb::SendMessage(this, UM_SELECT_MACHINE, static_cast<zeb::WPARAM>(-1), 0);
      }
      break;
    case IDT_INQUIRY_TIMEOUT:
      // Shown once: the time-out ends with its first expiry.
      KillTimer(id);
      // Lock, inquiry flag and busy sign are cleared before the message comes up, so whatever runs
      // while it is shown already finds the inquiry over.
      if (c.panelLocked) c.SetPanelLocked(false);
      c.inquiryRunning = 0;
      zeb::SendMessage(this, UM_BUSY, 0, 0);
      qCInfo(lcDevice) << "inquiry of the current machine timed out";
      {
        const QString title = g_uiTexts[234];
        ShowMessage(g_uiTexts[233], &title, 0);
      }
      break;
    case IDT_QUERY_OTHERS:
      KillTimer(id);
      c.QueryOtherMachines();
      break;
    case IDT_RELAYOUT:
      KillTimer(id);
      RecalcLayout(2, true);
      zeb::SendMessage(this, UM_BUSY, 0, 0);
      update();
      break;
    default: break;
  }
  // The core's timers (re-query, versions, deferred take and cut), then the watchdog walk.
  CMainDeviceServices::OnDeviceTimer(id);
  // The inquiry's time-out and a machine gone silent unlock the panel.
  FollowPanelLock();
}

void CZEB_T1Dlg::OnDeviceChange(const zeb::DeviceChange& change) {
  CSystemContext& c = GetSystemContext();
  using Kind = zeb::DeviceChange::Kind;
  const bool usbKeyboard = change.kind == Kind::UsbDevice && change.vendorId == kUsbKeyboardVendorId &&
                           change.productId == kUsbKeyboardProductId;
  // Removals are handled at once; of the arrivals, the keyboard waits for its timer and a volume
  // counts only in update mode.
  if (!change.arrived) {
    if (change.kind == Kind::SerialPort) m_stateDlg->SetPanelLinkState(0);
    else if (usbKeyboard) m_stateDlg->SetUsbKeyboardLamp(false);
    else if (change.kind == Kind::Volume && c.updateMode) m_miscDlg->RefreshUpdateFiles();
    return;
  }
  if (usbKeyboard) {
    SetTimer(IDT_USB_KEYBOARD, kUsbKeyboardOpenDelayMs);
    return;
  }
  if (change.kind != Kind::Volume || !c.updateMode) return;
  // The update files are looked up on the disk's root.
  QString root = change.root;
  // Without a root in the event, the removable drive with the lowest letter is taken: E wins over
  // F.
  if (root.isEmpty()) {
    std::optional<zeb::RemovableDrive> first;
    for (const zeb::RemovableDrive& d : zeb::ListRemovableDrives())
      if (!first || d.letter < first->letter) first = d;
    if (first) root = first->root;
  }
  if (root.isEmpty()) {
    qCInfo(lcDevice) << "a disk arrived but none is mounted";
    return;
  }
  c.updateDrive = root;
  zeb::SendMessage(this, UM_BUSY, 1, reinterpret_cast<zeb::LPARAM>(&g_uiTexts[239]));
  m_miscDlg->RefreshUpdateFiles();
}
