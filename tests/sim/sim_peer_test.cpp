// The simulator seen from a bare UDP socket playing the program: what a
// machine without a video board answers, the answer delay, the floods.
#include "sim/simulator.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace zeb::test {
namespace {

using Bytes = std::vector<uint8_t>;

// One report as received: its id, the bytes after the 12-byte header, the sender and the arrival
// time on the steady clock, which the latency checks compare with the time of sending.
struct Event {
  uint16_t id = 0;
  Bytes record;
  sockaddr_in from{};
  std::chrono::steady_clock::time_point at;
};

// A started simulator and the "program": one UDP socket on 127.0.0.1.
class SimPeer : public ::testing::Test {
 protected:
  // Starts the simulator on the first base port that works, then opens the program's socket. A
  // failed start is thrown away and tried again with another port, up to 20 times.
  void StartSim(std::vector<sim::MachineConfig> machines, uint32_t latencyMs = 0) {
    for (int attempt = 0; attempt < 20; ++attempt) {
      sim::Config cfg;
      // Bases are multiples of 4 above 21000, at most 32596. Process 5000 tries 21000 + 2100 * 4 =
      // 29400 first, then (5000 + 7919) % 2900 = 1319, which gives 26276. 7919 shares no factor
      // with 2900, so the 20 attempts give 20 different ports.
      cfg.basePort = uint16_t(21000 + ((getpid() + attempt * 7919) % 2900) * 4);
      cfg.machines = machines;
      // A minute apart, so the machines' own heartbeats stay out of the way of the flood test,
      // which counts heartbeats by sender.
      cfg.heartbeatMs = 60000;
      cfg.latencyMs = latencyMs;
      sim_ = std::make_unique<sim::Simulator>(cfg);
      std::string err;
      if (sim_->Start(&err)) {
        base_ = cfg.basePort;
        break;
      }
      sim_.reset();
    }
    ASSERT_TRUE(sim_);
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in me{};
    me.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.1", &me.sin_addr);
    ASSERT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&me), sizeof me), 0);
    // Floods pile up in the socket while the test is busy elsewhere, so 8 MiB is asked for. The
    // system may grant less; the flood test's heartbeat count allows for losses.
    int size = 8 << 20, on = 1;
    setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);  // searches go to 127.255.255.255
  }
  // Runs after a failed start too, when there may be no simulator or no socket, hence both checks.
  void TearDown() override {
    if (sim_) sim_->Stop();
    if (fd_ >= 0) close(fd_);
  }

  void Send(const std::string& ip, uint16_t port, uint8_t kind, uint16_t code, const Bytes& payload) {
    // The header is 12 bytes: magic, version 1, kind, the code with its low byte first, and four
    // zeros. Code 94 becomes 0x5E, 0x00.
    Bytes f = {'Z', 'E', 'B', 'L', 1, kind, uint8_t(code), uint8_t(code >> 8), 0, 0, 0, 0};
    f.insert(f.end(), payload.begin(), payload.end());
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    inet_pton(AF_INET, ip.c_str(), &to.sin_addr);
    ASSERT_EQ(sendto(fd_, f.data(), f.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to), ssize_t(f.size()));
  }
  void Command(const std::string& ip, uint16_t code) { Send(ip, base_, 1, code, Bytes(32, 0)); }

  // Events until `last` arrives or the time is up.
  std::vector<Event> Collect(uint16_t last, std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    std::vector<Event> out;
    // The deadline is fixed once and the loop waits for what is left of it, so datagrams that are
    // skipped can't prolong the wait.
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return out;
      pollfd p{fd_, POLLIN, 0};
      // A timeout and a poll error both end the collection with what has arrived so far, so
      // callers must check that the last event is the one they waited for.
      if (poll(&p, 1, int(left.count())) <= 0) return out;
      uint8_t buf[2048];
      Event e;
      socklen_t len = sizeof e.from;
      ssize_t n = recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&e.from), &len);
      // n is signed, so a failed receive (-1) is dropped here together with datagrams shorter than
      // a header and frames of another kind than 0x80.
      if (n < 12 || buf[5] != 0x80) continue;
      e.id = uint16_t(buf[6] | buf[7] << 8);
      e.record.assign(buf + 12, buf + n);
      e.at = std::chrono::steady_clock::now();
      out.push_back(e);
      // The awaited event is included. Waiting for an id that does not come turns Collect into a
      // drain that lasts the whole timeout.
      if (e.id == last) return out;
    }
  }

  static std::string Ip(const sockaddr_in& a) {
    char t[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &a.sin_addr, t, sizeof t);
    return t;
  }

  std::unique_ptr<sim::Simulator> sim_;
  uint16_t base_ = 0;
  // -1 means no socket yet; 0 would be a valid descriptor that TearDown would close.
  int fd_ = -1;
};

