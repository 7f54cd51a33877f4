// CPreviewChannel: packet ring, decode thread, frame store, dispatch thread
// and viewer table of one live preview stream.
#include "core/preview/preview_channel.h"

#include <pthread.h>
#include <sched.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "core/files/path_utils.h"
#include "core/files/snapshot_bmp.h"
#include "core/log.h"

namespace {

constexpr size_t kSlotStride = CPreviewChannel::kPacketBytes + CPreviewChannel::kPacketPadding;
constexpr size_t kFrameBytes = CPreviewChannel::kLumaBytes + 2 * CPreviewChannel::kChromaBytes;
constexpr size_t kUsedBytes = CPreviewChannel::kPacketSlots * kSlotStride;
// Above the C library's largest mmap threshold (32 MiB), so every channel's
// block is fresh zero pages from the system, never a recycled heap block that
// calloc would have to clear.
constexpr size_t kStorageBytes = kUsedBytes > (32u << 20) + 4096 ? kUsedBytes : (32u << 20) + 4096;
// While work waits, each thread takes at most one packet (frame) per period.
constexpr auto kPacing = std::chrono::milliseconds(10);
using Clock = std::chrono::steady_clock;

int MacroblocksOf(int pixels) { return pixels / 16 + (pixels % 16 ? 1 : 0); }

// The channel threads are background work: a thread woken by a push or a new
// picture does not preempt its waker (eighteen pushes in a row would otherwise
// each switch the pushing thread out), it runs on a free core or once the
// waker sleeps. Best effort: a thread left at the normal policy works the same.
void RunAsBackground(std::thread& t) {
#if defined(SCHED_BATCH)
  sched_param none{};
  pthread_setschedparam(t.native_handle(), SCHED_BATCH, &none);
#else
  (void)t;
#endif
}

}  // namespace

std::function<void(CPreviewChannel*)>& CPreviewChannel::DecodeGate() {
  static std::function<void(CPreviewChannel*)> gate;
  return gate;
}

CPreviewChannel::CPreviewChannel() = default;

bool CPreviewChannel::AllocateStorage() {
  if (storage_) return true;
  // calloc, never a fill: eighteen channels reserve 540 MB that stay
  // untouched until packets arrive. Made at the first start, so a channel
  // that never runs costs nothing.
  storage_ = static_cast<uint8_t*>(std::calloc(1, kStorageBytes));
  if (!storage_) {
    qCWarning(lcDevice, "preview channel %d: no memory for its packet ring; not started", channelIndex_.load());
    return false;
  }
  for (FrameSlot& slot : frames_) {
    slot.memory.reset(new (std::nothrow) uint8_t[kFrameBytes]);
    slot.width = 0;
    if (!slot.memory) {
      qCWarning(lcDevice, "preview channel %d: no memory for its frame store; not started", channelIndex_.load());
      std::free(storage_);
      storage_ = nullptr;
      return false;
    }
  }
  return true;
}

CPreviewChannel::~CPreviewChannel() {
  Stop();
  std::free(storage_);
}

uint8_t* CPreviewChannel::PacketSlot(int i) const { return storage_ + static_cast<size_t>(i) * kSlotStride; }

void CPreviewChannel::SetFrameSize(int height, int width) {
  frameHeight_ = height;
  frameWidth_ = width;
}

void CPreviewChannel::SetChannelIndex(int index) { channelIndex_.store(index); }

void CPreviewChannel::SetSnapshot(bool on) { snapshot_.store(on); }

void CPreviewChannel::Pause() { paused_.store(true); }

void CPreviewChannel::Resume() { paused_.store(false); }

bool CPreviewChannel::OpenDecoder() {
  if (!AllocateStorage()) return false;
  attr_.widthMbs = MacroblocksOf(frameWidth_);
  attr_.heightMbs = MacroblocksOf(frameHeight_);
  attr_.bufferCount = 16;
  attr_.reserved4 = 0;
  attr_.reserved20 = 0;
  attr_.reserved24 = nullptr;
  if (!decoder_) decoder_ = VdecCreate(&attr_);
  return decoder_ != nullptr;
}

