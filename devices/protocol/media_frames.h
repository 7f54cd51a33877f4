#pragma once
// The framed protocol of media servers, and the raw bytes of custom devices.
//
//   0  "ZEB"   3  0x01   4  sequence   5  0x00   6  L (LE32) = payload + 1
//   10 header sum (bytes 3..9)   11 payload   10+L payload sum
//
// One sequence byte for the whole process counts every frame sent.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

namespace zeb {

enum DeviceDataType : int { DATA_TEXT = 0, DATA_HEX = 1, DATA_DEC = 2 };

std::uint8_t Checksum8(const std::uint8_t* data, std::size_t count);
bool VerifyChecksum8(const std::uint8_t* data, std::size_t count, std::uint8_t expected);

// The pieces of a HEX or DEC text as they are sent. A space ends a piece, so
// two spaces in a row (or a leading one) give an empty piece, read as 0. CR,
// LF and tab separate pieces too but never make an empty one.
std::vector<QString> SplitPieces(const QString& text);

// The payload bytes of a text in one of the three notations; false for any
// other data type.
bool EncodeDevicePayload(const QString& text, int dataType, std::vector<std::uint8_t>* out);

// One frame around a payload with the given sequence byte.
std::vector<std::uint8_t> BuildFrame(const std::vector<std::uint8_t>& payload, std::uint8_t sequence);

// The process-wide sequence byte: the value the next frame carries.
std::uint8_t CurrentFrameSequence();
void ResetFrameSequenceForTest();

// A frame of the text to a media server, through the active link port; the
// sequence byte goes up after it was handed to the link. False (nothing sent)
// for an unknown data type.
bool SendFramedMessage(const QString& text, const char* deviceIp, int dataType);
// A custom device's command: TEXT as its UTF-8 bytes, HEX as its bytes, DEC
// nothing. No frame, no sequence byte.
bool SendRawDeviceData(const QString& text, const char* deviceIp, int dataType);

// Finds, reassembles and checks frames in the chunks a media server sends.
// Every complete frame of a chunk is handed over, a trailing partial frame is
// kept for the next chunk. A frame whose header adds up but whose length is 0
// or above the reader's bound, or whose payload sum is wrong, is a bad frame:
// the scan resumes one byte after its magic. The work is linear in the bytes
// received (payload sums come from running sums, so no byte is summed twice
// however often the scan goes back), and the bytes kept are at most one frame
// of the largest length plus one chunk. After maxBadFrames bad frames in a row
// the reader refuses the stream: it drops what it holds and reads nothing more
// until Reset (the connection is to be closed).
class FrameReader {
 public:
  // Replies are kilobytes; a GetAllInfo reply with thumbnails a few MB.
  static constexpr std::uint64_t kMaxLength = 8u * 1024u * 1024u;
  static constexpr unsigned kMaxBadFrames = 16;
  using PayloadFn = std::function<void(const std::string& payload)>;

  explicit FrameReader(std::uint64_t maxLength = kMaxLength, unsigned maxBadFrames = kMaxBadFrames)
      : maxLength_(maxLength), maxBadFrames_(maxBadFrames) {}

  // Returns the number of payloads handed over.
  int Feed(const std::uint8_t* data, std::size_t count, const PayloadFn& onPayload);
  void Reset();
  bool Collecting() const { return start_ < bytes_.size(); }
  // Too many bad frames in a row: nothing more is read until Reset.
  bool Refused() const { return refused_; }
  // Bad frames since the last good one.
  unsigned BadFramesInARow() const { return badInARow_; }
  // Bytes examined since the reader was made: each byte skipped or copied
  // counts one, each header checked eleven, each payload sum one.
  std::uint64_t Work() const { return work_; }
  // Bytes held now: the frame being collected, and read bytes before it until
  // they are dropped (at the latest when they are half of what is held).
  std::size_t HeldBytes() const { return bytes_.size(); }

 private:
  void Append(const std::uint8_t* data, std::size_t count);
  void Compact();
  bool BadFrame();

  std::uint64_t maxLength_;
  unsigned maxBadFrames_;
  // The bytes not yet consumed start at start_; sums_[i] is the 8-bit sum of
  // bytes_[0..i), so a range's sum is the difference of two entries.
  std::vector<std::uint8_t> bytes_;
  std::vector<std::uint8_t> sums_{0};
  std::size_t start_ = 0;
  unsigned badInARow_ = 0;
  bool refused_ = false;
  std::uint64_t work_ = 0;
};

}  // namespace zeb
