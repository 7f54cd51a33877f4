// The preview channel: its ring, frame store, pause, viewer table, start and
// stop, the snapshot flag, and two races (viewer removal, push against stop).
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string_view>
#include <thread>

#include "core/preview/preview_channel.h"
#include "tests/core/preview/preview_streams.h"

using namespace zeb::test;
using namespace std::chrono_literals;

namespace {

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

size_t LumaHash(const uint8_t* luma) {
  return std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(luma), 352 * 240));
}

class Viewer final : public CPreviewViewer {
 public:
  explicit Viewer(bool slow = false) : slow_(slow) {}
  void ShowFrame(const uint8_t* luma, const uint8_t*, const uint8_t*, int width) override {
    ++calls;
    if (removed.load()) ++callsAfterRemoval;
    if (width != 352) ++wrongWidth;
    {
      std::lock_guard<std::mutex> l(m_);
      hashes_.push_back(LumaHash(luma));
    }
    if (block.load()) {
      entered = true;
      while (block.load()) std::this_thread::sleep_for(1ms);
    }
    if (slow_) std::this_thread::sleep_for(1ms);
  }
  std::vector<size_t> Hashes() {
    std::lock_guard<std::mutex> l(m_);
    return hashes_;
  }
  std::atomic<int> calls{0}, callsAfterRemoval{0}, wrongWidth{0};
  std::atomic<bool> removed{false}, block{false}, entered{false};

 private:
  bool slow_;
  std::mutex m_;
  std::vector<size_t> hashes_;
};

// The hashes of the pictures a plain decoder makes of the units, in order.
std::vector<size_t> ReferenceHashes(const Units& units) {
  Decoder d;
  std::vector<size_t> out;
  for (const auto& u : units)
    for (const Picture& p : d.Feed(u.data(), static_cast<int32_t>(u.size()))) out.push_back(LumaHash(p.data()));
  for (const Picture& p : d.Drain()) out.push_back(LumaHash(p.data()));
  return out;
}

// The positions of the seen pictures in the reference; -1 for a picture not in it.
std::vector<int> Positions(const std::vector<size_t>& seen, const std::vector<size_t>& reference) {
  std::vector<int> out;
  for (size_t h : seen) {
    int at = -1;
    for (size_t i = 0; i < reference.size(); ++i)
      if (reference[i] == h) at = static_cast<int>(i);
    out.push_back(at);
  }
  return out;
}

void Push(CPreviewChannel& c, const std::vector<uint8_t>& unit) {
  c.PushPacket(unit.data(), static_cast<int>(unit.size()));
}

class PreviewChannel : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    setenv("ZEB_PROGRAM_DIR", dir_.path().toLocal8Bit().constData(), 1);
    channel = std::make_unique<CPreviewChannel>();
  }
  void TearDown() override {
    OpenGate();
    channel.reset();
    CPreviewChannel::DecodeGate() = nullptr;
    unsetenv("ZEB_PROGRAM_DIR");
  }
  // Stalls every decode thread before it looks at its ring (open it before a Stop).
  void CloseGate() {
    gateOpen_ = false;
    CPreviewChannel::DecodeGate() = [this](CPreviewChannel*) {
      while (!gateOpen_.load()) std::this_thread::sleep_for(1ms);
    };
  }
  void OpenGate() { gateOpen_ = true; }
  // Pushes units at about the rate the decode thread takes them.
  void PushPaced(const Units& units, size_t from = 0, size_t to = SIZE_MAX) {
    for (size_t i = from; i < units.size() && i < to; ++i) {
      ASSERT_TRUE(WaitFor([&] { return channel->QueuedPackets() < 50; }));
      Push(*channel, units[i]);
      std::this_thread::sleep_for(2ms);
    }
  }
  QString Folder() const { return dir_.path() + u'/'; }

  // Stops the channel when the test leaves, before the viewers declared
  // ahead of it go away.
  struct StopGuard {
    PreviewChannel* t;
    ~StopGuard() {
      t->OpenGate();
      t->channel->Stop();
      t->channel->RemoveAllViewers();
    }
  };
  StopGuard StopOnExit() { return StopGuard{this}; }

  std::unique_ptr<CPreviewChannel> channel;

 private:
  QTemporaryDir dir_;
  std::atomic<bool> gateOpen_{true};
};

}  // namespace

