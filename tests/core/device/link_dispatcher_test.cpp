// The queue from the link to the UI thread: status reports of one machine
// coalesce in place, the bound drops the oldest droppable event, and what
// must run (keyboard input, the value-request poll) is never dropped.
#include <QCoreApplication>
#include <QObject>
#include <QTimer>
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/device/link_dispatcher.h"
#include "core/seams.h"
#include "link/link.h"

namespace zeb {
namespace {

class UiQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "ui_queue";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    Seams seams = DefaultSeams();
    seams.uiQueueBound = 4;
    ScopedSeams installed(seams);
    InstallUiLinkDispatcher(&receiver_);
  }
  void TearDown() override { InstallDirectLinkDispatcher(); }

  void Push(std::uint16_t id, const char* ip, std::string label, bool repeat = false, std::uint32_t bytes = 0) {
    LinkTaskInfo info;
    info.id = id;
    info.repeat = repeat;
    info.bytes = bytes;
    in_addr a{};
    inet_pton(AF_INET, ip, &a);
    info.source = ntohl(a.s_addr);
    QueueLinkTask(info, [this, label] { ran_.push_back(label); });
  }
  std::vector<std::string> Run() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    return ran_;
  }

  QObject receiver_;
  std::vector<std::string> ran_;
};

TEST_F(UiQueue, StatusReportsCoalesceAndTheBoundDropsTheOldestDroppable) {
  Push(EVT_HEARTBEAT, "127.0.0.2", "heartbeat A1");
  Push(EVT_HEARTBEAT, "127.0.0.3", "heartbeat B1");
  Push(EVT_HEARTBEAT, "127.0.0.2", "heartbeat A2");  // replaces A1 in its place
  Push(EVT_PANEL_KEYS, "127.0.0.1", "keys");
  Push(EVT_INPUT, "127.0.0.2", "input");
  Push(EVT_GET_PANEL_LOCK, "", "poll");  // over the bound: A2 goes
  EXPECT_EQ(Run(), (std::vector<std::string>{"heartbeat B1", "keys", "input", "poll"}));
  const UiLinkQueueStats s = GetUiLinkQueueStats();
  EXPECT_EQ(s.queued, 6u);
  EXPECT_EQ(s.coalesced, 1u);
  EXPECT_EQ(s.dropped, 1u);
  EXPECT_EQ(s.depth, 0u);
}

// A heartbeat that repeats the previous one does not wake the UI thread: it
// runs, in order, with the next event that does, when the thread is about to
// wait, or once a later event finds it waiting half a second.
TEST_F(UiQueue, ARepeatedHeartbeatWaitsForTheNextWakeUp) {
  Push(EVT_HEARTBEAT, "127.0.0.2", "same A", true);
  EXPECT_TRUE(Run().empty()) << "a repeat woke the thread";
  Push(EVT_INPUT, "127.0.0.2", "input");
  EXPECT_EQ(Run(), (std::vector<std::string>{"same A", "input"}));

  ran_.clear();
  Push(EVT_HEARTBEAT, "127.0.0.2", "same A", true);
  QTimer::singleShot(5, [] {});
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);  // about to wait: what waits runs
  EXPECT_EQ(Run(), std::vector<std::string>{"same A"});

  ran_.clear();
  Push(EVT_HEARTBEAT, "127.0.0.2", "same A", true);
  Push(EVT_HEARTBEAT, "127.0.0.3", "same B", true);
  EXPECT_TRUE(Run().empty());
  std::this_thread::sleep_for(std::chrono::milliseconds(550));
  Push(EVT_HEARTBEAT, "127.0.0.2", "same A again", true);  // replaces A in its place, A waited long enough
  EXPECT_EQ(Run(), (std::vector<std::string>{"same A again", "same B"}));
}

TEST_F(UiQueue, WhatMustRunIsKeptBeyondTheBound) {
  for (int i = 0; i < 4; ++i) Push(EVT_PANEL_KEYS, "127.0.0.1", "keys " + std::to_string(i));
  Push(EVT_INPUT, "127.0.0.2", "input");  // nothing droppable queued: the newcomer goes
  Push(EVT_TBAR, "127.0.0.1", "tbar");    // kept beyond the bound
  Push(EVT_HEARTBEAT, "127.0.0.2", "heartbeat");
  EXPECT_EQ(Run(), (std::vector<std::string>{"keys 0", "keys 1", "keys 2", "keys 3", "tbar"}));
  EXPECT_EQ(GetUiLinkQueueStats().dropped, 2u);
}

TEST_F(UiQueue, AReportAfterItsPredecessorRanIsQueuedAgain) {
  Push(EVT_STATUS, "127.0.0.2", "status 1");
  EXPECT_EQ(Run(), (std::vector<std::string>{"status 1"}));
  Push(EVT_STATUS, "127.0.0.2", "status 2");
  Push(EVT_STATUS, "127.0.0.3", "other machine");
  EXPECT_EQ(Run(), (std::vector<std::string>{"status 1", "status 2", "other machine"}));
  EXPECT_EQ(GetUiLinkQueueStats().coalesced, 0u);
}

