// The device link: sockets, the I/O thread, the value poll and delivery of
// events through the installed dispatcher.
#include "link/link.h"

#include "link/link_config.h"
#include "link/link_frame.h"
#include "link/link_log.h"
#include "link/link_sections.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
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
      droppedShort{0}, droppedLong{0}, droppedNotKeyboard{0}, droppedUnknownSender{0}, droppedUnasked{0},
      unregistered{0};
};
AtomicStats g_stats;

// ---------------------------------------------------------------------------
// Registrations and the dispatcher. The receive thread reads both for every
// datagram: the callbacks are atomics, and each thread keeps its own copy of
// the dispatcher, refreshed only when a new one was installed.

std::array<std::atomic<LinkCallback>, EVT_COUNT> g_callbacks{};
struct Dispatchers {
  LinkDispatcher plain;
  LinkTaggedDispatcher tagged;
};
std::mutex g_dispatcherMu;
Dispatchers g_dispatchers;                      // under g_dispatcherMu; at most one is set
std::atomic<uint64_t> g_dispatcherVersion{1};  // grows with every install

LinkCallback CallbackFor(uint16_t id) {
  return id < EVT_COUNT ? g_callbacks[id].load(std::memory_order_acquire) : nullptr;
}

const Dispatchers& CurrentDispatchers() {
  thread_local uint64_t version = 0;
  thread_local Dispatchers copy;
  const uint64_t now = g_dispatcherVersion.load(std::memory_order_acquire);
  if (version != now) {
    std::lock_guard<std::mutex> lock(g_dispatcherMu);
    copy = g_dispatchers;
    version = g_dispatcherVersion.load(std::memory_order_relaxed);
  }
  return copy;
}

// source: the sender's IPv4 address in host order, 0 for none.
template <typename Task>
void Dispatch(uint16_t id, uint32_t source, Task&& task, bool repeat = false, uint32_t bytes = 0) {
  const Dispatchers& d = CurrentDispatchers();
  if (id == EVT_PREVIEW_STREAM || (!d.plain && !d.tagged))
    task();
  else if (d.tagged)
    d.tagged(LinkTaskInfo{id, source, repeat, bytes}, LinkTask(std::forward<Task>(task)));
  else
    d.plain(LinkTask(std::forward<Task>(task)));
}

uint32_t HostOrderIp(const std::string& ip) {
  in_addr a{};
  return inet_pton(AF_INET, ip.c_str(), &a) == 1 ? ntohl(a.s_addr) : 0;
}

void FormatIpv4(in_addr a, char out[INET_ADDRSTRLEN]);

// The bytes a dispatched event carries: the record, and for a label its text
// after the 40 record bytes. The longest is a label with its full text.
constexpr uint32_t kMaxQueuedBytes = kLabelRecordSize + 2 * kMaxLabelTextUnits;
static_assert([] {
  for (uint16_t id = 0; id < kEventRecordSize.size(); ++id) {
    const RecordSize r = kEventRecordSize[id];
    if (id != EVT_PREVIEW_STREAM && r.min <= r.max && r.max > kMaxQueuedBytes) return false;
  }
  return true;
}());

// One event from the wire with copies of everything it needs: the task a
// dispatcher runs later (one allocation, inside std::function). Addresses
// stay numbers until the callback runs.
struct EventTask {
  uint16_t id = 0;
  uint16_t textLength = 0;
  int32_t index = 0;
  uint32_t length = 0;
  in_addr from{};
  in_addr videoIp{};  // 0 = none
  alignas(char16_t) uint8_t bytes[kMaxQueuedBytes];

  void operator()() const {
    LinkCallback cb = CallbackFor(id);
    if (!cb) return;
    char ip[INET_ADDRSTRLEN], video[INET_ADDRSTRLEN];
    FormatIpv4(from, ip);
    LinkEvent ev;
    ev.id = id;
    ev.ip = ip;
    ev.data = bytes;
    ev.length = length;
    ev.index = index;
    if (videoIp.s_addr) {
      FormatIpv4(videoIp, video);
      ev.videoIp = video;
    }
    if (id == EVT_MV_LABEL) {
      ev.text = reinterpret_cast<const char16_t*>(bytes + kLabelRecordSize);
      ev.textLength = textLength;
    }
    cb(ev);
  }
};

