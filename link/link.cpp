// The device link: sockets, the I/O thread, the value poll and delivery of
// events through the installed dispatcher.
#include "link/link.h"

#include "link/link_config.h"
#include "link/link_frame.h"
#include "link/link_sections.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace zeb::link;

// ---------------------------------------------------------------------------
// Configuration and counters.

std::mutex g_configMu;
uint16_t g_basePort = 0;
std::string g_panelIp;

struct AtomicStats {
  std::atomic<uint64_t> received{0}, delivered{0}, dropped{0}, droppedMagic{0}, droppedUnknown{0},
      droppedShort{0}, droppedLong{0}, unregistered{0};
};
AtomicStats g_stats;

// ---------------------------------------------------------------------------
// Registrations and the dispatcher.

std::mutex g_regMu;
std::array<LinkCallback, EVT_COUNT> g_callbacks{};
LinkDispatcher g_dispatcher;

LinkCallback CallbackFor(uint16_t id) {
  std::lock_guard<std::mutex> lock(g_regMu);
  return id < EVT_COUNT ? g_callbacks[id] : nullptr;
}

thread_local LinkTaskInfo t_dispatching;

void Dispatch(uint16_t id, LinkTask task, const std::string& ip = std::string()) {
  LinkDispatcher d;
  {
    std::lock_guard<std::mutex> lock(g_regMu);
    d = g_dispatcher;
  }
  if (id == EVT_PREVIEW_STREAM || !d) {
    task();
    return;
  }
  t_dispatching.id = id;
  std::snprintf(t_dispatching.ip, sizeof t_dispatching.ip, "%s", ip.c_str());
  d(std::move(task));
}

// Hands one event to its callback; the task owns copies of everything.
void Deliver(uint16_t id, std::string ip, std::vector<uint8_t> data, int32_t index, std::string videoIp,
             std::u16string text) {
  if (!CallbackFor(id)) {
    ++g_stats.unregistered;
    return;
  }
  ++g_stats.delivered;
  const std::string source = ip;
  Dispatch(id, [id, ip = std::move(ip), data = std::move(data), index, videoIp = std::move(videoIp),
                text = std::move(text)]() {
    LinkCallback cb = CallbackFor(id);
    if (!cb) return;
    LinkEvent ev;
    ev.id = id;
    ev.ip = ip.empty() ? nullptr : ip.c_str();
    ev.data = data.data();
    ev.length = uint32_t(data.size());
    ev.index = index;
    ev.videoIp = videoIp.empty() ? nullptr : videoIp.c_str();
    ev.text = text.empty() && id != EVT_MV_LABEL ? nullptr : text.c_str();
    ev.textLength = uint32_t(text.size());
    cb(ev);
  }, source);
}

// ---------------------------------------------------------------------------
// Sockets.

struct Socket {
  int fd = -1;
  explicit Socket(int f) : fd(f) {}
  ~Socket() {
    if (fd >= 0) close(fd);
  }
};
using SocketPtr = std::shared_ptr<Socket>;

// Test seam: with ZEB_LINK_LOOPBACK_ONLY=1 (read by LinkStart) the link
// neither binds to nor sends to any address outside 127.0.0.0/8.
std::atomic<bool> g_loopbackOnly{false};

bool MakeAddr(const char* ip, uint16_t port, sockaddr_in* out) {
  if (!ip) return false;
  std::memset(out, 0, sizeof *out);
  out->sin_family = AF_INET;
  out->sin_port = htons(port);
  if (inet_pton(AF_INET, ip, &out->sin_addr) != 1) return false;
  return !g_loopbackOnly || (ntohl(out->sin_addr.s_addr) >> 24) == 127;
}

SocketPtr OpenUdp(const char* localIp, uint16_t localPort, bool broadcast) {
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return nullptr;
  auto s = std::make_shared<Socket>(fd);
  int size = 4 << 20;
  setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  if (broadcast) {
    int on = 1;
    if (setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) return nullptr;
  }
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(localPort);
  a.sin_addr.s_addr = htonl(INADDR_ANY);
  if (localIp && *localIp && !MakeAddr(localIp, localPort, &a)) return nullptr;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return nullptr;
  return s;
}

