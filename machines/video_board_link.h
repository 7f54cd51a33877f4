#pragma once
// The direct TCP link to a machine's IP video board (port 8877): 15-byte
// frames, the upload of an update file and the version query. Each run is one
// connection on a worker thread of its own; the worker gets copies of what it
// needs (the board's address, the file's bytes) and hands its result back to
// the UI thread by a queued call to a receiver that may be gone by then.
#include <QByteArray>
#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace zeb::vboard {

inline constexpr std::uint16_t kPort = 8877;
inline constexpr int kReceiveTimeoutMs = 1000;
inline constexpr int kChunk = 2048;

enum Op : std::uint8_t {
  kStart = 0x6D, kEnd = 0x6F, kResult = 0x60, kAck = 0x62, kAbort = 0x61, kVersionQuery = 0x70, kVersion = 0x6E
};

using Frame = std::array<std::uint8_t, 15>;
// FF 01 00 00 00 00, operation, value (32-bit little-endian), 4 reserved zero bytes.
Frame MakeFrame(std::uint8_t op, std::uint32_t value);
// FF 01 00 00 and the expected operation.
bool IsReply(const Frame& f, std::uint8_t expectedOp);

// Result text ids of an upload.
enum UploadText : int {
  kSendFileFailed = 134, kFilesizeFailed = 135, kUpdateSuccess = 136, kNoResult = 137, kStartFailed = 138,
  kCannotConnect = 139
};

struct UploadReport {
  int textId = kCannotConnect;
  std::vector<std::size_t> sends;  // the byte count of every send, in order
};

// The whole upload on the calling thread (a worker's).
UploadReport RunUpload(const QString& videoIp, const QByteArray& file, std::uint16_t port = kPort);
// The version query: "1A.5", "Get Version Failed", or nothing when no query went out.
std::optional<QString> RunVersionQuery(const QString& videoIp, std::uint16_t port = kPort);

// On a new thread; done runs on receiver's thread unless receiver is gone.
void StartUpload(QObject* receiver, const QString& videoIp, const QByteArray& file,
                 std::function<void(const UploadReport&)> done, std::uint16_t port = kPort);
void StartVersionQuery(QObject* receiver, const QString& videoIp, std::function<void(const QString&)> done,
                       std::uint16_t port = kPort);

// The entry point the factory menu calls: reads the update file, uploads it
// to the current machine's video board and calls done with the result text
// (UI text 134 to 139) on the UI thread. False when nothing was started (no
// current machine or no readable file); the reason is logged.
bool StartCurrentMachineUpload(QObject* receiver, const QString& filePath, std::function<void(const QString&)> done);

}  // namespace zeb::vboard
