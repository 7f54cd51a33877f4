// The event callbacks and record parsers on arbitrary records: every length,
// index and place taken from a record must be checked before use.
// Input: byte 0 the event id, byte 1 which IP text, bytes 2..5 the index,
// the rest the record.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/device/device_events.h"
#include "core/seams.h"
#include "core/device/link_port.h"
#include "core/system_context.h"

namespace {

int NoCommand(std::uint16_t, const std::uint8_t*, const char*) { return 0; }
int NoSection(std::uint8_t, const void*, const char*) { return 0; }
int NoBytes(std::uint16_t, const std::uint8_t*, std::uint8_t) { return 0; }
int NoIcon(std::uint8_t, const std::uint8_t*, std::uint8_t) { return 0; }
int NoChunk(const std::uint8_t*, std::uint8_t) { return 0; }
int NoVideo(const char*, const char*) { return 0; }
void NoDevice(const std::uint8_t*, std::uint32_t, const char*) {}

void Prepare() {
  static bool once = [] {
    zeb::ActiveLinkPort() = {NoCommand, NoSection, NoBytes, NoBytes, NoIcon, NoChunk, NoVideo, NoDevice};
    zeb::CurrentSeams().setDeviceLinkState = [](const QString&, bool) { return 0; };
    return true;
  }();
  (void)once;
  CSystemContext& c = GetSystemContext();
  if (c.machines.empty() || c.machines.size() > 6) {
    c.machines.clear();
    const std::uint8_t mac[6] = {2, 0, 0, 0, 0, 7};
    c.OnMachineFound("127.0.0.7", mac, "127.0.0.8");
    const std::uint8_t other[6] = {2, 0, 0, 0, 0, 9};
    c.OnMachineFound("127.0.0.9", other, nullptr);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  Prepare();
  static const char* kIps[4] = {"127.0.0.7", "127.0.0.9", "127.0.0.99", nullptr};
  LinkEvent e;
  e.id = data[0] % EVT_COUNT;
  e.ip = kIps[data[1] % 4];
  std::int32_t index;
  std::memcpy(&index, data + 2, 4);
  e.index = index;
  // An exact-size copy, so the sanitizer sees any read past the record.
  std::vector<std::uint8_t> record(data + 6, data + size);
  e.data = record.empty() ? nullptr : record.data();
  e.length = static_cast<std::uint32_t>(record.size());
  std::u16string text(record.size() / 2, u'x');
  if (e.id == EVT_MV_LABEL || e.id == EVT_DEVICE_LINK_STATE) e.text = text.data(), e.textLength = static_cast<std::uint32_t>(text.size());
  if (LinkCallback cb = zeb::DeviceCallback(e.id)) {
    if (e.id != EVT_PREVIEW_STREAM) cb(e);
  }
  if (e.replyLength > sizeof e.reply) std::abort();
  return 0;
}