// The broadcast address of the local adapter with that address: its own
// broadcast address, or the loopback broadcast 127.255.255.255 for the
// loopback adapter (which has no broadcast flag).
bool BroadcastAddressOf(const char* localIp, in_addr* out) {
  in_addr want{};
  if (inet_pton(AF_INET, localIp, &want) != 1) return false;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool found = false;
  for (ifaddrs* i = list; i && !found; i = i->ifa_next) {
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
    if (reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr != want.s_addr) continue;
    if (i->ifa_flags & IFF_LOOPBACK) {
      inet_pton(AF_INET, "127.255.255.255", out);
      found = true;
    } else if ((i->ifa_flags & IFF_BROADCAST) && i->ifa_broadaddr) {
      *out = reinterpret_cast<sockaddr_in*>(i->ifa_broadaddr)->sin_addr;
      found = true;
    }
  }
  freeifaddrs(list);
  return found;
}

int SendFrame(const SocketPtr& s, const sockaddr_in& to, const std::vector<uint8_t>& frame) {
  if (!s) return -1;
  ssize_t n = sendto(s->fd, frame.data(), frame.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to),
                     sizeof to);
  return n == ssize_t(frame.size()) ? 0 : -1;
}

std::u16string Widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// ---------------------------------------------------------------------------
// The running link.

struct Device {
  std::string ip;
  bool tcp = false;
  SocketPtr sock;
  sockaddr_in addr{};
  bool connecting = false;
  bool connected = false;
};

struct Core {
  std::mutex mu;
  SocketPtr main;                 // commands, sections, keyboards; most events come back here
  SocketPtr adapter;              // broadcast socket of the adapter bound last
  in_addr broadcast{};
  SocketPtr video;                // video board stream
  std::map<std::string, Device> devices;
  int wake[2] = {-1, -1};
  std::atomic<bool> running{false};
  std::thread io, poller;
  uint16_t base = kDefaultBasePort;
  std::string panelIp;
  // LinkOpenUsbKeyboard waits here for the keyboard's answer.
  std::condition_variable usbCv;
  uint32_t usbAnswer = 0;
  // The value poll.
  std::mutex pollMu;
  std::condition_variable pollCv;
  bool pollPending = false;                        // under pollMu
  std::chrono::steady_clock::time_point lastPollEnd;  // under pollMu: when the last poll had run

  ~Core() {
    if (wake[0] >= 0) close(wake[0]);
    if (wake[1] >= 0) close(wake[1]);
  }
  void Wake() {
    char c = 1;
    (void)!write(wake[1], &c, 1);
  }
  sockaddr_in PanelAddr(uint16_t offset) const {
    sockaddr_in a{};
    MakeAddr(panelIp.c_str(), uint16_t(base + offset), &a);
    return a;
  }
};

std::mutex g_coreMu;
std::shared_ptr<Core> g_core;

std::shared_ptr<Core> CurrentCore() {
  std::lock_guard<std::mutex> lock(g_coreMu);
  return g_core;
}

void HandleDatagram(Core& c, const uint8_t* data, size_t size, const sockaddr_in& from) {
  ++g_stats.received;
  ParsedFrame f;
  const ParseResult r = ParseDatagram(data, size, &f);
  switch (r) {
    case ParseResult::Ok: break;
    case ParseResult::BadMagic: ++g_stats.droppedMagic; ++g_stats.dropped; return;
    case ParseResult::UnknownKind:
    case ParseResult::UnknownEvent:
    case ParseResult::Malformed: ++g_stats.droppedUnknown; ++g_stats.dropped; return;
    case ParseResult::TooShort: ++g_stats.droppedShort; ++g_stats.dropped; return;
    case ParseResult::TooLong: ++g_stats.droppedLong; ++g_stats.dropped; return;
  }
  if (f.header.kind == FrameKind::UsbOpenAnswer) {
    std::lock_guard<std::mutex> lock(c.mu);
    c.usbAnswer = uint32_t(f.header.arg);
    c.usbCv.notify_all();
    return;
  }
  char ip[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &from.sin_addr, ip, sizeof ip);
  const ParsedEvent& e = f.event;
  std::vector<uint8_t> record(e.data, e.data + e.length);
  if (e.id == EVT_MV_LABEL) std::memset(record.data() + 24, 0, 8);  // the text object's place
  Deliver(e.id, ip, std::move(record), e.index, e.videoIp, e.text);
}

