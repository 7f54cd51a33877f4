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

// The payload bytes of a text in one of the three notations; false for any
// other data type.
bool EncodeDevicePayload(const QString& text, int dataType, std::vector<std::uint8_t>* out);

// One frame around a payload with the given sequence byte.
std::vector<std::uint8_t> BuildFrame(const std::vector<std::uint8_t>& payload, std::uint8_t sequence);

// The process-wide sequence byte: the value the next frame carries.
std::uint8_t CurrentFrameSequence();
void ResetFrameSequenceForTest();

// Where sent bytes go: LinkSendToDevice unless a test installs its own.
using DeviceSendFn = std::function<void(const std::uint8_t* data, std::uint32_t length, const char* ip)>;
void SetDeviceSendForTest(DeviceSendFn fn);

// A frame of the text to a media server; the sequence byte goes up after it
// was handed to the link. False (nothing sent) for an unknown data type.
bool SendFramedMessage(const QString& text, const char* deviceIp, int dataType);
// A custom device's command: TEXT as its UTF-8 bytes, HEX as its bytes, DEC
// nothing. No frame, no sequence byte.
bool SendRawDeviceData(const QString& text, const char* deviceIp, int dataType);

// Finds, reassembles and checks frames in the chunks a media server sends.
// Every complete frame of a chunk is handed over, a trailing partial frame is
// kept for the next chunk. A length of 0 or above kMaxLength is not a frame:
// the scan resumes one byte after its magic, as after a bad sum.
class FrameReader {
 public:
  static constexpr std::uint64_t kMaxLength = 16u * 1024u * 1024u;
  using PayloadFn = std::function<void(const std::string& payload)>;

  // Returns the number of payloads handed over.
  int Feed(const std::uint8_t* data, std::size_t count, const PayloadFn& onPayload);
  void Reset();
  bool Collecting() const { return !pending_.empty(); }

 private:
  // The bytes of a frame begun in an earlier chunk (or of its first 10 bytes).
  std::vector<std::uint8_t> pending_;
};

}  // namespace zeb