TEST_F(PreviewChannel, StartsStoppedAndDropsPacketsUntilItHasADecoder) {
  const uint8_t bytes[16] = {};
  EXPECT_FALSE(channel->IsRunning());
  EXPECT_EQ(352, channel->FrameWidth());
  EXPECT_EQ(240, channel->FrameHeight());
  channel->PushPacket(bytes, 16);
  EXPECT_EQ(0, channel->QueuedPackets());

  channel->SetFrameSize(0, 0);  // no decoder can be made: only the dispatch thread runs
  channel->Start();
  EXPECT_FALSE(channel->IsRunning());
  channel->PushPacket(bytes, 16);
  EXPECT_EQ(0, channel->QueuedPackets());

  channel->SetFrameSize(240, 352);  // a later start tries the decoder again
  CloseGate();
  channel->Start();
  EXPECT_TRUE(channel->IsRunning());
  channel->PushPacket(bytes, 16);
  EXPECT_EQ(1, channel->QueuedPackets());
}

TEST_F(PreviewChannel, RingTakesPacketsUpToThreeHundredThousandBytesAndAHundredAtOnce) {
  CloseGate();
  channel->Start();
  std::vector<uint8_t> big(300001, 0);
  const struct {
    int length;
    int queued;
  } cases[] = {{300000, 1}, {300001, 1}, {-1, 1}, {0, 2}};
  for (const auto& c : cases) {
    channel->PushPacket(big.data(), c.length);
    EXPECT_EQ(c.queued, channel->QueuedPackets()) << c.length;
  }
  OpenGate();
  channel->Stop();
  EXPECT_EQ(0, channel->QueuedPackets());

  // With the decode thread stalled the 101st packet is dropped; the first 100
  // are decoded later, in order.
  const Units& units = TestStream(4, 101);
  ASSERT_EQ(101u, units.size());
  const std::vector<size_t> reference = ReferenceHashes(Units(units.begin(), units.begin() + 100));
  ASSERT_EQ(100u, reference.size());
  Viewer viewer;
  auto guard = StopOnExit();
  CloseGate();
  channel->Start();
  channel->AddViewer(&viewer, VIEWER_CELL);
  for (const auto& u : units) Push(*channel, u);
  EXPECT_EQ(100, channel->QueuedPackets());
  OpenGate();
  ASSERT_TRUE(WaitFor([&] { return channel->PicturesDecoded() == 99; }));
  const uint8_t none = 0;
  channel->PushPacket(&none, 0);  // a zero-length packet drains the decoder
  ASSERT_TRUE(WaitFor([&] { return channel->PicturesDecoded() == 100; }));
  ASSERT_TRUE(WaitFor([&] { return channel->FramesDispatched() == viewer.calls.load() && viewer.calls > 0; }));
  const std::vector<int> at = Positions(viewer.Hashes(), reference);
  for (size_t i = 0; i < at.size(); ++i) {
    EXPECT_GE(at[i], 0) << i;
    if (i) {
      EXPECT_GT(at[i], at[i - 1]) << i;
    }
  }
  EXPECT_EQ(0, viewer.wrongWidth.load());
}

TEST_F(PreviewChannel, WaitingPacketsAreTakenOnePerTenMilliseconds) {
  const Units& units = TestStream(4, 25);
  auto guard = StopOnExit();
  CloseGate();
  channel->Start();
  for (size_t i = 0; i < 21; ++i) Push(*channel, units[i]);
  const auto opened = std::chrono::steady_clock::now();
  OpenGate();
  // The 20th picture comes with the 21st packet: twenty paced intervals at least.
  ASSERT_TRUE(WaitFor([&] { return channel->PicturesDecoded() >= 20; }));
  EXPECT_GE(std::chrono::steady_clock::now() - opened, 195ms);
  // The 21st packet's slot is freed once its decoding returns.
  EXPECT_TRUE(WaitFor([&] { return channel->QueuedPackets() == 0; }));
}

// Each packet comes to a channel whose threads went to sleep on empty rings
// (or are just going to sleep): every one is decoded and drawn, in order. A
// wake lost between the push and the sleep leaves a packet undrawn.
TEST_F(PreviewChannel, APacketReachingAnIdleChannelIsDrawn) {
  const Units& units = TestStream(7, 60);
  const std::vector<size_t> reference = ReferenceHashes(units);
  Viewer viewer;
  auto guard = StopOnExit();
  channel->AddViewer(&viewer, VIEWER_STATIC);
  channel->Start();
  std::mt19937 random(7);
  for (size_t i = 0; i < units.size(); ++i) {
    Push(*channel, units[i]);
    // A unit's end shows with the next unit's start: packet i completes picture i - 1.
    ASSERT_TRUE(WaitFor([&] { return viewer.calls.load() == static_cast<int>(i); }, 5s)) << "packet " << i;
    // From at once (the threads still finishing the last turn) to well asleep.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
  }
  const std::vector<int> at = Positions(viewer.Hashes(), reference);
  ASSERT_EQ(units.size() - 1, at.size());
  for (size_t i = 0; i < at.size(); ++i) EXPECT_EQ(static_cast<int>(i), at[i]);
}