void DeviceState(const std::string& ip, bool connected) {
  Deliver(EVT_DEVICE_LINK_STATE, ip, {uint8_t(connected ? 1 : 0)}, 0, {}, Widen(ip));
}

void IoLoop(std::shared_ptr<Core> c) {
  std::vector<uint8_t> buf(65536);
  enum Type { Wake, Udp, DeviceUdp, DeviceTcp };
  struct Entry {
    Type type;
    SocketPtr sock;
    std::string deviceIp;
    bool connecting;
  };
  while (c->running) {
    std::vector<pollfd> fds;
    std::vector<Entry> entries;
    fds.push_back({c->wake[0], POLLIN, 0});
    entries.push_back({Wake, nullptr, {}, false});
    {
      std::lock_guard<std::mutex> lock(c->mu);
      for (const SocketPtr& s : {c->main, c->adapter, c->video}) {
        if (!s) continue;
        fds.push_back({s->fd, POLLIN, 0});
        entries.push_back({Udp, s, {}, false});
      }
      for (auto& [ip, d] : c->devices) {
        if (!d.sock) continue;
        fds.push_back({d.sock->fd, short(d.connecting ? POLLOUT : POLLIN), 0});
        entries.push_back({d.tcp ? DeviceTcp : DeviceUdp, d.sock, ip, d.connecting});
      }
    }
    if (poll(fds.data(), fds.size(), 500) <= 0) continue;
    for (size_t i = 0; i < fds.size(); ++i) {
      if (!fds[i].revents) continue;
      Entry& en = entries[i];
      switch (en.type) {
        case Wake: {
          char tmp[64];
          while (read(c->wake[0], tmp, sizeof tmp) > 0) {
          }
          break;
        }
        case Udp:
          for (int k = 0; k < 256; ++k) {
            sockaddr_in from{};
            socklen_t len = sizeof from;
            ssize_t n = recvfrom(en.sock->fd, buf.data(), buf.size(), MSG_DONTWAIT,
                                 reinterpret_cast<sockaddr*>(&from), &len);
            if (n < 0) break;
            HandleDatagram(*c, buf.data(), size_t(n), from);
          }
          break;
        case DeviceUdp:
          for (int k = 0; k < 256; ++k) {
            ssize_t n = recv(en.sock->fd, buf.data(), buf.size(), MSG_DONTWAIT);
            if (n < 0) break;
            Deliver(EVT_DEVICE_DATA, en.deviceIp, std::vector<uint8_t>(buf.begin(), buf.begin() + n), 0, {}, {});
          }
          break;
        case DeviceTcp: {
          bool ended = false, nowConnected = false;
          if (en.connecting) {
            int err = 0;
            socklen_t len = sizeof err;
            getsockopt(en.sock->fd, SOL_SOCKET, SO_ERROR, &err, &len);
            if (err == 0 && (fds[i].revents & POLLOUT))
              nowConnected = true;
            else
              ended = true;
          } else {
            ssize_t n = recv(en.sock->fd, buf.data(), buf.size(), MSG_DONTWAIT);
            if (n > 0)
              Deliver(EVT_DEVICE_DATA, en.deviceIp, std::vector<uint8_t>(buf.begin(), buf.begin() + n), 0, {}, {});
            else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
              ended = true;
          }
          bool report = false;
          {
            std::lock_guard<std::mutex> lock(c->mu);
            auto it = c->devices.find(en.deviceIp);
            if (it == c->devices.end() || it->second.sock != en.sock) break;  // closed meanwhile
            if (nowConnected) {
              it->second.connecting = false;
              it->second.connected = true;
              report = true;
            } else if (ended) {
              c->devices.erase(it);
              report = true;
            }
          }
          if (report) DeviceState(en.deviceIp, nowConnected);
          break;
        }
      }
    }
  }
}

