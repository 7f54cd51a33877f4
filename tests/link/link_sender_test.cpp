// Who may send what: keyboard events only from the keyboard endpoints, machine
// events only from machines the link knows, search answers only while a
// search is under way. Every refusal is counted and leaves one log line.
#include "link/link.h"
#include "link/link_config.h"
#include "tests/link/link_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

namespace zeb::test {
namespace {

// A UDP socket of the test playing a stranger on loopback.
struct Peer {
  int fd = -1;
  sockaddr_in self{};
  Peer(const char* ip, uint16_t port) {
    fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    self.sin_family = AF_INET;
    self.sin_port = htons(port);
    inet_pton(AF_INET, ip, &self.sin_addr);
    if (bind(fd, reinterpret_cast<sockaddr*>(&self), sizeof self) != 0) {
      close(fd);
      fd = -1;
      return;
    }
    socklen_t len = sizeof self;
    getsockname(fd, reinterpret_cast<sockaddr*>(&self), &len);
  }
  ~Peer() {
    if (fd >= 0) close(fd);
  }
  std::string Name() const {
    char ip[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &self.sin_addr, ip, sizeof ip);
    return std::string(ip) + ":" + std::to_string(ntohs(self.sin_port));
  }
  // Waits for one datagram; returns its sender (and its bytes).
  bool Receive(sockaddr_in* from, std::vector<uint8_t>* bytes = nullptr, int timeoutMs = 30000) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return false;
    uint8_t buf[2048];
    socklen_t len = sizeof *from;
    const ssize_t n = recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(from), &len);
    if (n > 0 && bytes) bytes->assign(buf, buf + n);
    return n > 0;
  }
  void SendEvent(const sockaddr_in& to, uint16_t id, const std::vector<uint8_t>& record, int32_t index = 0) {
    std::vector<uint8_t> f = {'Z', 'E', 'B', 'L', 1, 0x80, uint8_t(id), uint8_t(id >> 8)};
    for (int i = 0; i < 4; ++i) f.push_back(uint8_t(uint32_t(index) >> (8 * i)));
    f.insert(f.end(), record.begin(), record.end());
    sendto(fd, f.data(), f.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  }
};

class LinkSender : public LinkFixture {
 protected:
  // The link's own address, learnt from a command it sends to an observer
  // (which the link then knows as a machine).
  sockaddr_in LinkAddress() {
    Peer observer("127.0.0.8", sim_.BasePort());
    EXPECT_GE(observer.fd, 0);
    uint8_t p[32] = {};
    EXPECT_EQ(LinkSendCommand(52, p, "127.0.0.8"), 0);
    sockaddr_in link{};
    EXPECT_TRUE(observer.Receive(&link));
    return link;
  }
  bool Delivered(uint16_t id, const std::vector<uint8_t>& data) {
    for (const auto& e : Events(id))
      if (e.data == data) return true;
    return false;
  }
  int LogLinesWith(const std::string& a, const std::string& b) {
    int n = 0;
    for (const auto& l : LogLines()) n += l.find(a) != std::string::npos && l.find(b) != std::string::npos;
    return n;
  }
};

TEST_F(LinkSender, KeyReportsAreTakenOnlyFromTheKeyboardEndpoints) {
  Hello("127.0.0.2");
  ASSERT_TRUE(PumpUntil([&] { return Events(EVT_PANEL_PORT).size() >= 3; }));
  const sockaddr_in link = LinkAddress();
  Peer stranger("127.0.0.9", sim_.BasePort());  // a machine port, but no machine the link knows
  Peer panelIpOtherPort("127.0.0.1", 0);        // the keyboard's address from another port
  ASSERT_GE(stranger.fd, 0);
  ASSERT_GE(panelIpOtherPort.fd, 0);
  ClearEvents();
  zeb::link::ResetStats();

  std::vector<uint8_t> keys(23, 0);
  keys[18] = 0x01;  // key 144: TAKE
  const std::vector<uint8_t> usbKeys = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x60};  // keys 77 and 78
  // From a known machine, from a stranger, from the keyboard's address on another port.
  std::string hex;
  for (uint8_t b : keys) {
    char t[3];
    std::snprintf(t, sizeof t, "%02X", b);
    hex += t;
  }
  ASSERT_TRUE(sim_.Control("send 127.0.0.2 6 " + hex));
  stranger.SendEvent(link, EVT_PANEL_KEYS, keys);
  stranger.SendEvent(link, EVT_TBAR, {100, 0});
  panelIpOtherPort.SendEvent(link, EVT_USB_KEYS, usbKeys);
  panelIpOtherPort.SendEvent(link, EVT_PANEL_PORT, {2, 0});
  // The same key report from the control keyboard goes through.
  ASSERT_TRUE(sim_.Control("press 144"));
  ASSERT_TRUE(PumpUntil([&] { return !Events(EVT_PANEL_KEYS).empty(); }));
  Settle("panel");