void CPreviewChannel::Start() {
  snapshotFolder_ = GetModuleFolder();
  if (!decodeThread_.joinable() && OpenDecoder()) {
    decodeStop_.store(false);
    decodeThread_ = std::thread(DecodeThreadProc, this);
    RunAsBackground(decodeThread_);
  }
  if (!dispatchThread_.joinable() && AllocateStorage()) {
    dispatchStop_.store(false);
    dispatchThread_ = std::thread(DispatchThreadProc, this);
    RunAsBackground(dispatchThread_);
  }
}

void CPreviewChannel::Stop() {
  if (!decodeStop_.load()) {
    {
      std::lock_guard<std::mutex> lock(ringMutex_);
      decodeStop_.store(true);
    }
    packetReady_.notify_all();
    if (decodeThread_.joinable()) decodeThread_.join();
    {
      // A push still running finishes before the reset; pushes after it see
      // the stop flag and drop their packet.
      std::lock_guard<std::mutex> lock(ringMutex_);
      packetWrite_ = 0;
      packetRead_ = 0;
      for (auto& full : packetFull_) full.store(0);
    }
    RemoveAllViewers();
    if (decoder_) {
      VdecDestroy(decoder_);
      decoder_ = nullptr;
    }
  }
  if (!dispatchStop_.load()) {
    {
      std::lock_guard<std::mutex> lock(frameMutex_);
      dispatchStop_.store(true);
    }
    frameReady_.notify_all();
    if (dispatchThread_.joinable()) dispatchThread_.join();
    for (int i = 0; i < 2; ++i) {
      frameFull_[i].store(0);
      frames_[i].width = 0;
    }
    frameWrite_ = 0;
    frameRead_ = 0;
  }
}

void CPreviewChannel::PushPacket(const uint8_t* data, int length) {
  std::unique_lock<std::mutex> lock(ringMutex_);
  if (decodeStop_.load(std::memory_order_acquire)) return;  // stopped: dropped without a word
  const int w = packetWrite_;
  if (packetFull_[w].load(std::memory_order_acquire)) {
    qCInfo(lcDevice, "preview channel %d: ring full, packet of %d bytes dropped", channelIndex_.load(), length);
    return;
  }
  if (length < 0 || length > kPacketBytes || (length > 0 && !data)) {
    qCInfo(lcDevice, "preview channel %d: packet of %d bytes refused", channelIndex_.load(), length);
    return;
  }
  packetLength_[w] = length;
  uint8_t* slot = PacketSlot(w);
  if (length > 0) std::memcpy(slot, data, static_cast<size_t>(length));
  std::memset(slot + length, 0, kPacketPadding);
  packetFull_[w].store(1, std::memory_order_release);
  packetWrite_ = w + 1 < kPacketSlots ? w + 1 : 0;
  // The sleeper is woken after the lock is let go, so it does not wake only
  // to block on it. It sleeps inside the wait already (the flag is set under
  // the lock before the wait lets the lock go), so the wake cannot be lost.
  const bool wake = decodeWaiting_;
  lock.unlock();
  if (wake) packetReady_.notify_one();
}

int CPreviewChannel::QueuedPackets() const {
  int n = 0;
  for (const auto& full : packetFull_) n += full.load() ? 1 : 0;
  return n;
}

int CPreviewChannel::ViewerCount() const {
  std::lock_guard<std::mutex> lock(viewerMutex_);
  int n = 0;
  for (const ViewerEntry& e : viewers_) n += e.viewer ? 1 : 0;
  return n;
}