// A bad argument marks the test as failed but does not stop it, since EXPECT_TRUE can be used in a
// function that returns a value.
sim::MachineConfig Machine(const std::string& arg) {
  sim::MachineConfig m;
  EXPECT_TRUE(sim::ParseMachineArg(arg, &m, nullptr)) << arg;
  return m;
}

TEST_F(SimPeer, MachineWithoutVideoBoardSendsNoVideoAddress) {
  StartSim({Machine("127.0.0.31,video=none"), Machine("127.0.0.32")});
  for (const char* ip : {"127.0.0.31", "127.0.0.32"}) {
    SCOPED_TRACE(ip);
    Command(ip, 94);  // inquiry
    // Report 46 has to be the machine's last answer: anything sent after it would stay in the
    // socket and come first in the next machine's round, where events[0] must be report 1.
    const auto events = Collect(46);
    ASSERT_FALSE(events.empty());
    ASSERT_EQ(events.back().id, 46) << "the board versions end the inquiry";
    const bool none = std::string(ip) == "127.0.0.31";
    ASSERT_EQ(events[0].id, 1);
    ASSERT_EQ(events[0].record.size(), 22u);
    const std::string text(events[0].record.begin() + 6, events[0].record.end());
    EXPECT_EQ(text, none ? std::string(16, '\0') : std::string(ip) + std::string(16 - std::strlen(ip), '\0'));
    int videoIp = 0;
    for (const auto& e : events) {
      if (e.id == 49) {
        ++videoIp;
        in_addr a{};
        inet_pton(AF_INET, ip, &a);
        // After two leading bytes come the four address bytes in network order, 127, 0, 0, 32 for
        // the second machine.
        EXPECT_EQ(Bytes(e.record.begin() + 2, e.record.end()), Bytes(reinterpret_cast<uint8_t*>(&a), reinterpret_cast<uint8_t*>(&a) + 4));
      }
      if (e.id == 8 && e.record[7] == 10) {  // board position 10: the video board
        EXPECT_EQ(e.record[2], 10);          // type
        EXPECT_EQ(e.record[0], none ? 255 : 5);  // model 8: output slot 5, which has no place on the panel
        EXPECT_EQ(e.record[1], none ? 255 : 0);
      }
    }
    EXPECT_EQ(videoIp, none ? 0 : 1);
  }
}

TEST_F(SimPeer, DropsAreLoggedOnStandardErrorInTheLinksWords) {
  StartSim({Machine("127.0.0.35")});
  sockaddr_in me{};
  socklen_t len = sizeof me;
  // The socket was bound to port 0, so the system chose the port; it is read back because the log
  // lines name the sender with it.
  getsockname(fd_, reinterpret_cast<sockaddr*>(&me), &len);
  const std::string from = "127.0.0.1:" + std::to_string(ntohs(me.sin_port));
  // The capture has to begin before the first bad datagram is sent, or its log line would be
  // missed.
  testing::internal::CaptureStderr();
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(base_);
  inet_pton(AF_INET, "127.0.0.35", &to.sin_addr);
  ASSERT_EQ(sendto(fd_, "junk", 4, 0, reinterpret_cast<sockaddr*>(&to), sizeof to), 4);
  Send("127.0.0.35", base_, 1, 94, Bytes(31, 0));  // a command one byte short
  Send("127.0.0.35", base_, 0x42, 7, {});          // no such frame kind
  Command("127.0.0.35", 94);                        // answered: everything before it was read
  ASSERT_FALSE(Collect(1).empty());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("zeb-sim: dropped datagram from " + from + ": not a link frame (length, magic or version)"),
            std::string::npos) << err;
  EXPECT_NE(err.find("zeb-sim: dropped datagram from " + from + " (code 94): record too short"), std::string::npos)
      << err;
  EXPECT_NE(err.find("zeb-sim: dropped datagram from " + from + " (code 7): unknown frame kind"), std::string::npos)
      << err;
}

TEST_F(SimPeer, LatencyHoldsBackSearchAndInquiryAnswers) {
  StartSim({Machine("127.0.0.33")}, 150);
  const auto sent = std::chrono::steady_clock::now();
  Command("127.0.0.33", 94);
  const auto events = Collect(46);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().id, 46);
  // Events are kept in order of arrival, so checking the first one covers the whole inquiry. The
  // clock was read before sending, so the measured time can't come out shorter than the delay.
  EXPECT_GE(events.front().at - sent, std::chrono::milliseconds(150)) << "held back";
  // Heartbeats and keyboard events are not held back: only answers are.
  const auto searched = std::chrono::steady_clock::now();
  Send("127.255.255.255", base_, 1, 69, Bytes(32, 0));
  const auto answer = Collect(0);
  ASSERT_FALSE(answer.empty());
  EXPECT_EQ(answer.back().id, 0);
  EXPECT_GE(answer.back().at - searched, std::chrono::milliseconds(150));
}