constexpr uint16_t kValueIds[] = {EVT_GET_PANEL_LOCK,     EVT_GET_GROUP_ONLINE, EVT_GET_TAKE_FLAGS,
                                  EVT_GET_UPDATE_MODE,    EVT_GET_SELECTION_FLAG, EVT_GET_GROUP_MODE,
                                  EVT_GET_PANEL_READY};
constexpr auto kValuePeriod = std::chrono::milliseconds(600);

// The registered value requests are asked (through the dispatcher) and their
// answers go to the control keyboard in one frame. At most one poll is
// outstanding, and the next one is handed over no sooner than 600 ms after
// the previous one has run, so the callbacks never see two polls closer than
// that, however late a busy UI thread runs them.
void PollLoop(std::shared_ptr<Core> c) {
  std::weak_ptr<Core> weak = c;
  std::unique_lock<std::mutex> lock(c->pollMu);
  c->lastPollEnd = std::chrono::steady_clock::now();
  while (c->running) {
    if (c->pollPending) {
      c->pollCv.wait_for(lock, kValuePeriod, [&] { return !c->running || !c->pollPending; });
      continue;
    }
    const auto due = c->lastPollEnd + kValuePeriod;
    if (std::chrono::steady_clock::now() < due) {
      c->pollCv.wait_until(lock, due, [&] { return !c->running; });
      continue;
    }
    bool any = false;
    for (uint16_t id : kValueIds) any = any || CallbackFor(id);
    if (!any) {
      c->lastPollEnd = std::chrono::steady_clock::now();
      continue;
    }
    c->pollPending = true;
    lock.unlock();  // without a dispatcher the task runs right here and takes the lock itself
    Dispatch(EVT_GET_PANEL_LOCK, [weak]() {
      std::vector<uint8_t> payload;
      for (uint16_t id : kValueIds) {
        LinkCallback cb = CallbackFor(id);
        if (!cb) continue;
        LinkEvent ev;
        ev.id = id;
        cb(ev);
        const uint32_t n = ev.replyLength > sizeof ev.reply ? uint32_t(sizeof ev.reply) : ev.replyLength;
        payload.push_back(uint8_t(id));
        payload.push_back(uint8_t(n));
        payload.insert(payload.end(), ev.reply, ev.reply + n);
      }
      auto core = weak.lock();
      if (!core) return;
      SocketPtr s;
      {
        std::lock_guard<std::mutex> l(core->mu);
        s = core->main;
      }
      SendFrame(s, core->PanelAddr(kPanelPortOffset),
                BuildFrame(FrameKind::Values, 0, 0, payload.data(), payload.size()));
      std::lock_guard<std::mutex> l(core->pollMu);
      core->lastPollEnd = std::chrono::steady_clock::now();
      core->pollPending = false;
      core->pollCv.notify_all();
    });
    lock.lock();
  }
}

void SendPanelHello(Core& c) {
  SocketPtr s;
  {
    std::lock_guard<std::mutex> lock(c.mu);
    s = c.main;
  }
  SendFrame(s, c.PanelAddr(kPanelPortOffset), BuildFrame(FrameKind::PanelHello, 0, 0, nullptr, 0));
}

SocketPtr MainSocket(const std::shared_ptr<Core>& c) {
  if (!c) return nullptr;
  std::lock_guard<std::mutex> lock(c->mu);
  return c->main;
}

