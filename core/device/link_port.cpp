// The link operations the core sends through: the device link or a test recorder.
#include "core/device/link_port.h"

#include "link/link.h"

namespace zeb {

LinkPort DeviceLinkPort() {
  return {&LinkSendCommand,      &LinkSendSection,       &LinkSendPanelCommand,  &LinkSendUsbKeyboardCommand,
          &LinkSendPresetIcon,   &LinkSendFirmwareChunk, &LinkConnectVideoBoard, &LinkSendToDevice};
}

LinkPort& ActiveLinkPort() {
  static LinkPort port = DeviceLinkPort();
  return port;
}

}  // namespace zeb
