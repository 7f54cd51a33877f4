// Shared fixture of the link tests: a simulator with two machines, the link
// started against it, every event captured through a dispatcher that the test
// thread pumps (so callbacks run on the test thread, as on a UI thread).
#pragma once

#include "link/link.h"
#include "link/link_config.h"
#include "link/link_log.h"
#include "tests/support/sim_runner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zeb::test {

struct Captured {
  uint16_t id = 0;
  std::string ip;
  std::vector<uint8_t> data;
  int32_t index = 0;
  std::string videoIp;
  std::u16string text;
  std::thread::id thread;
  std::chrono::steady_clock::time_point at;  // when the callback ran
};

class LinkFixture : public ::testing::Test {
 protected:
  static inline std::mutex mu_;
  static inline std::deque<LinkTask> tasks_;
  static inline std::vector<Captured> events_;
  static inline std::vector<std::string> logLines_;

  static void CaptureLog(LinkLogLevel, const char* line) {
    std::lock_guard<std::mutex> lock(mu_);
    logLines_.push_back(line);
  }
  std::vector<std::string> LogLines() {
    std::lock_guard<std::mutex> lock(mu_);
    return logLines_;
  }

  static int Capture(LinkEvent& e) {
    Captured c;
    c.id = e.id;
    if (e.ip) c.ip = e.ip;
    if (e.data) c.data.assign(e.data, e.data + e.length);
    c.index = e.index;
    if (e.videoIp) c.videoIp = e.videoIp;
    if (e.text) c.text.assign(e.text, e.textLength);
    c.thread = std::this_thread::get_id();
    c.at = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(mu_);
    events_.push_back(std::move(c));
    return 0;
  }

  static bool IsValueRequest(uint16_t id) {
    return id == EVT_GET_PANEL_LOCK || id == EVT_GET_GROUP_ONLINE || id == EVT_GET_TAKE_FLAGS ||
           id == EVT_GET_UPDATE_MODE || id == EVT_GET_SELECTION_FLAG || id == EVT_GET_GROUP_MODE ||
           id == EVT_GET_PANEL_READY;
  }

  explicit LinkFixture(std::vector<SimMachine> machines = {{"127.0.0.2", 8, "02:00:00:00:00:02"},
                                                           {"127.0.0.3", 6, "02:00:00:00:00:03"}},
                       SimRunner::Mode mode = SimRunner::Mode::InProcess)
      : sim_(std::move(machines), mode) {}

  void SetUp() override {
    ASSERT_TRUE(sim_.Start(heartbeatMs_));
    {
      std::lock_guard<std::mutex> lock(mu_);
      tasks_.clear();
      events_.clear();
      logLines_.clear();
    }
    LinkSetLogHook(CaptureLog);
    LinkInstallDispatcher([](LinkTask t) {
      std::lock_guard<std::mutex> lock(mu_);
      tasks_.push_back(std::move(t));
    });
    for (uint16_t id = 0; id < EVT_COUNT; ++id) LinkRegisterCallback(IsValueRequest(id) ? nullptr : Capture, id);
    zeb::link::SetBasePort(sim_.BasePort());
    LinkStart();
  }

  void TearDown() override {
    // The simulator goes first: a machine still sending to the link's port
    // after it closed could hit a link of another test process that got the
    // same port.
    sim_.Stop();
    LinkClose();
    for (uint16_t id = 0; id < EVT_COUNT; ++id) LinkRegisterCallback(nullptr, id);
    LinkInstallDispatcher(nullptr);
    LinkSetLogHook(nullptr);
    zeb::link::SetBasePort(0);
    std::lock_guard<std::mutex> lock(mu_);
    tasks_.clear();
  }

  // Runs the queued callbacks on this thread until `done` holds or the time is
  // up. The deadline is generous: it only matters when something is broken,
  // and sanitizer builds on a loaded machine can be slow.
  bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = kWait) {
    auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      std::deque<LinkTask> batch;
      {
        std::lock_guard<std::mutex> lock(mu_);
        batch.swap(tasks_);
      }
      for (auto& t : batch) t();
      if (done()) return true;
      if (std::chrono::steady_clock::now() >= until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  std::vector<Captured> Events(uint16_t id) {
    std::lock_guard<std::mutex> lock(mu_);
    std::vector<Captured> out;
    for (const auto& e : events_)
      if (e.id == id) out.push_back(e);
    return out;
  }

  void ClearEvents() {
    PumpUntil([] { return true; }, std::chrono::milliseconds(0));
    std::lock_guard<std::mutex> lock(mu_);
    events_.clear();
  }

  // Sends a marker with a fresh byte from `from` ("panel": EVT_DETECT_ERROR,
  // a keyboard event; a machine's IP: EVT_RESERVED_64) and runs the callbacks
  // until it is through, then for a short while longer: whatever the
  // simulator sent before it has then been delivered, so a test can clear the
  // events and watch for what comes next.
  void Settle(const std::string& from = "panel") {
    static uint8_t next = 0;
    const uint8_t mark = ++next;
    static const char* digits = "0123456789ABCDEF";
    const std::string hex = {digits[mark >> 4], digits[mark & 15]};
    const uint16_t id = from == "panel" ? EVT_DETECT_ERROR : EVT_RESERVED_64;
    ASSERT_TRUE(sim_.Control("send " + from + " " + std::to_string(id) + " " + hex));
    ASSERT_TRUE(PumpUntil([&] {
      for (const auto& e : Events(id))
        if (e.data == std::vector<uint8_t>{mark}) return true;
      return false;
    }));
    PumpUntil([] { return false; }, std::chrono::milliseconds(200));
  }

  // Gets the simulator to know where to send: any frame from us does.
  void Hello(const char* ip) {
    uint8_t p[32];
    std::fill(p, p + 32, 0x55);
    ASSERT_EQ(LinkSendCommand(52, p, ip), 0);  // CMD_SELECTION_CHANGED: the machine answers nothing
    ASSERT_NE(sim_.WaitForLog(std::string(ip) + " CMD 52 "), "");
  }

  static constexpr std::chrono::milliseconds kWait{30000};
  uint32_t heartbeatMs_ = 60000;  // quiet unless a test wants heartbeats
  SimRunner sim_;
};

}  // namespace zeb::test