int SendToMachine(FrameKind kind, uint16_t code, const std::vector<uint8_t>& payload, const char* target) {
  auto c = CurrentCore();
  sockaddr_in to{};
  if (!c || !MakeAddr(target, c->base, &to)) return -1;
  return SendFrame(MainSocket(c), to, BuildFrame(kind, code, 0, payload.data(), payload.size()));
}

int SendToPanel(uint16_t portOffset, FrameKind kind, uint16_t code, int32_t arg, const uint8_t* data, size_t length) {
  auto c = CurrentCore();
  if (!c) return -1;
  return SendFrame(MainSocket(c), c->PanelAddr(portOffset), BuildFrame(kind, code, arg, data, length));
}

}  // namespace

// ---------------------------------------------------------------------------
// Configuration.

namespace zeb::link {

uint16_t BasePort() {
  std::lock_guard<std::mutex> lock(g_configMu);
  if (g_basePort) return g_basePort;
  if (const char* e = std::getenv("ZEB_LINK_PORT")) {
    char* end = nullptr;
    long v = std::strtol(e, &end, 10);
    if (end && *end == 0 && v > 0 && v <= 65535 - 3) return uint16_t(v);
  }
  return kDefaultBasePort;
}

void SetBasePort(uint16_t base) {
  std::lock_guard<std::mutex> lock(g_configMu);
  g_basePort = base;
}

std::string PanelIp() {
  std::lock_guard<std::mutex> lock(g_configMu);
  if (!g_panelIp.empty()) return g_panelIp;
  if (const char* e = std::getenv("ZEB_LINK_PANEL_IP"); e && IsIpv4(e)) return e;
  return "127.0.0.1";
}

void SetPanelIp(const std::string& ip) {
  std::lock_guard<std::mutex> lock(g_configMu);
  g_panelIp = ip;
}

Stats GetStats() {
  Stats s;
  s.received = g_stats.received;
  s.delivered = g_stats.delivered;
  s.dropped = g_stats.dropped;
  s.droppedMagic = g_stats.droppedMagic;
  s.droppedUnknown = g_stats.droppedUnknown;
  s.droppedShort = g_stats.droppedShort;
  s.droppedLong = g_stats.droppedLong;
  s.unregistered = g_stats.unregistered;
  return s;
}

void ResetStats() {
  for (auto* a : {&g_stats.received, &g_stats.delivered, &g_stats.dropped, &g_stats.droppedMagic,
                  &g_stats.droppedUnknown, &g_stats.droppedShort, &g_stats.droppedLong, &g_stats.unregistered})
    *a = 0;
}

}  // namespace zeb::link

// ---------------------------------------------------------------------------
// The operations.

LinkTaskInfo LinkDispatchingTask() { return t_dispatching; }

void LinkInstallDispatcher(LinkDispatcher dispatcher) {
  std::lock_guard<std::mutex> lock(g_regMu);
  g_dispatcher = std::move(dispatcher);
}

void LinkRegisterCallback(LinkCallback callback, uint16_t id) {
  std::lock_guard<std::mutex> lock(g_regMu);
  if (id < EVT_COUNT) g_callbacks[id] = callback;
}

void LinkStart() {
  std::shared_ptr<Core> c;
  {
    std::lock_guard<std::mutex> lock(g_coreMu);
    if (g_core) {
      c = g_core;
    } else {
      auto n = std::make_shared<Core>();
      n->base = BasePort();
      n->panelIp = PanelIp();
      const char* lo = std::getenv("ZEB_LINK_LOOPBACK_ONLY");
      g_loopbackOnly = lo && std::strcmp(lo, "1") == 0;
      n->main = OpenUdp(nullptr, 0, false);
      if (!n->main || pipe2(n->wake, O_CLOEXEC | O_NONBLOCK) != 0) return;
      ResetStats();
      n->running = true;
      n->io = std::thread(IoLoop, n);
      n->poller = std::thread(PollLoop, n);
      g_core = n;
      c = n;
    }
  }
  SendPanelHello(*c);
}