  ASSERT_EQ(Events(EVT_PANEL_KEYS).size(), 1u) << "only the keyboard's own report";
  EXPECT_EQ(Events(EVT_PANEL_KEYS)[0].data, keys);
  EXPECT_TRUE(Events(EVT_TBAR).empty());
  EXPECT_TRUE(Events(EVT_USB_KEYS).empty());
  EXPECT_TRUE(Events(EVT_PANEL_PORT).empty());
  const auto s = zeb::link::GetStats();
  EXPECT_EQ(s.droppedNotKeyboard, 5u);
  EXPECT_EQ(s.dropped, 5u);
  EXPECT_EQ(LogLinesWith("127.0.0.2:" + std::to_string(sim_.BasePort()), "keyboard event not from a keyboard"), 1);
  EXPECT_EQ(LogLinesWith(stranger.Name(), "keyboard event not from a keyboard"), 2);
  EXPECT_EQ(LogLinesWith(panelIpOtherPort.Name(), "keyboard event not from a keyboard"), 2);

  // The USB keyboard's endpoint is a keyboard endpoint too.
  ASSERT_TRUE(sim_.Control("usbpress 77 78"));
  ASSERT_TRUE(PumpUntil([&] { return !Events(EVT_USB_KEYS).empty(); }));
  EXPECT_EQ(Events(EVT_USB_KEYS)[0].data, usbKeys);
}

TEST_F(LinkSender, MachineEventsAreTakenOnlyFromKnownMachines) {
  Hello("127.0.0.2");
  const sockaddr_in link = LinkAddress();
  Peer stranger("127.0.0.9", sim_.BasePort());
  Peer knownIpOtherPort("127.0.0.2", 0);
  ASSERT_GE(stranger.fd, 0);
  ASSERT_GE(knownIpOtherPort.fd, 0);
  ClearEvents();
  zeb::link::ResetStats();

  const std::vector<uint8_t> beat(32, 0x21), capture = {0x33}, mac = {2, 0, 0, 0, 0, 9};
  std::vector<uint8_t> answer = mac;
  answer.resize(22, 0);
  struct Case {
    Peer* from;
    uint16_t id;
    std::vector<uint8_t> record;
    const char* reason;
  } cases[] = {
      {&stranger, EVT_HEARTBEAT, beat, "event from an unknown machine"},
      {&stranger, EVT_STATUS, beat, "event from an unknown machine"},
      {&stranger, EVT_QUERY_ANSWER, answer, "event from an unknown machine"},
      {&stranger, EVT_SEARCH_ANSWER, answer, "search answer with no search under way"},
      {&stranger, EVT_PREVIEW_STREAM, {0, 0, 0, 1}, "video event not from a connected video board"},
      {&knownIpOtherPort, EVT_EFFECT_CAPTURE, capture, "event from an unknown machine"},
  };
  for (auto& c : cases) c.from->SendEvent(link, c.id, c.record);
  ASSERT_TRUE(sim_.Control("send panel 42 " + std::string(64, '0')));  // a heartbeat from the keyboard
  // From the known machine itself they go through.
  ASSERT_TRUE(sim_.Control("send 127.0.0.2 29 33"));
  ASSERT_TRUE(PumpUntil([&] { return !Events(EVT_EFFECT_CAPTURE).empty(); }));
  Settle("127.0.0.2");

  EXPECT_EQ(Events(EVT_EFFECT_CAPTURE).size(), 1u);
  EXPECT_EQ(Events(EVT_EFFECT_CAPTURE)[0].ip, "127.0.0.2");
  for (uint16_t id : {EVT_HEARTBEAT, EVT_STATUS, EVT_QUERY_ANSWER, EVT_SEARCH_ANSWER, EVT_PREVIEW_STREAM})
    EXPECT_TRUE(Events(id).empty()) << id;
  const auto s = zeb::link::GetStats();
  EXPECT_EQ(s.droppedUnknownSender, 6u);
  EXPECT_EQ(s.droppedUnasked, 1u);
  EXPECT_EQ(s.dropped, 7u);
  for (const auto& c : cases)
    EXPECT_GE(LogLinesWith(c.from->Name() + " (code " + std::to_string(c.id) + ")", c.reason), 1) << c.id;
  EXPECT_EQ(LogLines().size(), 7u) << "one line per drop";

  // After a search, the stranger's answer makes it a known machine.
  ASSERT_TRUE(LinkBindAdapter("127.0.0.1", true));
  uint8_t p[32] = {};
  ASSERT_EQ(LinkSendCommand(69, p, nullptr), 0);
  stranger.SendEvent(link, EVT_SEARCH_ANSWER, answer);
  ASSERT_TRUE(PumpUntil([&] { return Delivered(EVT_SEARCH_ANSWER, mac); }));
  stranger.SendEvent(link, EVT_HEARTBEAT, beat);
  ASSERT_TRUE(PumpUntil([&] { return Delivered(EVT_HEARTBEAT, beat); }));
  EXPECT_EQ(Events(EVT_HEARTBEAT)[0].ip, "127.0.0.9");
}

