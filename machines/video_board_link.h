#pragma once
// The direct TCP link to a machine's IP video board (port 8877): 15-byte
// frames, the upload of an update file and the version query. Each run is one
// connection on a worker thread of its own; the worker gets copies of what it
// needs (the board's address, the open file) and hands its result back to
// the UI thread by a queued call to a receiver that may be gone by then. An
// update file is streamed from the drive a block at a time, never held whole.
#include <QByteArray>
#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zeb::vboard {

inline constexpr std::uint16_t kPort = 8877;
inline constexpr int kReceiveTimeoutMs = 1000;
inline constexpr int kChunk = 2048;
// The largest update file taken: far above a real board image, far below what
// the start frame's 32-bit size can carry.
inline constexpr std::int64_t kMaxUploadBytes = std::int64_t(256) << 20;
static_assert(kMaxUploadBytes <= std::int64_t(UINT32_MAX));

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

// Where an upload's bytes come from, a block at a time (on the worker).
class UploadSource {
 public:
  virtual ~UploadSource() = default;
  // The size the start frame announces; no more than this is sent.
  virtual std::uint32_t Size() const = 0;
  // Up to n bytes into `to`: the count read, 0 at the end, -1 on a read error.
  virtual long Read(std::uint8_t* to, std::size_t n) = 0;
};

// An update file opened for upload: a regular file of at most kMaxUploadBytes.
// No source when it cannot be opened or is no regular file (logged); with
// refusedText (kFilesizeFailed) when its size is beyond the bound.
struct OpenedUpload {
  std::unique_ptr<UploadSource> source;
  int refusedText = 0;
};
OpenedUpload OpenUploadFile(const QString& path);

// The whole upload on the calling thread (a worker's).
UploadReport RunUpload(const QString& videoIp, UploadSource& file, std::uint16_t port = kPort);
UploadReport RunUpload(const QString& videoIp, const QByteArray& file, std::uint16_t port = kPort);
// The version query: "1A.5", "Get Version Failed", or nothing when no query went out.
std::optional<QString> RunVersionQuery(const QString& videoIp, std::uint16_t port = kPort);

// On a new thread; done runs on receiver's thread unless receiver is gone.
void StartUpload(QObject* receiver, const QString& videoIp, const QByteArray& file,
                 std::function<void(const UploadReport&)> done, std::uint16_t port = kPort);
// Opens the file here and streams it to the board on a new thread. A file whose
// size is refused gets its text through done (queued, never before this returns).
// False when nothing was started (the file cannot be opened or is no regular file).
bool StartFileUpload(QObject* receiver, const QString& videoIp, const QString& filePath,
                     std::function<void(const UploadReport&)> done, std::uint16_t port = kPort);
void StartVersionQuery(QObject* receiver, const QString& videoIp, std::function<void(const QString&)> done,
                       std::uint16_t port = kPort);

// The entry point the factory menu calls: streams the update file to the
// current machine's video board and calls done with the result text (UI text
// 134 to 139) on the UI thread; a file too big to upload is refused with
// "Filesize Failed" before any connection. False when nothing was started (no
// current machine, or no readable regular file); the reason is logged.
bool StartCurrentMachineUpload(QObject* receiver, const QString& filePath, std::function<void(const QString&)> done);

}  // namespace zeb::vboard