void CPreviewChannel::DecodeThreadProc(CPreviewChannel* self) {
  const auto stopped = [self] { return self->decodeStop_.load(std::memory_order_acquire); };
  Clock::time_point nextTake{};
  for (;;) {
    if (const auto& gate = DecodeGate()) gate(self);
    const int r = self->packetRead_;
    {
      std::unique_lock<std::mutex> lock(self->ringMutex_);
      if (stopped()) return;
      if (!self->packetFull_[r].load(std::memory_order_acquire)) {
        // Nothing to decode (slot r empty: the ring is empty). The ring starts
        // again at its first slot, so a channel that keeps up uses the same
        // few slots, warm in the cache, instead of touching all 30 MB of them.
        self->packetRead_ = self->packetWrite_ = 0;
        // Asleep until a push or a stop wakes the thread.
        self->decodeWaiting_ = true;
        self->packetReady_.wait(lock, [&] { return stopped() || self->packetFull_[0].load(std::memory_order_acquire); });
        self->decodeWaiting_ = false;
        continue;
      }
      // Packets waiting: no sooner than 10 ms after the one before.
      if (Clock::now() < nextTake) self->packetReady_.wait_until(lock, nextTake, stopped);
      if (stopped()) return;
    }
    nextTake = Clock::now() + kPacing;
    if (!self->paused_.load()) self->DecodePacket(self->PacketSlot(r), self->packetLength_[r]);
    self->packetFull_[r].store(0, std::memory_order_release);
    self->packetRead_ = r + 1 < kPacketSlots ? r + 1 : 0;
  }
}

void CPreviewChannel::DecodePacket(const uint8_t* data, int length) {
  const int32_t flags = length == 0 ? VDEC_FLAG_DRAIN : 0;
  int32_t r = VdecDecodeFrame(decoder_, length ? data : nullptr, length, 0, &picture_, flags);
  for (int n = 1; r != VDEC_NO_PICTURE && r != VDEC_DRAINED; ++n) {
    if (r == VDEC_OK) StorePicture(picture_);
    if (n >= kMaxPicturesPerPacket) {
      qCInfo(lcDevice, "preview channel %d: more than %d pictures in one packet; the rest dropped",
             channelIndex_.load(), kMaxPicturesPerPacket);
      return;
    }
    if (decodeStop_.load(std::memory_order_acquire)) return;
    r = VdecDecodeFrame(decoder_, nullptr, 0, 0, &picture_, flags);
  }
}

namespace {

// Copies rows of a plane to a packed destination (pitch = row bytes).
void CopyRows(uint8_t* dst, const uint8_t* src, int64_t stride, int64_t rowBytes, int64_t rows) {
  for (int64_t y = 0; y < rows; ++y) std::memcpy(dst + y * rowBytes, src + y * stride, static_cast<size_t>(rowBytes));
}

}  // namespace

void CPreviewChannel::StorePicture(const VdecPicture& p) {
  ++picturesDecoded_;
  const int64_t lines = int64_t{p.height} - p.cropBottom;
  const int64_t chromaWidth = p.width / 2, chromaLines = (lines + 1) / 2;
  // The frame slots keep the width as the drawing pitch: each plane is stored
  // packed, whatever the decoder's strides, when it fits the slot's areas.
  if (p.width <= 0 || lines <= 0 || !p.luma || !p.cb || !p.cr || p.lumaStride < p.width ||
      p.chromaStride < chromaWidth || lines * p.width > kLumaBytes || chromaLines * chromaWidth > kChromaBytes) {
    qCInfo(lcDevice, "preview channel %d: picture %d x %lld (strides %d, %d) does not fit; dropped",
           channelIndex_.load(), p.width, static_cast<long long>(lines), p.lumaStride, p.chromaStride);
    return;
  }
  const int w = frameWrite_;
  const bool slotFree = !frameFull_[w].load(std::memory_order_acquire);
  if (snapshot_.exchange(false)) {
    // From the slot the picture is stored in, else from a packed copy of its own.
    std::vector<uint8_t> copy;
    uint8_t* y = slotFree ? frames_[w].Luma() : nullptr;
    if (!y) copy.resize(static_cast<size_t>(kLumaBytes + 2 * kChromaBytes)), y = copy.data();
    uint8_t* u = slotFree ? frames_[w].Cb() : y + kLumaBytes;
    uint8_t* v = slotFree ? frames_[w].Cr() : y + kLumaBytes + kChromaBytes;
    CopyRows(y, p.luma, p.lumaStride, p.width, lines);
    CopyRows(u, p.cb, p.chromaStride, chromaWidth, chromaLines);
    CopyRows(v, p.cr, p.chromaStride, chromaWidth, chromaLines);
    SaveI420AsBmp(y, u, v, static_cast<unsigned>(p.width), static_cast<unsigned>(lines),
                  snapshotFolder_ + QStringLiteral("DecodeBmp%1.bmp").arg(channelIndex_.load()));
  }
  if (!slotFree) return;  // both slots full: the newest picture goes
  FrameSlot& slot = frames_[w];
  slot.width = p.width;
  CopyRows(slot.Luma(), p.luma, p.lumaStride, p.width, lines);
  CopyRows(slot.Cb(), p.cb, p.chromaStride, chromaWidth, chromaLines);
  CopyRows(slot.Cr(), p.cr, p.chromaStride, chromaWidth, chromaLines);
  frameFull_[w].store(1, std::memory_order_release);
  frameWrite_ = w ? 0 : 1;
  // As in PushPacket: the flag is read under the lock, the wake given after it.
  std::unique_lock<std::mutex> lock(frameMutex_);
  const bool wake = dispatchWaiting_;
  lock.unlock();
  if (wake) frameReady_.notify_one();
}