TEST_F(LinkSender, RefusedOperationsLeaveOneLineEach) {
  uint8_t p[32] = {};
  std::vector<uint8_t> state(kMachineStateSize, 0), icon(384, 0);
  struct Case {
    const char* name;
    std::function<int()> run;
    const char* line;
  } cases[] = {
      {"machine command without target", [&] { return LinkSendCommand(10, p, nullptr); },
       "refused command 10: a machine command needs a target"},
      {"search without adapter", [&] { return LinkSendCommand(69, p, nullptr); }, "refused search 69: no adapter bound"},
      {"bad target", [&] { return LinkSendCommand(94, p, "127.0.0.300"); },
       "refused command 94: bad or forbidden target address '127.0.0.300'"},
      {"unknown section", [&] { return LinkSendSection(99, state.data(), "127.0.0.2"); },
       "refused section 99: unknown section"},
      {"icon key", [&] { return LinkSendPresetIcon(15, icon.data(), 0); }, "refused preset icon for key 15"},
      {"adapter", [&] { return LinkBindAdapter("192.0.2.77", true) ? 0 : -1; }, "refused adapter 192.0.2.77"},
  };
  for (const auto& c : cases) {
    const size_t before = LogLines().size();
    EXPECT_EQ(c.run(), -1) << c.name;
    const auto lines = LogLines();
    ASSERT_EQ(lines.size(), before + 1) << c.name;
    EXPECT_EQ(lines.back().rfind(c.line, 0), 0u) << c.name << ": " << lines.back();
  }
}

// A datagram longer than any event record is dropped whole, even from a
// known machine, and the next one is read cleanly.
TEST_F(LinkSender, OverlongDatagramIsDroppedWhole) {
  Hello("127.0.0.2");
  zeb::link::ResetStats();
  const std::string header = "5A45424C0180" "1B00" "00000000";  // EVT_BKG_CAPTURE
  ASSERT_TRUE(sim_.Control("raw 127.0.0.2 " + header + std::string(2 * 3000, '7')));
  ASSERT_TRUE(sim_.Control("raw 127.0.0.2 " + header + "2A"));
  ASSERT_TRUE(PumpUntil([&] { return !Events(EVT_BKG_CAPTURE).empty(); }));
  EXPECT_EQ(Events(EVT_BKG_CAPTURE).size(), 1u);
  EXPECT_EQ(Events(EVT_BKG_CAPTURE)[0].data, std::vector<uint8_t>{0x2A});
  EXPECT_EQ(zeb::link::GetStats().droppedLong, 1u);
  EXPECT_EQ(LogLinesWith("127.0.0.2:", "too long"), 1);
}

// A tagged dispatcher learns what each task is about: event id and sender.
TEST_F(LinkSender, TaggedDispatcherIsToldTheEventAndItsSender) {
  static std::vector<LinkTaskInfo> infos;
  infos.clear();
  LinkInstallTaggedDispatcher([](const LinkTaskInfo& info, LinkTask t) {
    std::lock_guard<std::mutex> lock(mu_);
    infos.push_back(info);
    tasks_.push_back(std::move(t));
  });
  Hello("127.0.0.2");
  ASSERT_TRUE(sim_.Control("send 127.0.0.2 42 " + std::string(64, '0')));
  ASSERT_TRUE(PumpUntil([&] { return !Events(EVT_HEARTBEAT).empty(); }));
  ASSERT_TRUE(sim_.Control("tbar 30"));
  ASSERT_TRUE(PumpUntil([&] { return !Events(EVT_TBAR).empty(); }));
  std::lock_guard<std::mutex> lock(mu_);
  auto has = [&](uint16_t id, uint32_t source) {
    return std::any_of(infos.begin(), infos.end(), [&](const LinkTaskInfo& i) { return i.id == id && i.source == source; });
  };
  EXPECT_TRUE(has(EVT_HEARTBEAT, 0x7F000002));
  EXPECT_TRUE(has(EVT_TBAR, 0x7F000001));
}