// Hands one event of the link's own making (external devices) to its
// callback; the task owns copies of everything.
void Deliver(uint16_t id, std::string ip, std::vector<uint8_t> data, int32_t index, std::string videoIp,
             std::u16string text) {
  if (!CallbackFor(id)) {
    g_stats.unregistered.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  g_stats.delivered.fetch_add(1, std::memory_order_relaxed);
  const uint32_t source = HostOrderIp(ip);
  const uint32_t bytes = uint32_t(data.size());
  Dispatch(id, source, [id, ip = std::move(ip), data = std::move(data), index, videoIp = std::move(videoIp),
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
    ev.text = text.empty() ? nullptr : text.c_str();
    ev.textLength = uint32_t(text.size());
    cb(ev);
  }, false, bytes);
}

// Dotted text of an IPv4 address in network order, without the locale
// machinery of inet_ntop.
void FormatIpv4(in_addr a, char out[INET_ADDRSTRLEN]) {
  const uint32_t h = ntohl(a.s_addr);
  char* p = out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    unsigned v = (h >> shift) & 0xFF;
    if (v >= 100) *p++ = char('0' + v / 100);
    if (v >= 10) *p++ = char('0' + v / 10 % 10);
    *p++ = char('0' + v % 10);
    *p++ = shift ? '.' : '\0';
  }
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

// Socket failures leave a warning naming the address and the system's reason.
SocketPtr OpenUdp(const char* localIp, uint16_t localPort, bool broadcast) {
  const char* where = localIp && *localIp ? localIp : "any address";
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    LinkLog(LinkLogLevel::Warning, "cannot make a UDP socket: %s", std::strerror(errno));
    return nullptr;
  }
  auto s = std::make_shared<Socket>(fd);
  int size = 4 << 20;
  setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  if (broadcast) {
    int on = 1;
    if (setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
      LinkLog(LinkLogLevel::Warning, "cannot allow broadcasts on %s: %s", where, std::strerror(errno));
      return nullptr;
    }
  }
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(localPort);
  a.sin_addr.s_addr = htonl(g_loopbackOnly ? INADDR_LOOPBACK : INADDR_ANY);
  if (localIp && *localIp && !MakeAddr(localIp, localPort, &a)) {
    LinkLog(LinkLogLevel::Info, "refused local address %s: not an IPv4 address the link may use", where);
    return nullptr;
  }
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    LinkLog(LinkLogLevel::Warning, "cannot bind a UDP socket to %s port %u: %s", where, unsigned(localPort),
            std::strerror(errno));
    return nullptr;
  }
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

// A send that cannot go out leaves one line: Info when the link has no socket
// for it, Warning when the system refused it.
int SendFrame(const SocketPtr& s, const sockaddr_in& to, const std::vector<uint8_t>& frame) {
  char ip[INET_ADDRSTRLEN] = {};
  if (!s) {
    inet_ntop(AF_INET, &to.sin_addr, ip, sizeof ip);
    LinkLog(LinkLogLevel::Info, "refused send (kind %u, code %u) to %s:%u: no socket for it", unsigned(frame[5]),
            unsigned(frame[6] | frame[7] << 8), ip, unsigned(ntohs(to.sin_port)));
    return -1;
  }
  ssize_t n = sendto(s->fd, frame.data(), frame.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to),
                     sizeof to);
  if (n == ssize_t(frame.size())) return 0;
  const int err = n < 0 ? errno : EMSGSIZE;
  inet_ntop(AF_INET, &to.sin_addr, ip, sizeof ip);
  LinkLog(LinkLogLevel::Warning, "send (kind %u, code %u) to %s:%u failed: %s", unsigned(frame[5]),
          unsigned(frame[6] | frame[7] << 8), ip, unsigned(ntohs(to.sin_port)), std::strerror(err));
  return -1;
}