// A device that sends faster than the UI thread reads: what it has queued stops
// at its byte bound, whatever it sends (twice or eight times the bound); the
// rest is dropped and counted, and another device's data and the keys still
// pass, the keys first. Once read, the room is free again.
TEST_F(UiQueue, ADevicesDataStopsAtItsByteBound) {
  constexpr std::uint32_t kChunk = 65536;
  const std::size_t fits = kDeviceDataQueueBytes / (kChunk + 256);
  std::uint64_t dropped = 0;
  for (std::size_t times : {2, 8}) {
    ran_.clear();
    const std::size_t chunks = times * kDeviceDataQueueBytes / kChunk;
    for (std::size_t i = 0; i < chunks; ++i) Push(EVT_DEVICE_DATA, "10.0.0.3", "a" + std::to_string(i), false, kChunk);
    Push(EVT_DEVICE_DATA, "10.0.0.4", "other device", false, kChunk);
    Push(EVT_PANEL_KEYS, "127.0.0.1", "keys");
    UiLinkQueueStats s = GetUiLinkQueueStats();
    EXPECT_LE(s.maxDeviceBytes, kDeviceDataQueueBytes);
    EXPECT_EQ(s.deviceBytes, (fits + 1) * (kChunk + 256)) << times << " times the bound sent";
    dropped += chunks - fits;
    EXPECT_EQ(s.deviceDropped, dropped);
    std::vector<std::string> expected{"keys"};
    for (std::size_t i = 0; i < fits; ++i) expected.push_back("a" + std::to_string(i));
    expected.push_back("other device");
    for (int i = 0; i < 400 && ran_.size() < expected.size(); ++i) Run();  // a chunk of 64 KiB a wake-up
    EXPECT_EQ(ran_, expected);
    EXPECT_EQ(GetUiLinkQueueStats().deviceBytes, 0u);
  }
}

// Twenty-four devices, each inside its own bound: what they have queued
// together stops at the bound of all devices, the keys and the machine's status
// report pushed after all of it run first, and the report is not pushed out by
// the devices' chunks (a refused report would keep the panel from being ready).
TEST_F(UiQueue, AllDevicesTogetherStopAtTheirCommonBound) {
  constexpr std::uint32_t kChunk = 65536;
  const std::size_t perDevice = kDeviceDataQueueBytes / (kChunk + 256);
  const std::size_t fits = kAllDevicesDataQueueBytes / (kChunk + 256);
  for (int d = 0; d < 24; ++d)
    for (std::size_t i = 0; i < perDevice; ++i)
      Push(EVT_DEVICE_DATA, ("10.0.1." + std::to_string(d + 1)).c_str(), "chunk", false, kChunk);
  Push(EVT_PANEL_KEYS, "127.0.0.1", "keys");
  Push(EVT_STATUS, "127.0.0.2", "status");
  const UiLinkQueueStats s = GetUiLinkQueueStats();
  EXPECT_EQ(s.dropped, 0u);
  EXPECT_EQ(s.deviceBytes, fits * (kChunk + 256));
  EXPECT_EQ(s.deviceEvents, fits);
  EXPECT_EQ(s.deviceDropped, 24 * perDevice - fits);
  for (int i = 0; i < 4000 && ran_.size() < fits + 2; ++i) QCoreApplication::processEvents();
  ASSERT_EQ(ran_.size(), fits + 2);
  EXPECT_EQ(ran_[0], "keys");
  EXPECT_EQ(ran_[1], "status");
}

// The devices' data is read a slice a wake-up: a key that arrives while a
// slice runs waits for that slice alone, however much device data is queued.
TEST_F(UiQueue, AKeyWaitsForOneSliceOfDeviceDataAtMost) {
  constexpr int kChunks = 1000;
  constexpr std::uint32_t kChunk = 433;
  int deviceRan = 0, atKeyPush = -1, atKeyRun = -1;
  LinkTaskInfo device;
  device.id = EVT_DEVICE_DATA;
  device.source = 0x0A000003;
  device.bytes = kChunk;
  for (int i = 0; i < kChunks; ++i)
    QueueLinkTask(device, [&, i] {
      ++deviceRan;
      if (i != kChunks / 2) return;
      atKeyPush = deviceRan;
      LinkTaskInfo keys;
      keys.id = EVT_USB_KEYS;
      QueueLinkTask(keys, [&] { atKeyRun = deviceRan; });
    });
  for (int i = 0; i < 1000 && deviceRan < kChunks; ++i) QCoreApplication::processEvents();
  ASSERT_EQ(deviceRan, kChunks);
  ASSERT_GE(atKeyRun, 0) << "the key never ran";
  EXPECT_LT(atKeyRun - atKeyPush, kDeviceSliceEvents) << "the key waited beyond the slice it arrived in";
  const UiLinkQueueStats s = GetUiLinkQueueStats();
  EXPECT_EQ(s.maxDeviceSliceEvents, std::size_t(kDeviceSliceEvents));
  EXPECT_GE(s.deviceSlices, std::uint64_t(kChunks / kDeviceSliceEvents));
}

}  // namespace
}  // namespace zeb
