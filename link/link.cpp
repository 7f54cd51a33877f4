// Stub bodies; the working library follows.
#include "link/link.h"
#include "link/link_config.h"

void LinkInstallDispatcher(LinkDispatcher) {}
void LinkRegisterCallback(LinkCallback, uint16_t) {}
void LinkStart() {}
void LinkClose() {}
bool LinkBindAdapter(const char*, bool) { return false; }
int LinkOpenUsbKeyboard(uint16_t, uint16_t) { return 0; }
int LinkSendCommand(uint16_t, const uint8_t*, const char*) { return -1; }
int LinkSendSection(uint8_t, const void*, const char*) { return -1; }
int LinkSendPanelCommand(uint16_t, const uint8_t*, uint8_t) { return -1; }
int LinkSendUsbKeyboardCommand(uint16_t, const uint8_t*, uint8_t) { return -1; }
int LinkSendPresetIcon(uint8_t, const uint8_t*, uint8_t) { return -1; }
int LinkSendFirmwareChunk(const uint8_t*, uint8_t) { return -1; }
int LinkConnectVideoBoard(const char*, const char*) { return -1; }
uint8_t LinkOpenDevice(const char*, uint16_t, uint8_t, const char*, uint16_t, bool) { return 0; }
void LinkSendToDevice(const uint8_t*, uint32_t, const char*) {}
void LinkCloseDevice(const char*) {}

namespace zeb::link {
uint16_t BasePort() { return kDefaultBasePort; }
void SetBasePort(uint16_t) {}
std::string PanelIp() { return "127.0.0.1"; }
void SetPanelIp(const std::string&) {}
Stats GetStats() { return {}; }
void ResetStats() {}
}  // namespace zeb::link