// One line for an operation the link refuses before anything is sent.
int Refuse(const char* what, unsigned code, const char* why) {
  LinkLog(LinkLogLevel::Info, "refused %s %u: %s", what, code, why);
  return -1;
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

// Endpoints the link trusts for machine-side events: machines it sent to or
// that answered a search, and video boards it connected. Fixed capacity (far
// above any installation), lookups without a lock, since the receive thread
// asks for every datagram; entries stay until LinkClose.
class EndpointTable {
 public:
  static constexpr size_t kCapacity = 4096;  // a power of two
  enum Kind : uint64_t { Machine = 1, VideoBoard = 2 };

  static uint64_t Key(Kind kind, uint32_t hostIp, uint16_t port) {
    return uint64_t(kind) << 48 | uint64_t(hostIp) << 16 | port;
  }
  // False when the table is full.
  bool Insert(uint64_t key) {
    for (size_t i = Slot(key), n = 0; n < kCapacity; ++n, i = (i + 1) & (kCapacity - 1)) {
      uint64_t v = slots_[i].load(std::memory_order_acquire);
      if (v == key) return true;
      if (v == 0) {
        if (slots_[i].compare_exchange_strong(v, key, std::memory_order_acq_rel)) return true;
        if (v == key) return true;
      }
    }
    return false;
  }
  bool Contains(uint64_t key) const {
    for (size_t i = Slot(key), n = 0; n < kCapacity; ++n, i = (i + 1) & (kCapacity - 1)) {
      const uint64_t v = slots_[i].load(std::memory_order_acquire);
      if (v == key) return true;
      if (v == 0) return false;
    }
    return false;
  }

 private:
  static size_t Slot(uint64_t key) { return size_t((key * 0x9E3779B97F4A7C15ull) >> 52) & (kCapacity - 1); }
  std::array<std::atomic<uint64_t>, kCapacity> slots_{};
};

// A search answer is taken from a machine the link does not know yet only this
// long after a search went out.
constexpr auto kSearchAnswerWindow = std::chrono::seconds(10);

// Events that only the control keyboard and the USB keyboard send.
constexpr bool IsKeyboardEvent(uint16_t id) {
  return id == EVT_USB_KEYS || id == EVT_PANEL_KEYS || id == EVT_TBAR || id == EVT_PANEL_PORT ||
         (id >= EVT_FW_ERASE_RESULT && id <= EVT_USB_FW_VERSION) || id == EVT_DETECT_DONE ||
         id == EVT_DETECT_ERROR;
}

struct Core {
  std::mutex mu;
  SocketPtr main;                 // commands, sections, keyboards; most events come back here
  SocketPtr adapter;              // broadcast socket of the adapter bound last
  in_addr broadcast{};
  SocketPtr video;                // video board stream
  std::map<std::string, Device> devices;
  int wake[2] = {-1, -1};
  std::atomic<bool> running{false};
  std::thread rx, io, poller;  // rx: the main socket; io: the other sockets and devices
  uint16_t base = kDefaultBasePort;
  std::string panelIp;
  uint32_t panelHostIp = 0;  // panelIp in host order
  EndpointTable trusted;
  std::atomic<bool> trustedFullLogged{false};
  std::atomic<int64_t> lastSearch{0};  // steady-clock nanoseconds of the last broadcast search; 0 = none
  // The USB keyboard's question and answer (under mu). The standard ids are
  // asked once the link starts; LinkOpenUsbKeyboard then waits only for what
  // is still outstanding.
  std::condition_variable usbCv;
  uint32_t usbProbeIds = 0;                      // ids asked last; 0 = none yet
  std::chrono::steady_clock::time_point usbProbeAt;
  bool usbAnswered = false;                      // the keyboard answered usbProbeIds
  // The last heartbeat of each sender (under beatMu), to tell a repeat.
  struct LastBeat {
    std::array<uint8_t, 64> bytes{};
    uint32_t length = 0;
    std::chrono::steady_clock::time_point at;
  };
  std::mutex beatMu;
  std::unordered_map<uint32_t, LastBeat> lastBeats;
  // The value poll.
  std::mutex pollMu;
  std::condition_variable pollCv;
  std::chrono::steady_clock::time_point lastPollEnd;  // under pollMu: when the last poll had run
  // The answers last sent to the control keyboard and when (poll thread only);
  // resendValues asks for the next poll's answers to go out even if unchanged.
  std::vector<uint8_t> sentValues;
  std::chrono::steady_clock::time_point sentValuesAt;
  std::atomic<bool> resendValues{true};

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

void Trust(Core& c, EndpointTable::Kind kind, const sockaddr_in& peer) {
  if (c.trusted.Insert(EndpointTable::Key(kind, ntohl(peer.sin_addr.s_addr), ntohs(peer.sin_port)))) return;
  if (!c.trustedFullLogged.exchange(true))
    LinkLog(LinkLogLevel::Warning, "list of known machines is full (%zu): further machines are not trusted",
            EndpointTable::kCapacity);
}

int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

const char* ParseResultText(ParseResult r) {
  switch (r) {
    case ParseResult::Ok: return "ok";
    case ParseResult::BadMagic: return "not a link frame (length, magic or version)";
    case ParseResult::UnknownKind: return "unknown frame kind";
    case ParseResult::UnknownEvent: return "unknown event id";
    case ParseResult::TooShort: return "record too short";
    case ParseResult::TooLong: return "record too long";
    case ParseResult::Malformed: return "malformed record";
  }
  return "?";
}

// One log line for a dropped datagram: the reason and the sender.
// id < 0: the datagram had no readable header.
void LogDrop(const sockaddr_in& from, int id, const char* reason) {
  char ip[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &from.sin_addr, ip, sizeof ip);
  if (id < 0)
    LinkLog(LinkLogLevel::Info, "dropped datagram from %s:%u: %s", ip, unsigned(ntohs(from.sin_port)), reason);
  else
    LinkLog(LinkLogLevel::Info, "dropped datagram from %s:%u (code %d): %s", ip, unsigned(ntohs(from.sin_port)), id,
            reason);
}

// Who may send what: keyboard events only from the two keyboard endpoints,
// preview packets and the video link's result only from a video board the
// link connected, a search answer from any machine port while a search is
// under way, everything else only from a machine the link knows. Returns
// null when the sender may, else the reason, with its counter counted.
const char* RefusedSender(Core& c, uint16_t id, FrameKind kind, const sockaddr_in& from) {
  const uint32_t ip = ntohl(from.sin_addr.s_addr);
  const uint16_t port = ntohs(from.sin_port);
  const bool fromPanel = ip == c.panelHostIp && port == uint16_t(c.base + kPanelPortOffset);
  const bool fromUsb = ip == c.panelHostIp && port == uint16_t(c.base + kUsbKeyboardPortOffset);
  if (kind == FrameKind::UsbOpenAnswer) {
    if (fromUsb) return nullptr;
    ++g_stats.droppedNotKeyboard;
    return "USB keyboard answer not from the USB keyboard";
  }
  if (IsKeyboardEvent(id)) {
    if (fromPanel || fromUsb) return nullptr;
    ++g_stats.droppedNotKeyboard;
    return "keyboard event not from a keyboard";
  }
  const bool machine =
      c.trusted.Contains(EndpointTable::Key(EndpointTable::Machine, ip, port));
  const bool video =
      c.trusted.Contains(EndpointTable::Key(EndpointTable::VideoBoard, ip, port));
  if (id == EVT_PREVIEW_STREAM || id == EVT_VIDEO_LINK_RESULT) {
    if (video) return nullptr;
    ++g_stats.droppedUnknownSender;
    return "video event not from a connected video board";
  }
  if (machine || (id == EVT_PREVIEW_STATE && video)) return nullptr;
  if (id == EVT_SEARCH_ANSWER && port == uint16_t(c.base + kMachinePortOffset)) {
    const int64_t asked = c.lastSearch.load(std::memory_order_acquire);
    if (asked != 0 && SteadyNs() - asked <= std::chrono::nanoseconds(kSearchAnswerWindow).count()) {
      Trust(c, EndpointTable::Machine, from);
      return nullptr;
    }
    ++g_stats.droppedUnasked;
    return "search answer with no search under way";
  }
  ++g_stats.droppedUnknownSender;
  return "event from an unknown machine";
}

std::mutex g_coreMu;
std::shared_ptr<Core> g_core;

std::shared_ptr<Core> CurrentCore() {
  std::lock_guard<std::mutex> lock(g_coreMu);
  return g_core;
}

// True when this heartbeat has exactly the bytes of the sender's previous
// one, which came less than two seconds ago (after a longer silence it is news).
bool RepeatsLastBeat(Core& c, uint32_t source, const uint8_t* data, uint32_t length) {
  constexpr auto kRecent = std::chrono::seconds(2);
  constexpr size_t kMaxSenders = 1024;  // only known machines get here; a bound all the same
  const auto now = std::chrono::steady_clock::now();
  std::lock_guard<std::mutex> lock(c.beatMu);
  if (length > Core::LastBeat{}.bytes.size()) return false;
  if (c.lastBeats.size() >= kMaxSenders && !c.lastBeats.count(source)) c.lastBeats.clear();
  Core::LastBeat& last = c.lastBeats[source];
  const bool repeat = last.length == length && now - last.at < kRecent && std::memcmp(last.bytes.data(), data, length) == 0;
  std::memcpy(last.bytes.data(), data, length);
  last.length = length;
  last.at = now;
  return repeat;
}

void HandleDatagram(Core& c, const uint8_t* data, size_t size, const sockaddr_in& from) {
  g_stats.received.fetch_add(1, std::memory_order_relaxed);
  ParsedFrame f;
  const ParseResult r = ParseDatagram(data, size, &f);
  switch (r) {
    case ParseResult::Ok: break;
    case ParseResult::BadMagic: ++g_stats.droppedMagic; break;
    case ParseResult::UnknownKind:
    case ParseResult::UnknownEvent:
    case ParseResult::Malformed: ++g_stats.droppedUnknown; break;
    case ParseResult::TooShort: ++g_stats.droppedShort; break;
    case ParseResult::TooLong: ++g_stats.droppedLong; break;
  }
  if (r != ParseResult::Ok) {
    ++g_stats.dropped;
    LogDrop(from, r == ParseResult::BadMagic ? -1 : int(f.header.code), ParseResultText(r));
    return;
  }
  if (const char* why = RefusedSender(c, f.header.code, f.header.kind, from)) {
    ++g_stats.dropped;
    LogDrop(from, f.header.code, why);
    return;
  }
  // A keyboard reporting its ports has just (re)connected: it gets every
  // answer at the next poll, changed or not.
  if (f.header.kind == FrameKind::Event && f.event.id == EVT_PANEL_PORT)
    c.resendValues.store(true, std::memory_order_relaxed);
  if (f.header.kind == FrameKind::UsbOpenAnswer) {
    std::lock_guard<std::mutex> lock(c.mu);
    if (uint32_t(f.header.arg) == c.usbProbeIds) {
      c.usbAnswered = true;
      c.usbCv.notify_all();
    } else {
      LinkLog(LinkLogLevel::Info, "USB keyboard answered ids %08X, not the ids asked", unsigned(f.header.arg));
    }
    return;
  }
  const ParsedEvent& e = f.event;
  if (!CallbackFor(e.id)) {
    g_stats.unregistered.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  g_stats.delivered.fetch_add(1, std::memory_order_relaxed);
  if (e.id == EVT_PREVIEW_STREAM) {  // on this thread, straight from the datagram
    char ip[INET_ADDRSTRLEN];
    FormatIpv4(from.sin_addr, ip);
    LinkEvent ev;
    ev.id = e.id;
    ev.ip = ip;
    ev.data = e.data;
    ev.length = e.length;
    ev.index = e.index;
    if (LinkCallback cb = CallbackFor(e.id)) cb(ev);
    return;
  }
  EventTask t;
  t.id = e.id;
  t.index = e.index;
  t.length = e.length;
  t.from = from.sin_addr;
  std::memcpy(t.bytes, e.data, e.length);
  if (e.id == EVT_MV_LABEL) {
    std::memset(t.bytes + 24, 0, 8);  // the text object's place
    t.textLength = uint16_t(e.text.size());
    std::memcpy(t.bytes + kLabelRecordSize, e.text.data(), 2 * e.text.size());
  }
  if (!e.videoIp.empty()) inet_pton(AF_INET, e.videoIp.c_str(), &t.videoIp);
  const uint32_t source = ntohl(from.sin_addr.s_addr);
  const bool repeat = e.id == EVT_HEARTBEAT && RepeatsLastBeat(c, source, e.data, e.length);
  Dispatch(e.id, source, std::move(t), repeat);
}

void DeviceState(const std::string& ip, bool connected) {
  Deliver(EVT_DEVICE_LINK_STATE, ip, {uint8_t(connected ? 1 : 0)}, 0, {}, Widen(ip));
}

void IoLoop(std::shared_ptr<Core> c) {
  pthread_setname_np(pthread_self(), "zeb-link-io");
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
      for (const SocketPtr& s : {c->adapter, c->video}) {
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
    // Every change of the sockets above writes the wake pipe: no time-out needed.
    if (poll(fds.data(), fds.size(), -1) <= 0) continue;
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

// Asks the USB keyboard with these ids to answer (under no lock).
void AskUsbKeyboard(Core& c, uint32_t ids) {
  SocketPtr s;
  {
    std::lock_guard<std::mutex> lock(c.mu);
    c.usbProbeIds = ids;
    c.usbProbeAt = std::chrono::steady_clock::now();
    c.usbAnswered = false;
    s = c.main;
  }
  SendFrame(s, c.PanelAddr(kUsbKeyboardPortOffset), BuildFrame(FrameKind::UsbOpen, 0, int32_t(ids), nullptr, 0));
}

// The receive thread of the main socket, where nearly every event arrives:
// blocking reads of 1 to 16 datagrams per system call, no poll, no lock and
// no allocation per datagram beyond the task a dispatcher is handed. LinkClose
// ends it by shutting the socket's receive side.
void RxLoop(std::shared_ptr<Core> c, SocketPtr s) {
  pthread_setname_np(pthread_self(), "zeb-link-rx");
  AskUsbKeyboard(*c, uint32_t(kUsbKeyboardVendorId) | uint32_t(kUsbKeyboardProductId) << 16);
  constexpr unsigned kBatch = 16;
  constexpr size_t kSlot = 2048;  // far above any event record; longer datagrams are dropped
  std::vector<uint8_t> buffers(kBatch * kSlot);
  std::array<mmsghdr, kBatch> msgs{};
  std::array<iovec, kBatch> iov{};
  std::array<sockaddr_in, kBatch> from{};
  for (unsigned i = 0; i < kBatch; ++i) {
    iov[i] = {buffers.data() + i * kSlot, kSlot};
    msgs[i].msg_hdr.msg_iov = &iov[i];
    msgs[i].msg_hdr.msg_iovlen = 1;
    msgs[i].msg_hdr.msg_name = &from[i];
  }
  // Ask for as many datagrams as the last read found, doubling while reads
  // come back full: a lone datagram costs one plain read, a burst few reads.
  unsigned want = 1;
  while (c->running.load(std::memory_order_relaxed)) {
    for (unsigned i = 0; i < want; ++i) msgs[i].msg_hdr.msg_namelen = sizeof(sockaddr_in);
    const int n = recvmmsg(s->fd, msgs.data(), want, MSG_WAITFORONE, nullptr);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      if (c->running) {
        LinkLog(LinkLogLevel::Warning, "receive on the link's socket failed: %s", n < 0 ? std::strerror(errno) : "closed");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        continue;
      }
      break;
    }
    want = unsigned(n) == want ? std::min(2 * want, kBatch) : 1;
    for (int i = 0; i < n; ++i) {
      if (msgs[size_t(i)].msg_hdr.msg_flags & MSG_TRUNC) {
        g_stats.received.fetch_add(1, std::memory_order_relaxed);
        g_stats.droppedLong.fetch_add(1, std::memory_order_relaxed);
        g_stats.dropped.fetch_add(1, std::memory_order_relaxed);
        LogDrop(from[size_t(i)], -1, "datagram too long");
        continue;
      }
      HandleDatagram(*c, buffers.data() + size_t(i) * kSlot, msgs[size_t(i)].msg_len, from[size_t(i)]);
    }
  }
}

constexpr uint16_t kValueIds[] = {EVT_GET_PANEL_LOCK,     EVT_GET_GROUP_ONLINE, EVT_GET_TAKE_FLAGS,
                                  EVT_GET_UPDATE_MODE,    EVT_GET_SELECTION_FLAG, EVT_GET_GROUP_MODE,
                                  EVT_GET_PANEL_READY};
constexpr auto kValuePeriod = std::chrono::milliseconds(600);
// Unchanged answers go to the control keyboard again at least this often, so
// a keyboard that missed a datagram is never stale for longer.
constexpr auto kValueRefresh = std::chrono::seconds(5);

// The registered value requests are asked on this thread itself, never
// through the dispatcher (their callbacks answer from values the program
// publishes for them, so a poll does not wake its UI thread). A poll starts
// no sooner than 600 ms after the previous one has run. Its answers go to the
// control keyboard in one frame when any of them changed, when the keyboard
// has reported its ports since, and otherwise every 5 s: a loopback send is
// most of a poll's cost, and an idle program polls all the time.
void AnswerValueRequests(const std::shared_ptr<Core>& c) {
  std::vector<uint8_t> payload;
  bool any = false;
  for (uint16_t id : kValueIds) {
    LinkCallback cb = CallbackFor(id);
    if (!cb) continue;
    any = true;
    LinkEvent ev;
    ev.id = id;
    cb(ev);
    const uint32_t n = ev.replyLength > sizeof ev.reply ? uint32_t(sizeof ev.reply) : ev.replyLength;
    payload.push_back(uint8_t(id));
    payload.push_back(uint8_t(n));
    payload.insert(payload.end(), ev.reply, ev.reply + n);
  }
  if (!any) return;
  const auto now = std::chrono::steady_clock::now();
  if (!c->resendValues.exchange(false, std::memory_order_relaxed) && payload == c->sentValues &&
      now - c->sentValuesAt < kValueRefresh)
    return;
  SocketPtr s;
  {
    std::lock_guard<std::mutex> l(c->mu);
    s = c->main;
  }
  SendFrame(s, c->PanelAddr(kPanelPortOffset), BuildFrame(FrameKind::Values, 0, 0, payload.data(), payload.size()));
  c->sentValues = std::move(payload);
  c->sentValuesAt = now;
}

void PollLoop(std::shared_ptr<Core> c) {
  pthread_setname_np(pthread_self(), "zeb-link-poll");
  std::unique_lock<std::mutex> lock(c->pollMu);
  c->lastPollEnd = std::chrono::steady_clock::now();
  while (c->running) {
    const auto due = c->lastPollEnd + kValuePeriod;
    if (std::chrono::steady_clock::now() < due) {
      c->pollCv.wait_until(lock, due, [&] { return !c->running; });
      continue;
    }
    lock.unlock();
    AnswerValueRequests(c);
    lock.lock();
    c->lastPollEnd = std::chrono::steady_clock::now();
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

// A machine the program sends to is one it knows: its events are taken.
int SendToMachine(FrameKind kind, uint16_t code, const std::vector<uint8_t>& payload, const char* target) {
  auto c = CurrentCore();
  sockaddr_in to{};
  const char* what = kind == FrameKind::Section ? "section" : "command";
  if (!c) return Refuse(what, code, "link not started");
  if (!MakeAddr(target, c->base, &to)) {
    LinkLog(LinkLogLevel::Info, "refused %s %u: bad or forbidden target address '%.40s'", what, unsigned(code),
            target ? target : "(none)");
    return -1;
  }
  Trust(*c, EndpointTable::Machine, to);
  return SendFrame(MainSocket(c), to, BuildFrame(kind, code, 0, payload.data(), payload.size()));
}

int SendToPanel(uint16_t portOffset, FrameKind kind, uint16_t code, int32_t arg, const uint8_t* data, size_t length) {
  auto c = CurrentCore();
  if (!c) return Refuse("keyboard frame", code, "link not started");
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
  s.droppedNotKeyboard = g_stats.droppedNotKeyboard;
  s.droppedUnknownSender = g_stats.droppedUnknownSender;
  s.droppedUnasked = g_stats.droppedUnasked;
  s.unregistered = g_stats.unregistered;
  return s;
}

void ResetStats() {
  for (auto* a : {&g_stats.received, &g_stats.delivered, &g_stats.dropped, &g_stats.droppedMagic,
                  &g_stats.droppedUnknown, &g_stats.droppedShort, &g_stats.droppedLong, &g_stats.droppedNotKeyboard,
                  &g_stats.droppedUnknownSender, &g_stats.droppedUnasked, &g_stats.unregistered})
    *a = 0;
}

}  // namespace zeb::link

// ---------------------------------------------------------------------------
// The operations.

void LinkInstallDispatcher(LinkDispatcher dispatcher) {
  std::lock_guard<std::mutex> lock(g_dispatcherMu);
  g_dispatchers = {std::move(dispatcher), {}};
  g_dispatcherVersion.fetch_add(1, std::memory_order_release);
}

void LinkInstallTaggedDispatcher(LinkTaggedDispatcher dispatcher) {
  std::lock_guard<std::mutex> lock(g_dispatcherMu);
  g_dispatchers = {{}, std::move(dispatcher)};
  g_dispatcherVersion.fetch_add(1, std::memory_order_release);
}

void LinkRegisterCallback(LinkCallback callback, uint16_t id) {
  if (id < EVT_COUNT) g_callbacks[id].store(callback, std::memory_order_release);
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
      in_addr panel{};
      inet_pton(AF_INET, n->panelIp.c_str(), &panel);
      n->panelHostIp = ntohl(panel.s_addr);
      const char* lo = std::getenv("ZEB_LINK_LOOPBACK_ONLY");
      g_loopbackOnly = lo && std::strcmp(lo, "1") == 0;
      n->main = OpenUdp(nullptr, 0, false);
      if (!n->main) return;
      // The receive thread blocks on it; sends wait only while its buffer is full.
      fcntl(n->main->fd, F_SETFL, fcntl(n->main->fd, F_GETFL) & ~O_NONBLOCK);
      if (pipe2(n->wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        LinkLog(LinkLogLevel::Warning, "cannot start the link: no wake-up pipe: %s", std::strerror(errno));
        return;
      }
      ResetStats();
      n->running = true;
      n->rx = std::thread(RxLoop, n, n->main);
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
  shutdown(c->main->fd, SHUT_RD);  // wakes the receive thread
  c->Wake();
  {
    std::lock_guard<std::mutex> lock(c->pollMu);
    c->pollCv.notify_all();
  }
  for (std::thread* t : {&c->rx, &c->io, &c->poller}) {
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
  if (!c || !IsIpv4(localIp)) {
    LinkLog(LinkLogLevel::Info, "refused adapter '%.40s': %s", localIp ? localIp : "(none)",
            c ? "not an IPv4 address" : "link not started");
    return false;
  }
  in_addr bc{};
  if (!BroadcastAddressOf(localIp, &bc)) {
    LinkLog(LinkLogLevel::Info, "refused adapter %s: no local adapter with a broadcast address has it", localIp);
    return false;
  }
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
  if (!c) {
    LinkLog(LinkLogLevel::Info, "USB keyboard %04X:%04X not opened: link not started", vendorId, productId);
    return 0;
  }
  // The keyboard answers within 300 ms of a question. The standard ids were
  // asked when the link started; other ids, or a question that went
  // unanswered, are asked now. Either way the caller waits only a few
  // milliseconds for what is still outstanding.
  constexpr auto kAnswerWindow = std::chrono::milliseconds(300);
  constexpr auto kWaitAtMost = std::chrono::milliseconds(5);
  const uint32_t ids = uint32_t(vendorId) | uint32_t(productId) << 16;
  bool ask;
  {
    std::lock_guard<std::mutex> lock(c->mu);
    ask = c->usbProbeIds != ids ||
          (!c->usbAnswered && std::chrono::steady_clock::now() >= c->usbProbeAt + kAnswerWindow);
  }
  if (ask) AskUsbKeyboard(*c, ids);
  std::unique_lock<std::mutex> lock(c->mu);
  const auto until = std::min(c->usbProbeAt + kAnswerWindow, std::chrono::steady_clock::now() + kWaitAtMost);
  const bool open = c->usbCv.wait_until(lock, until, [&] { return c->usbProbeIds == ids && c->usbAnswered; });
  if (!open)
    LinkLog(LinkLogLevel::Info, "USB keyboard %04X:%04X did not answer (yet)", unsigned(vendorId),
            unsigned(productId));
  return open ? 1 : 0;
}

int LinkSendCommand(uint16_t code, const uint8_t payload[32], const char* target) {
  if (!payload) return Refuse("command", code, "no payload");
  std::vector<uint8_t> p(payload, payload + kCommandPayloadSize);
  if (target) return SendToMachine(FrameKind::Command, code, p, target);
  auto c = CurrentCore();
  if (!c) return Refuse("command", code, "link not started");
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
    if (!s) return Refuse("search", code, "no adapter bound");
    // Before the send: the first answers may be in before sendto returns.
    c->lastSearch.store(SteadyNs(), std::memory_order_release);
    return SendFrame(s, to, BuildFrame(FrameKind::Command, code, 0, p.data(), p.size()));
  }
  if (code >= 50 && code <= 62)
    return SendToPanel(kPanelPortOffset, FrameKind::Command, code, 0, p.data(), p.size());
  return Refuse("command", code, "a machine command needs a target");
}

int LinkSendSection(uint8_t section, const void* state, const char* target) {
  std::vector<uint8_t> p = BuildSectionPayload(section, static_cast<const uint8_t*>(state));
  if (p.empty()) return Refuse("section", section, state ? "unknown section" : "no state");
  return SendToMachine(FrameKind::Section, section, p, target);
}

int LinkSendPanelCommand(uint16_t code, const uint8_t* data, uint8_t length) {
  if (!data && length) return Refuse("keyboard command", code, "no data");
  return SendToPanel(kPanelPortOffset, FrameKind::PanelCommand, code, 0, data, length);
}

int LinkSendUsbKeyboardCommand(uint16_t code, const uint8_t* data, uint8_t length) {
  if (!data && length) return Refuse("USB keyboard command", code, "no data");
  return SendToPanel(kUsbKeyboardPortOffset, FrameKind::UsbKeyboardCommand, code, 0, data, length);
}

int LinkSendPresetIcon(uint8_t key, const uint8_t picture[384], uint8_t bank) {
  if (!picture || key > 14 || bank > 1) return Refuse("preset icon for key", key, "no picture, key above 14 or bank above 1");
  return SendToPanel(kPanelPortOffset, FrameKind::PresetIcon, key, bank, picture, kPresetIconSize);
}

int LinkSendFirmwareChunk(const uint8_t block[1024], uint8_t file) {
  if (!block || file > 2) return Refuse("firmware block for file", file, "no block or file above 2");
  return SendToPanel(kPanelPortOffset, FrameKind::Firmware, file, 0, block, kFirmwareBlockSize);
}

int LinkConnectVideoBoard(const char* localIp, const char* videoBoardIp) {
  auto c = CurrentCore();
  sockaddr_in to{};
  if (!c) return Refuse("video board link", 0, "link not started");
  if (!IsIpv4(localIp) || !MakeAddr(videoBoardIp, uint16_t(c->base + kVideoBoardPortOffset), &to)) {
    LinkLog(LinkLogLevel::Info, "refused video board link from '%.40s' to '%.40s': bad or forbidden address",
            localIp ? localIp : "(none)", videoBoardIp ? videoBoardIp : "(none)");
    return -1;
  }
  SocketPtr s = OpenUdp(localIp, 0, false);
  if (!s) return -1;
  uint8_t text[16] = {};
  std::strncpy(reinterpret_cast<char*>(text), localIp, 15);
  {
    std::lock_guard<std::mutex> lock(c->mu);
    c->video = s;
  }
  Trust(*c, EndpointTable::VideoBoard, to);
  c->Wake();
  return SendFrame(s, to, BuildFrame(FrameKind::VideoConnect, 0, 0, text, sizeof text));
}

uint8_t LinkOpenDevice(const char* deviceIp, uint16_t port, uint8_t tcp, const char* localIp, uint16_t localPort,
                       bool) {
  auto c = CurrentCore();
  Device d;
  auto refuse = [&](const char* why) {
    LinkLog(LinkLogLevel::Info, "refused device '%.40s' port %u: %s", deviceIp ? deviceIp : "(none)", unsigned(port),
            why);
    return uint8_t(0);
  };
  if (!c) return refuse("link not started");
  if (!MakeAddr(deviceIp, port, &d.addr) || port == 0) return refuse("bad or forbidden address or port");
  LinkCloseDevice(deviceIp);
  d.ip = deviceIp;
  d.tcp = tcp != 0;
  const bool haveLocal = localIp && *localIp;
  if (haveLocal && !IsIpv4(localIp)) return refuse("bad local address");
  if (!d.tcp) {
    d.sock = OpenUdp(haveLocal ? localIp : nullptr, localPort, false);
    if (!d.sock) return 0;
    if (connect(d.sock->fd, reinterpret_cast<sockaddr*>(&d.addr), sizeof d.addr) != 0) {
      LinkLog(LinkLogLevel::Warning, "cannot connect UDP socket to device %s: %s", deviceIp, std::strerror(errno));
      return 0;
    }
    d.connected = true;
  } else {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
      LinkLog(LinkLogLevel::Warning, "cannot make a TCP socket: %s", std::strerror(errno));
      return 0;
    }
    d.sock = std::make_shared<Socket>(fd);
    if (haveLocal || localPort) {
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(localPort);
      if (haveLocal) MakeAddr(localIp, localPort, &a);
      int on = 1;
      setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
      if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        LinkLog(LinkLogLevel::Warning, "cannot bind TCP socket for device %s: %s", deviceIp, std::strerror(errno));
        return 0;
      }
    }
    if (connect(fd, reinterpret_cast<sockaddr*>(&d.addr), sizeof d.addr) != 0 && errno != EINPROGRESS) {
      LinkLog(LinkLogLevel::Warning, "cannot connect to device %s port %u: %s", deviceIp, unsigned(port),
              std::strerror(errno));
      return 0;
    }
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
    if (it == c->devices.end() || !it->second.connected) {  // lost, as for a device not connected
      LinkLog(LinkLogLevel::Info, "dropped %u bytes for device %.40s: not connected", unsigned(length), deviceIp);
      return;
    }
    s = it->second.sock;
    tcp = it->second.tcp;
  }
  if (!tcp) {
    if (send(s->fd, data, length, MSG_NOSIGNAL) != ssize_t(length))
      LinkLog(LinkLogLevel::Warning, "send of %u bytes to device %s failed: %s", unsigned(length), deviceIp,
              std::strerror(errno));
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
    LinkLog(LinkLogLevel::Warning, "send to device %s stopped after %u of %u bytes: %s", deviceIp, unsigned(sent),
            unsigned(length), n < 0 ? std::strerror(errno) : "timed out");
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