TEST_F(SimPeer, FloodsComeFromManyMachinesAndStayWithinTheirBounds) {
  StartSim({Machine("127.0.0.34")});
  // A flood is sent to the program's address, which the simulator learns from a search, so before
  // one it has to refuse.
  EXPECT_EQ(sim_->Control("flood search 10"), "error: no search yet");
  Send("127.255.255.255", base_, 1, 69, Bytes(32, 0));
  ASSERT_FALSE(Collect(0).empty());  // the machine's own answer; the program's address is known
  for (const char* bad : {"flood search 0", "flood search 60001", "flood heartbeat 0 10 1",
                          "flood heartbeat 10001 10 1", "flood heartbeat 2 1000001 1", "flood heartbeat 2 10 61",
                          "flood rain 3"})
    EXPECT_EQ(sim_->Control(bad).rfind("error: ", 0), 0u) << bad;

  ASSERT_EQ(sim_->Control("flood search 300"), "ok");
  std::set<std::string> sources;
  std::set<Bytes> macs;
  // Collect(0) returns at the first search answer, so a round yields at most one machine and the
  // loop needs at least 300 rounds. The deadline ends it if answers were lost.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (macs.size() < 300 && std::chrono::steady_clock::now() < until)
    for (const auto& e : Collect(0, std::chrono::milliseconds(200))) {
      // The configured machine is no part of the flood and would add a 301st source.
      if (e.id != 0 || Ip(e.from) == "127.0.0.34") continue;
      EXPECT_EQ(ntohs(e.from.sin_port), base_);
      EXPECT_EQ(Bytes(e.record.begin() + 6, e.record.end()), Bytes(16, 0)) << "no video board";
      sources.insert(Ip(e.from));
      macs.insert(Bytes(e.record.begin(), e.record.begin() + 6));
    }
  EXPECT_EQ(macs.size(), 300u);
  EXPECT_EQ(sources.size(), 300u);
  // Addresses run 250 to a block: 299 / 250 = 1 and 299 % 250 + 1 = 50 give 127.1.1.50.
  EXPECT_TRUE(sources.count("127.1.0.1") && sources.count("127.1.1.50")) << "machines 0 and 299";
  // The last two bytes hold the machine's number, high byte first: 1 * 256 + 43 = 299.
  EXPECT_TRUE(macs.count(Bytes{0x02, 0x5F, 0, 0, 1, 43})) << "machine 299";

  // 3 machines, 600 heartbeats a second for one second: never more than 600.
  ASSERT_EQ(sim_->Control("flood heartbeat 3 600 1"), "ok");
  EXPECT_EQ(sim_->Control("flood heartbeat 3 600 1"), "error: a flood is running");
  ASSERT_EQ(sim_->Control("flood wait"), "ok");
  std::map<std::string, int> beats;
  int total = 0;
  // No report with id 0xFFFF is expected, so this reads for the full 500 ms and takes in the
  // heartbeats that queued up during the flood.
  for (const auto& e : Collect(0xFFFF, std::chrono::milliseconds(500)))
    if (e.id == 42) ++beats[Ip(e.from)], ++total;
  EXPECT_EQ(beats.size(), 3u);
  EXPECT_TRUE(beats.count("127.1.0.1") && beats.count("127.1.0.2") && beats.count("127.1.0.3"));
  // The upper bound is strict, but a datagram may be lost or sent late, so below it any count
  // above zero will do.
  EXPECT_LE(total, 600);
  EXPECT_GT(total, 0);
  ASSERT_EQ(sim_->Control("flood heartbeat 2 1000 60"), "ok");
  ASSERT_EQ(sim_->Control("flood stop"), "ok");  // ends at once, not after a minute
}

// zeb-sim's command line: --help prints the usage and succeeds; a bad
// latency is refused with the usage.
TEST(SimCommandLine, HelpAndLatency) {
  const std::string exe = std::string(ZEB_BIN_DIR) + "/zeb-sim";
  auto run = [&](const std::string& args, int* status) {
    std::string out;
    FILE* p = popen((exe + " " + args + " 2>&1").c_str(), "r");
    if (!p) return out;
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    *status = pclose(p);
    return out;
  };
  // On Linux -1 does not read as a normal exit, so the first check fails if popen could not start
  // the program.
  int status = -1;
  std::string out = run("--help", &status);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
  EXPECT_EQ(out.rfind("usage: zeb-sim --machine", 0), 0u) << out;
  EXPECT_NE(out.find("--latency DURATION"), std::string::npos);
  EXPECT_NE(out.find("flood heartbeat"), std::string::npos);
  // An unknown unit, a negative value, "min" as a unit and a missing value each have to end with
  // exit code 2.
  for (const char* bad : {"--latency 15x --machine 127.0.0.2", "--latency -1 --machine 127.0.0.2",
                          "--latency 2min --machine 127.0.0.2", "--latency"}) {
    out = run(bad, &status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << bad << ": " << out;
    EXPECT_NE(out.find("usage:"), std::string::npos) << bad;
  }
}

}  // namespace
}  // namespace zeb::test