void LinkClose() {
  std::shared_ptr<Core> c;
  {
    std::lock_guard<std::mutex> lock(g_coreMu);
    c.swap(g_core);
  }
  if (!c) return;
  c->running = false;
  c->Wake();
  {
    std::lock_guard<std::mutex> lock(c->pollMu);
    c->pollCv.notify_all();
  }
  for (std::thread* t : {&c->io, &c->poller}) {
    if (!t->joinable()) continue;
    if (t->get_id() == std::this_thread::get_id())
      t->detach();  // LinkClose from a callback run on that thread: it ends on its own
    else
      t->join();
  }
  std::lock_guard<std::mutex> lock(c->mu);
  c->devices.clear();
  c->adapter.reset();
  c->video.reset();
  c->main.reset();
}

bool LinkBindAdapter(const char* localIp, bool open) {
  auto c = CurrentCore();
  if (!open) {
    if (c) {
      std::lock_guard<std::mutex> lock(c->mu);
      c->adapter.reset();
    }
    return true;
  }
  if (!c || !IsIpv4(localIp)) return false;
  in_addr bc{};
  if (!BroadcastAddressOf(localIp, &bc)) return false;
  SocketPtr s = OpenUdp(localIp, 0, true);
  if (!s) return false;
  {
    std::lock_guard<std::mutex> lock(c->mu);
    c->adapter = s;
    c->broadcast = bc;
  }
  c->Wake();
  return true;
}

int LinkOpenUsbKeyboard(uint16_t vendorId, uint16_t productId) {
  auto c = CurrentCore();
  if (!c) return 0;
  const uint32_t ids = uint32_t(vendorId) | uint32_t(productId) << 16;
  {
    std::lock_guard<std::mutex> lock(c->mu);
    c->usbAnswer = 0;
  }
  if (SendToPanel(kUsbKeyboardPortOffset, FrameKind::UsbOpen, 0, int32_t(ids), nullptr, 0) != 0) return 0;
  std::unique_lock<std::mutex> lock(c->mu);
  return c->usbCv.wait_for(lock, std::chrono::milliseconds(300), [&] { return c->usbAnswer == ids; }) ? 1 : 0;
}

int LinkSendCommand(uint16_t code, const uint8_t payload[32], const char* target) {
  if (!payload) return -1;
  std::vector<uint8_t> p(payload, payload + kCommandPayloadSize);
  if (target) return SendToMachine(FrameKind::Command, code, p, target);
  auto c = CurrentCore();
  if (!c) return -1;
  if (code == CMD_SEARCH_CODE) {
    SocketPtr s;
    sockaddr_in to{};
    {
      std::lock_guard<std::mutex> lock(c->mu);
      s = c->adapter;
      to.sin_family = AF_INET;
      to.sin_port = htons(uint16_t(c->base + kMachinePortOffset));
      to.sin_addr = c->broadcast;
    }
    return SendFrame(s, to, BuildFrame(FrameKind::Command, code, 0, p.data(), p.size()));
  }
  if (code >= 50 && code <= 62)
    return SendToPanel(kPanelPortOffset, FrameKind::Command, code, 0, p.data(), p.size());
  return -1;
}

int LinkSendSection(uint8_t section, const void* state, const char* target) {
  std::vector<uint8_t> p = BuildSectionPayload(section, static_cast<const uint8_t*>(state));
  if (p.empty()) return -1;
  return SendToMachine(FrameKind::Section, section, p, target);
}

int LinkSendPanelCommand(uint16_t code, const uint8_t* data, uint8_t length) {
  if (!data && length) return -1;
  return SendToPanel(kPanelPortOffset, FrameKind::PanelCommand, code, 0, data, length);
}

int LinkSendUsbKeyboardCommand(uint16_t code, const uint8_t* data, uint8_t length) {
  if (!data && length) return -1;
  return SendToPanel(kUsbKeyboardPortOffset, FrameKind::UsbKeyboardCommand, code, 0, data, length);
}