void CPreviewChannel::DispatchThreadProc(CPreviewChannel* self) {
  const auto stopped = [self] { return self->dispatchStop_.load(std::memory_order_acquire); };
  Clock::time_point nextDraw{};
  for (;;) {
    const int r = self->frameRead_;
    {
      std::unique_lock<std::mutex> lock(self->frameMutex_);
      if (stopped()) return;
      if (!self->frameFull_[r].load(std::memory_order_acquire)) {
        self->dispatchWaiting_ = true;
        self->frameReady_.wait(lock, [&] { return stopped() || self->frameFull_[r].load(std::memory_order_acquire); });
        self->dispatchWaiting_ = false;
        continue;
      }
      if (Clock::now() < nextDraw) self->frameReady_.wait_until(lock, nextDraw, stopped);
      if (stopped()) return;
    }
    nextDraw = Clock::now() + kPacing;
    if (!self->paused_.load()) self->DispatchFrame(self->frames_[r]);
    self->frameFull_[r].store(0, std::memory_order_release);
    self->frameRead_ = r ? 0 : 1;
  }
}

void CPreviewChannel::DispatchFrame(FrameSlot& slot) {
  const auto drawing = [](const ViewerEntry& e) {
    return e.viewer && (e.kind == VIEWER_CELL || e.kind == VIEWER_STATIC);
  };
  std::lock_guard<std::mutex> lock(viewerMutex_);
  // The last viewer may take the slot's memory (the others have drawn from it
  // by then); the slot goes on with the memory it gets back.
  int last = -1;
  for (int i = 0; i < kViewers; ++i)
    if (drawing(viewers_[i])) last = i;
  if (last < 0) return;
  for (int i = 0; i < last; ++i)
    if (drawing(viewers_[i])) viewers_[i].viewer->ShowFrame(slot.Luma(), slot.Cb(), slot.Cr(), slot.width);
  CPreviewViewer* viewer = viewers_[last].viewer;
  if (!viewer->TakeFrame(slot.memory, kFrameBytes, slot.Luma(), slot.Cb(), slot.Cr(), slot.width))
    viewer->ShowFrame(slot.Luma(), slot.Cb(), slot.Cr(), slot.width);
  else if (!slot.memory)
    slot.memory.reset(new uint8_t[kFrameBytes]);  // a viewer that gave nothing back
  ++framesDispatched_;
}

void CPreviewChannel::AddViewer(CPreviewViewer* viewer, int kind) {
  if (!viewer) return;
  std::lock_guard<std::mutex> lock(viewerMutex_);
  for (ViewerEntry& e : viewers_) {
    if (e.viewer == viewer) return;
    if (!e.viewer) {
      e.viewer = viewer;
      e.kind = kind;
      return;
    }
  }
  qCInfo(lcDevice, "preview channel %d: viewer table full; viewer not registered", channelIndex_.load());
}

void CPreviewChannel::RemoveViewer(CPreviewViewer* viewer) {
  std::lock_guard<std::mutex> lock(viewerMutex_);
  for (ViewerEntry& e : viewers_)
    if (e.viewer == viewer) e.viewer = nullptr;
}

void CPreviewChannel::RemoveAllViewers() {
  std::lock_guard<std::mutex> lock(viewerMutex_);
  for (ViewerEntry& e : viewers_) e.viewer = nullptr;
}