TEST_F(PreviewChannel, ASlowViewerMakesTheDecoderDropPicturesNotQueueThem) {
  const Units& units = TestStream(6, 40);
  const std::vector<size_t> reference = ReferenceHashes(units);
  Viewer viewer;
  auto guard = StopOnExit();
  viewer.block = true;  // the first frame holds the dispatch thread
  channel->AddViewer(&viewer, VIEWER_STATIC);
  channel->Start();
  PushPaced(units, 0, 20);
  ASSERT_TRUE(WaitFor([&] { return viewer.entered.load() && channel->PicturesDecoded() >= 10; }));
  viewer.block = false;
  PushPaced(units, 20);
  channel->PushPacket(nullptr, 0);
  ASSERT_TRUE(WaitFor([&] { return channel->PicturesDecoded() == 40; }));
  ASSERT_TRUE(WaitFor([&] { return channel->QueuedPackets() == 0; }));
  // The dispatch thread draws what was stored after the decoding ends.
  ASSERT_TRUE(WaitFor([&] { return Positions(viewer.Hashes(), reference).size() >= 3; }));
  std::this_thread::sleep_for(50ms);
  const std::vector<int> at = Positions(viewer.Hashes(), reference);
  ASSERT_GE(at.size(), 3u);
  // The picture being drawn, the one stored behind it, then a gap: the pictures
  // decoded while both slots were full are gone.
  EXPECT_EQ(0, at[0]);
  EXPECT_EQ(1, at[1]);
  EXPECT_GT(at[2], 2);
  for (size_t i = 1; i < at.size(); ++i) EXPECT_GT(at[i], at[i - 1]);
}

TEST_F(PreviewChannel, PausedChannelConsumesWithoutDecodingAndKeepsTheSnapshotFlag) {
  const Units& units = TestStream(2, 25);
  Viewer viewer;
  auto guard = StopOnExit();
  channel->SetChannelIndex(8);
  channel->Start();
  channel->AddViewer(&viewer, VIEWER_CELL);
  channel->Pause();
  channel->SetSnapshot(true);
  PushPaced(units);
  channel->PushPacket(nullptr, 0);
  ASSERT_TRUE(WaitFor([&] { return channel->QueuedPackets() == 0; }));
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(0, channel->PicturesDecoded());
  EXPECT_EQ(0, viewer.calls.load());
  EXPECT_TRUE(channel->IsSnapshotPending());
  EXPECT_FALSE(QFileInfo::exists(Folder() + "DecodeBmp8.bmp"));

  channel->Resume();
  PushPaced(units);
  ASSERT_TRUE(WaitFor([&] { return viewer.calls > 0; }));
  EXPECT_FALSE(channel->IsSnapshotPending());
  const QStringList files = QDir(Folder()).entryList(QDir::Files);
  EXPECT_EQ(QStringList{"DecodeBmp8.bmp"}, files) << "exactly one snapshot, no temporary file left";
  EXPECT_EQ(54 + 352 * 240 * 3, QFileInfo(Folder() + "DecodeBmp8.bmp").size());
}

TEST_F(PreviewChannel, ViewerTableRegistersOncePerFreeEntryAndSkipsOtherKinds) {
  Viewer once, other, gone, twice, late;
  std::vector<std::unique_ptr<Viewer>> fillers;
  auto guard = StopOnExit();
  channel->AddViewer(&once, VIEWER_CELL);
  channel->AddViewer(&once, VIEWER_STATIC);  // already in the first entry: nothing changes
  channel->AddViewer(&other, 5);             // a kind that is never drawn
  channel->AddViewer(&gone, VIEWER_CELL);
  channel->AddViewer(&twice, VIEWER_CELL);
  channel->RemoveViewer(&gone);
  channel->AddViewer(&twice, VIEWER_STATIC);  // lands in the freed entry: drawn twice per frame
  while (channel->ViewerCount() < CPreviewChannel::kViewers) {
    fillers.push_back(std::make_unique<Viewer>());
    channel->AddViewer(fillers.back().get(), VIEWER_CELL);
  }
  channel->AddViewer(&late, VIEWER_CELL);  // the table is full
  EXPECT_EQ(240, channel->ViewerCount());

  channel->Start();
  const Units& units = TestStream(1, 25);
  PushPaced(units, 0, 10);
  ASSERT_TRUE(WaitFor([&] { return channel->FramesDispatched() >= 3; }));
  channel->RemoveAllViewers();
  EXPECT_EQ(0, channel->ViewerCount());
  const int frames = static_cast<int>(channel->FramesDispatched());
  EXPECT_EQ(frames, once.calls.load());
  EXPECT_EQ(2 * frames, twice.calls.load());
  EXPECT_EQ(0, other.calls.load());
  EXPECT_EQ(0, gone.calls.load());
  EXPECT_EQ(0, late.calls.load());
  for (const auto& f : fillers) EXPECT_EQ(frames, f->calls.load());
}

