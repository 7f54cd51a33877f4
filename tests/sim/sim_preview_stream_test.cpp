// The simulated IP video board's preview streams: CMD_ETH_MAP applied to the
// map, the streams it gives, and the board seen from a bare UDP socket playing
// the program: link result, preview on, packets on the mapped channels only.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/records/machine_state.h"
#include "sim/preview_streamer.h"
#include "sim/simulator.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Entries 0..7 take bytes 2n, 2n+1; entries 9..16 bytes 2n-2, 2n-1: slot, then index << 4 | area.
TEST(SimEthMap, CommandBytesBecomeEntriesAndStreams) {
  MachineState s;
  for (int i = 0; i < 18; ++i) s.ethMap[i].ETHID = uint8_t(i), s.ethMap[i].ETHSLOT = 255;
  // Inputs: position 0 = slot 1 index 0 (signal), position 1 = slot 1 index 1 (signal),
  // position 2 = slot 2 index 3 (no signal).
  auto input = [&](int pos, int slot, int index, bool signal) {
    s.inputs[pos].IPBOARDSLOT = uint8_t(slot);
    s.inputs[pos].IPBOARDINDEX = uint8_t(index);
    s.inputs[pos].IPBOARDCAPHACTSTD = signal ? 1920 : 0;
    s.inputs[pos].IPBOARDCAPVACTSTD = signal ? 1080 : 0;
  };
  for (auto& in : s.inputs) in.IPBOARDSLOT = in.IPBOARDINDEX = 255;
  input(0, 1, 0, true);
  input(1, 1, 1, true);
  input(2, 2, 3, false);
  uint8_t p[32];
  std::memset(p, 255, sizeof p);
  p[0] = 1, p[1] = 0x00;    // entry 0: slot 1, index 0
  p[6] = 1, p[7] = 0x12;    // entry 3: slot 1, index 1, area 2
  p[16] = 2, p[17] = 0x30;  // entry 9: slot 2, index 3 (no signal)
  p[30] = 1, p[31] = 0x10;  // entry 16: slot 1, index 1
  zeb::sim::ApplyEthMap(s, p);
  struct Want {
    int entry, slot, index, area, on;
  } table[] = {{0, 1, 0, 0, 1}, {3, 1, 1, 2, 1}, {9, 2, 3, 0, 1}, {16, 1, 1, 0, 1}, {1, 255, 15, 15, 0}};
  for (const Want& w : table) {
    SCOPED_TRACE(w.entry);
    EXPECT_EQ(s.ethMap[w.entry].ETHSLOT, w.slot);
    EXPECT_EQ(s.ethMap[w.entry].ETHINDEX, w.index);
    EXPECT_EQ(s.ethMap[w.entry].ETHAREA, w.area);
    EXPECT_EQ(s.ethMap[w.entry].ETHONOFF, w.on);
  }
  s.ethMap[5] = s.ethMap[0];
  s.ethMap[5].ETHID = 20;  // an id that names no channel streams nothing
  const auto streams = zeb::sim::PreviewStreamsOf(s);
  // The PREVIEW and AUX PREVIEW channels play the first and second input with a signal.
  std::array<int, 18> want{};
  want[0] = 1, want[3] = 2, want[16] = 2, want[8] = 1, want[17] = 2;
  EXPECT_EQ(streams, want);
  // With one input with a signal both bus channels play it; with none they are silent.
  s.inputs[1].IPBOARDCAPHACTSTD = 0;
  EXPECT_EQ(zeb::sim::PreviewStreamsOf(s)[8], 1);
  EXPECT_EQ(zeb::sim::PreviewStreamsOf(s)[17], 1);
  s.inputs[0].IPBOARDCAPHACTSTD = 0;
  EXPECT_EQ(zeb::sim::PreviewStreamsOf(s)[8], 0);
  EXPECT_EQ(zeb::sim::PreviewStreamsOf(s)[17], 0);
}