int LinkSendPresetIcon(uint8_t key, const uint8_t picture[384], uint8_t bank) {
  if (!picture || key > 14 || bank > 1) return -1;
  return SendToPanel(kPanelPortOffset, FrameKind::PresetIcon, key, bank, picture, kPresetIconSize);
}

int LinkSendFirmwareChunk(const uint8_t block[1024], uint8_t file) {
  if (!block || file > 2) return -1;
  return SendToPanel(kPanelPortOffset, FrameKind::Firmware, file, 0, block, kFirmwareBlockSize);
}

int LinkConnectVideoBoard(const char* localIp, const char* videoBoardIp) {
  auto c = CurrentCore();
  sockaddr_in to{};
  if (!c || !IsIpv4(localIp) || !MakeAddr(videoBoardIp, uint16_t(c->base + kVideoBoardPortOffset), &to)) return -1;
  SocketPtr s = OpenUdp(localIp, 0, false);
  if (!s) return -1;
  uint8_t text[16] = {};
  std::strncpy(reinterpret_cast<char*>(text), localIp, 15);
  {
    std::lock_guard<std::mutex> lock(c->mu);
    c->video = s;
  }
  c->Wake();
  return SendFrame(s, to, BuildFrame(FrameKind::VideoConnect, 0, 0, text, sizeof text));
}

uint8_t LinkOpenDevice(const char* deviceIp, uint16_t port, uint8_t tcp, const char* localIp, uint16_t localPort,
                       bool) {
  auto c = CurrentCore();
  Device d;
  if (!c || !MakeAddr(deviceIp, port, &d.addr) || port == 0) return 0;
  LinkCloseDevice(deviceIp);
  d.ip = deviceIp;
  d.tcp = tcp != 0;
  const bool haveLocal = localIp && *localIp;
  if (haveLocal && !IsIpv4(localIp)) return 0;
  if (!d.tcp) {
    d.sock = OpenUdp(haveLocal ? localIp : nullptr, localPort, false);
    if (!d.sock) return 0;
    if (connect(d.sock->fd, reinterpret_cast<sockaddr*>(&d.addr), sizeof d.addr) != 0) return 0;
    d.connected = true;
  } else {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return 0;
    d.sock = std::make_shared<Socket>(fd);
    if (haveLocal || localPort) {
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(localPort);
      if (haveLocal) MakeAddr(localIp, localPort, &a);
      int on = 1;
      setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
      if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return 0;
    }
    if (connect(fd, reinterpret_cast<sockaddr*>(&d.addr), sizeof d.addr) != 0 && errno != EINPROGRESS) return 0;
    d.connecting = true;
  }
  {
    std::lock_guard<std::mutex> lock(c->mu);
    c->devices[d.ip] = d;
  }
  c->Wake();
  return 1;
}

void LinkSendToDevice(const uint8_t* data, uint32_t length, const char* deviceIp) {
  auto c = CurrentCore();
  if (!c || !deviceIp || (!data && length)) return;
  SocketPtr s;
  bool tcp = false;
  {
    std::lock_guard<std::mutex> lock(c->mu);
    auto it = c->devices.find(deviceIp);
    if (it == c->devices.end() || !it->second.connected) return;  // lost, as for a device not connected
    s = it->second.sock;
    tcp = it->second.tcp;
  }
  if (!tcp) {
    (void)!send(s->fd, data, length, MSG_NOSIGNAL);
    return;
  }
  uint32_t sent = 0;
  while (sent < length) {
    ssize_t n = send(s->fd, data + sent, length - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += uint32_t(n);
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{s->fd, POLLOUT, 0};
      if (poll(&p, 1, 1000) > 0) continue;
    }
    return;  // the I/O thread sees the broken connection and reports it
  }
}

void LinkCloseDevice(const char* deviceIp) {
  auto c = CurrentCore();
  if (!c || !deviceIp) return;
  {
    std::lock_guard<std::mutex> lock(c->mu);
    c->devices.erase(deviceIp);
  }
  c->Wake();
}