TEST_F(PreviewChannel, StopEmptiesTheChannelAndStartMakesANewDecoder) {
  const Units& units = TestStream(7, 25);
  Viewer viewer;
  auto guard = StopOnExit();
  channel->AddViewer(&viewer, VIEWER_CELL);
  channel->Start();
  PushPaced(units, 0, 12);
  ASSERT_TRUE(WaitFor([&] { return viewer.calls > 0; }));
  channel->Stop();
  EXPECT_FALSE(channel->IsRunning());
  EXPECT_EQ(0, channel->QueuedPackets());
  EXPECT_EQ(0, channel->ViewerCount());
  Push(*channel, units[0]);
  EXPECT_EQ(0, channel->QueuedPackets()) << "a stopped channel drops packets";

  channel->Start();
  EXPECT_TRUE(channel->IsRunning());
  const int before = viewer.calls.load();
  const int64_t decodedBefore = channel->PicturesDecoded();
  PushPaced(units);
  channel->PushPacket(nullptr, 0);
  ASSERT_TRUE(WaitFor([&] { return channel->PicturesDecoded() == decodedBefore + 25; }))
      << "the new decoder starts clean at the stream's first IDR";
  EXPECT_EQ(before, viewer.calls.load()) << "viewers must register again after a stop";
}

TEST_F(PreviewChannel, NoShowFrameAfterRemoveViewerReturns) {
  const Units& units = TestStream(9, 25);
  channel->Start();
  std::atomic<bool> done{false};
  std::thread feeder([&] {
    for (size_t i = 0; !done.load(); i = (i + 1) % units.size()) {
      while (channel->QueuedPackets() > 5 && !done.load()) std::this_thread::sleep_for(1ms);
      Push(*channel, units[i]);
    }
  });
  std::mt19937 random(11);
  int drawn = 0, late = 0;
  const auto end = std::chrono::steady_clock::now() + 1500ms;
  while (std::chrono::steady_clock::now() < end) {
    auto viewer = std::make_unique<Viewer>(true);
    channel->AddViewer(viewer.get(), random() % 2 ? VIEWER_CELL : VIEWER_STATIC);
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 30));
    channel->RemoveViewer(viewer.get());
    viewer->removed = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 3));
    drawn += viewer->calls.load();
    late += viewer->callsAfterRemoval.load();
    // The viewer is freed here: a call into it after removal is a use after free.
  }
  done = true;
  feeder.join();
  EXPECT_GT(drawn, 0);
  EXPECT_EQ(0, late);
}

TEST_F(PreviewChannel, PushPacketRacingStopNeverLeavesAPacketBehind) {
  std::vector<uint8_t> packet(20000, 0);
  std::atomic<bool> done{false};
  std::thread pusher([&] {
    while (!done.load()) channel->PushPacket(packet.data(), static_cast<int>(packet.size()));
  });
  std::mt19937 random(5);
  int leftBehind = 0, rounds = 0;
  const auto end = std::chrono::steady_clock::now() + 1000ms;
  while (std::chrono::steady_clock::now() < end) {
    channel->Start();
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
    channel->Stop();
    leftBehind += channel->QueuedPackets() != 0;
    ++rounds;
  }
  done = true;
  pusher.join();
  EXPECT_GT(rounds, 0);
  EXPECT_EQ(0, leftBehind);

  // The ring still works afterwards.
  Viewer viewer;
  auto guard = StopOnExit();
  channel->Start();
  channel->AddViewer(&viewer, VIEWER_CELL);
  PushPaced(TestStream(3, 25));
  EXPECT_TRUE(WaitFor([&] { return viewer.calls > 0; }));
}

TEST_F(PreviewChannel, OnePacketYieldsAtMostSixteenPicturesAndTheRestComesWithTheNext) {
  const std::vector<uint8_t> all = Joined(TestStream(8, 25));
  auto guard = StopOnExit();
  channel->Start();
  Push(*channel, all);
  ASSERT_TRUE(WaitFor([&] { return channel->QueuedPackets() == 0; }));
  // Taking the packet is not decoding it: wait for the sixteen, then give a
  // seventeenth the time to show up.
  ASSERT_TRUE(WaitFor([&] { return channel->PicturesDecoded() >= 16; }));
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(16, channel->PicturesDecoded());
  channel->PushPacket(nullptr, 0);  // the drain takes the bytes left over
  ASSERT_TRUE(WaitFor([&] { return channel->PicturesDecoded() == 25; }));
}
