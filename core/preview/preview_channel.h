#pragma once
// One live preview channel: a ring of H.264 packets filled by the device
// link, a decode thread, a store of two decoded pictures and a dispatch
// thread that hands each picture to the registered viewers. Both threads
// sleep while they have nothing to do; while work waits, each takes at most
// one packet (one frame) per 10 ms.
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "core/preview/preview_viewer.h"
#include "core/preview/vdec.h"

class CPreviewChannel {
 public:
  static constexpr int kPacketSlots = 100;
  static constexpr int kPacketBytes = 300000;
  static constexpr int kPacketPadding = 64;  // zero bytes after every stored packet
  static constexpr int kLumaBytes = 84480;   // 352 x 240
  static constexpr int kChromaBytes = 42240;
  static constexpr int kViewers = 240;
  // A packet yields at most this many pictures; the rest of it is dropped.
  static constexpr int kMaxPicturesPerPacket = 16;

  CPreviewChannel();
  ~CPreviewChannel();  // stops the channel
  CPreviewChannel(const CPreviewChannel&) = delete;
  CPreviewChannel& operator=(const CPreviewChannel&) = delete;

  // Height first; takes effect at the next decoder creation.
  void SetFrameSize(int height, int width);
  void SetChannelIndex(int index);
  // Writes the next decoded picture to "DecodeBmp<index>.bmp" in the program folder.
  void SetSnapshot(bool on);

  // Creates the decoder and starts the decode and dispatch threads; harmless
  // when running. Without a decoder only the dispatch thread runs.
  void Start();
  // Joins both threads, empties the ring, the frame store and the viewer
  // table and destroys the decoder; harmless when stopped.
  void Stop();
  // While paused, packets and pictures pass without being decoded or drawn.
  void Pause();
  void Resume();
  // True while the decode thread exists.
  bool IsRunning() const { return decodeThread_.joinable(); }

  // The device link's callback context: copies one packet into the ring, or
  // drops it (stopped, ring full, length outside 0..300,000).
  void PushPacket(const uint8_t* data, int length);

  // Viewer table: a viewer is drawn once per entry that holds it. Once
  // RemoveViewer or RemoveAllViewers has returned, no call into a removed
  // viewer is running or follows.
  void AddViewer(CPreviewViewer* viewer, int kind);
  void RemoveViewer(CPreviewViewer* viewer);
  void RemoveAllViewers();

  int ChannelIndex() const { return channelIndex_.load(); }
  int FrameWidth() const { return frameWidth_; }
  int FrameHeight() const { return frameHeight_; }
  bool IsPaused() const { return paused_.load(); }
  bool IsSnapshotPending() const { return snapshot_.load(); }
  // Packets in the ring not yet taken by the decode thread.
  int QueuedPackets() const;
  // Entries of the viewer table that hold a viewer.
  int ViewerCount() const;
  // Pictures the decoder delivered, and frames drawn by at least one viewer, since construction.
  int64_t PicturesDecoded() const { return picturesDecoded_.load(); }
  int64_t FramesDispatched() const { return framesDispatched_.load(); }

  // Test seam: called by every decode thread before it looks at the ring, and
  // again whenever a packet wakes it (it may block there to stall the thread).
  // Set only while no channel runs.
  static std::function<void(CPreviewChannel*)>& DecodeGate();

 private:
  struct FrameSlot {
    PreviewPictureMemory memory;  // luma, Cb and Cr areas (kLumaBytes, kChromaBytes, kChromaBytes)
    int32_t width;
    uint8_t* Luma() const { return memory.get(); }
    uint8_t* Cb() const { return memory.get() + kLumaBytes; }
    uint8_t* Cr() const { return memory.get() + kLumaBytes + kChromaBytes; }
  };
  struct ViewerEntry {
    CPreviewViewer* viewer;
    int32_t kind;
  };

  bool AllocateStorage();
  bool OpenDecoder();
  static void DecodeThreadProc(CPreviewChannel* self);
  static void DispatchThreadProc(CPreviewChannel* self);
  void DecodePacket(const uint8_t* data, int length);
  void StorePicture(const VdecPicture& picture);
  void DispatchFrame(FrameSlot& slot);
  uint8_t* PacketSlot(int i) const;

  // One calloc, made at the first Start, holds the 100 packet slots (300,000
  // + 64 bytes each): pages are only touched once a packet lands in them. The
  // frame slots' memory is made with it; a viewer that keeps pictures may
  // exchange it for memory of its own.
  uint8_t* storage_ = nullptr;

  // PushPacket against Stop's reset of the ring; also the decode thread's
  // wait for a packet (packetReady_), so a push cannot slip past a waiter.
  std::mutex ringMutex_;
  std::condition_variable packetReady_;
  bool decodeWaiting_ = false;  // under ringMutex_: the decode thread sleeps on an empty slot
  int32_t packetWrite_ = 0;
  int32_t packetRead_ = 0;
  std::atomic<uint8_t> packetFull_[kPacketSlots]{};
  int32_t packetLength_[kPacketSlots]{};
  std::atomic<bool> decodeStop_{true};

  FrameSlot frames_[2]{};
  std::atomic<uint8_t> frameFull_[2]{};
  int32_t frameWrite_ = 0;
  int32_t frameRead_ = 0;
  std::atomic<bool> dispatchStop_{true};
  std::mutex frameMutex_;  // the dispatch thread's wait for a frame
  std::condition_variable frameReady_;
  bool dispatchWaiting_ = false;  // under frameMutex_
  std::atomic<bool> paused_{false};

  int32_t frameHeight_ = PREVIEW_HEIGHT;
  int32_t frameWidth_ = PREVIEW_WIDTH;
  VdecHandle decoder_ = nullptr;
  VdecAttr attr_{};
  VdecPicture picture_{};
  std::thread decodeThread_;

  mutable std::mutex viewerMutex_;
  ViewerEntry viewers_[kViewers]{};

  std::atomic<int32_t> channelIndex_{0};
  std::atomic<bool> snapshot_{false};
  QString snapshotFolder_;  // the program folder, taken at Start for the decode thread
  std::thread dispatchThread_;

  std::atomic<int64_t> picturesDecoded_{0};
  std::atomic<int64_t> framesDispatched_{0};
};
