#include "core/device/link_port.h"

#include "link/link.h"

namespace zeb {

LinkPort DeviceLinkPort() {
  return {&LinkSendCommand,      &LinkSendSection,       &LinkSendPanelCommand,  &LinkSendUsbKeyboardCommand,
          &LinkSendPresetIcon,   &LinkSendFirmwareChunk, &LinkConnectVideoBoard};
}

LinkPort& ActiveLinkPort() {
  static LinkPort port = DeviceLinkPort();
  return port;
}

}  // namespace zeb