// The simulator's floods come from machines the link then knows: search
// answers after a search, heartbeats from the machines that answered.
TEST_F(LinkSender, FloodMachinesAreKnownOnceTheyAnsweredASearch) {
  ASSERT_TRUE(LinkBindAdapter("127.0.0.1", true));
  uint8_t p[32] = {};
  ASSERT_EQ(LinkSendCommand(69, p, nullptr), 0);
  ASSERT_TRUE(PumpUntil([&] { return Events(EVT_SEARCH_ANSWER).size() >= 2; }));  // the two machines
  ASSERT_TRUE(sim_.Control("flood search 40"));
  ASSERT_TRUE(PumpUntil([&] { return Events(EVT_SEARCH_ANSWER).size() >= 42; }));
  ASSERT_TRUE(sim_.Control("flood heartbeat 40 400 1"));
  ASSERT_TRUE(sim_.Control("flood wait"));
  Settle("127.0.0.2");
  std::set<std::string> from;
  for (const auto& e : Events(EVT_HEARTBEAT)) from.insert(e.ip);
  EXPECT_EQ(from.size(), 40u);
  EXPECT_TRUE(from.count("127.1.0.1") && from.count("127.1.0.40"));
  EXPECT_EQ(zeb::link::GetStats().dropped, 0u);
}

// The local address of the link's UDP socket on that port, from /proc (hex,
// as the kernel writes it).
std::string BoundAddressOf(uint16_t port) {
  std::ifstream in("/proc/self/net/udp");
  std::string line;
  char want[8];
  std::snprintf(want, sizeof want, ":%04X", port);
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string slot, local;
    ls >> slot >> local;
    if (local.size() > 5 && local.substr(local.size() - 5) == want) return local.substr(0, local.size() - 5);
  }
  return "";
}

TEST_F(LinkSender, LoopbackOnlyBindsToLoopback) {
  EXPECT_EQ(BoundAddressOf(ntohs(LinkAddress().sin_port)), "00000000") << "all addresses without the seam";
  LinkClose();
  setenv("ZEB_LINK_LOOPBACK_ONLY", "1", 1);
  LinkStart();
  unsetenv("ZEB_LINK_LOOPBACK_ONLY");
  EXPECT_EQ(BoundAddressOf(ntohs(LinkAddress().sin_port)), "0100007F") << "127.0.0.1 only";
}

// The value answers go to the control keyboard when one of them changed, when
// the keyboard has reported its ports since the last poll, and otherwise only
// every few seconds, never at every poll.
TEST_F(LinkSender, ValueAnswersGoToTheKeyboardWhenTheyChange) {
  LinkClose();
  zeb::link::SetPanelIp("127.0.0.5");  // a keyboard played by the test
  struct Restore {
    ~Restore() { zeb::link::SetPanelIp(""); }
  } restore;
  Peer keyboard("127.0.0.5", uint16_t(sim_.BasePort() + 1));
  ASSERT_GE(keyboard.fd, 0);
  static std::atomic<uint8_t> locked{0};
  locked = 0;
  LinkRegisterCallback(
      [](LinkEvent& e) {
        e.reply[0] = locked;
        e.replyLength = 1;
        return 0;
      },
      EVT_GET_PANEL_LOCK);
  LinkStart();
  using Clock = std::chrono::steady_clock;
  // Answers of the next value frame (hello frames are skipped); empty when
  // none comes within the time.
  auto nextValues = [&](int timeoutMs, Clock::time_point* at = nullptr) {
    const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
      sockaddr_in from{};
      std::vector<uint8_t> f;
      if (left <= 0 || !keyboard.Receive(&from, &f, int(left))) return std::vector<uint8_t>{};
      if (f.size() >= 12 && f[5] == 10) {
        if (at) *at = Clock::now();
        return std::vector<uint8_t>(f.begin() + 12, f.end());
      }
    }
  };
  const std::vector<uint8_t> open = {EVT_GET_PANEL_LOCK, 1, 0}, lockedNow = {EVT_GET_PANEL_LOCK, 1, 1};
  EXPECT_EQ(nextValues(5000), open) << "the first poll's answers";
  EXPECT_EQ(nextValues(1500), std::vector<uint8_t>{}) << "nothing new over two more polls";
  locked = 1;
  Clock::time_point changedAt;
  EXPECT_EQ(nextValues(3000, &changedAt), lockedNow) << "a changed answer goes at the next poll";
  Clock::time_point refreshedAt;
  EXPECT_EQ(nextValues(8000, &refreshedAt), lockedNow) << "unchanged answers are sent again in time";
  EXPECT_GE(refreshedAt - changedAt, std::chrono::milliseconds(4000));
  // The keyboard reports its ports (it has come back): it gets the answers at once.
  sockaddr_in link = LinkAddress();
  keyboard.SendEvent(link, EVT_PANEL_PORT, {4, 1});
  Clock::time_point resentAt;
  EXPECT_EQ(nextValues(3000, &resentAt), lockedNow);
  EXPECT_LT(resentAt - refreshedAt, std::chrono::milliseconds(4000));
  LinkRegisterCallback(nullptr, EVT_GET_PANEL_LOCK);
}

}  // namespace
}  // namespace zeb::test