// A bare socket connects the video board after mapping inputs 1 and 2 to
// channels 0 and 3: the board answers, reports preview on and streams H.264
// on those channels and on the bus channels 8 and 17 only; "stream IP 0 off"
// stops channel 0.
TEST(SimPreviewStream, StreamsTheMappedChannels) {
  std::unique_ptr<zeb::sim::Simulator> sim;
  uint16_t base = 0;
  for (int attempt = 0; attempt < 20 && !sim; ++attempt) {
    zeb::sim::Config cfg;
    cfg.basePort = uint16_t(33000 + ((getpid() + attempt * 7919) % 2900) * 4);
    zeb::sim::MachineConfig m;
    ASSERT_TRUE(zeb::sim::ParseMachineArg("127.0.0.41,inputs=4", &m, nullptr));
    cfg.machines = {m};
    cfg.heartbeatMs = 60000;
    sim = std::make_unique<zeb::sim::Simulator>(cfg);
    std::string err;
    if (sim->Start(&err)) base = cfg.basePort;
    else sim.reset();
  }
  ASSERT_TRUE(sim);
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in me{};
  me.sin_family = AF_INET;
  inet_pton(AF_INET, "127.0.0.1", &me.sin_addr);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&me), sizeof me), 0);
  int size = 8 << 20;
  setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  auto send = [&](uint16_t port, uint8_t kind, uint16_t code, const Bytes& payload) {
    Bytes f = {'Z', 'E', 'B', 'L', 1, kind, uint8_t(code), uint8_t(code >> 8), 0, 0, 0, 0};
    f.insert(f.end(), payload.begin(), payload.end());
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.41", &to.sin_addr);
    sendto(fd, f.data(), f.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  };
  struct Got {
    uint16_t id;
    int32_t arg;
    Bytes data;
  };
  std::vector<uint8_t> buf(65536);
  auto collect = [&](int ms) {
    std::vector<Got> out;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count());
      if (left <= 0) return out;
      pollfd pf{fd, POLLIN, 0};
      if (poll(&pf, 1, left) <= 0) return out;
      const ssize_t n = recv(fd, buf.data(), buf.size(), 0);
      if (n < 12 || buf[5] != 0x80) continue;
      Got g{uint16_t(buf[6] | buf[7] << 8), int32_t(uint32_t(buf[8]) | uint32_t(buf[9]) << 8 | uint32_t(buf[10]) << 16 | uint32_t(buf[11]) << 24), Bytes(buf.begin() + 12, buf.begin() + n)};
      out.push_back(std::move(g));
    }
  };
  // The inquiry gives the inputs' slots and ports.
  send(base, 1, 94, Bytes(32, 0));
  std::vector<std::pair<int, int>> inputs;
  for (const Got& g : collect(1500))
    if (g.id == 9 && g.data.size() == 156 && g.data[0] != 255) inputs.push_back({g.data[0], g.data[1]});
  ASSERT_GE(inputs.size(), 2u);
  Bytes map(32, 255);
  map[0] = uint8_t(inputs[0].first), map[1] = uint8_t(inputs[0].second << 4);
  map[6] = uint8_t(inputs[1].first), map[7] = uint8_t(inputs[1].second << 4);
  send(base, 1, 15, map);
  Bytes text(16, 0);
  std::memcpy(text.data(), "127.0.0.1", 9);
  send(uint16_t(base + 3), 7, 0, text);
  const std::vector<Got> got = collect(1500);
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[0].id, 4);
  EXPECT_EQ(got[0].data, Bytes{1});
  EXPECT_EQ(got[1].id, 3);
  EXPECT_EQ(got[1].data, Bytes{1});
  std::map<int, int> units;
  for (const Got& g : got)
    if (g.id == 2) {
      ++units[g.arg];
      ASSERT_GE(g.data.size(), 4u);
      EXPECT_TRUE(g.data[0] == 0 && g.data[1] == 0) << "Annex B start code";
    }
  EXPECT_EQ(units.size(), 4u);
  for (int channel : {0, 3, 8, 17}) EXPECT_GT(units[channel], 10) << "channel " << channel;

  ASSERT_EQ(sim->Control("stream 127.0.0.41 0 off"), "ok");
  collect(200);
  std::set<int> after;
  for (const Got& g : collect(600))
    if (g.id == 2) after.insert(g.arg);
  EXPECT_EQ(after, (std::set<int>{3, 8, 17}));
  EXPECT_NE(sim->Control("stream 127.0.0.41 18 off"), "ok");
  sim->Stop();
  close(fd);
}

}  // namespace
