/*
 * Talks to a video board over TCP in fixed-size frames, either to send it an update file or to ask
 * for its version. The blocking runs open one connection, send a request frame, wait a bounded
 * time for a matching reply and close when they return. An upload pulls its bytes through a source
 * interface, so bytes in memory and an open file take the same path. The starters put a run on a
 * detached thread and queue the result back to the receiver. The file is opened and checked on the
 * caller's thread, so an unusable one is known before any connection.
 */
#include "machines/video_board_link.h"

#include <QFile>
#include <QMetaObject>
#include <QPointer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "core/device/net_utils.h"
#include "core/log.h"
#include "core/system_context.h"
#include "core/text/ui_texts.h"

namespace zeb::vboard {

Frame MakeFrame(std::uint8_t op, std::uint32_t value) {
  Frame f{0xFF, 0x01, 0, 0, 0, 0, op};
  // Lowest byte first: 0x00012345 puts 45 23 01 00 into bytes 7 to 10. Bytes 11 to 14 are not
  // named in the initializer and so are zero.
  for (int i = 0; i < 4; ++i) f[static_cast<std::size_t>(7 + i)] = static_cast<std::uint8_t>(value >> (8 * i));
  return f;
}

// Bytes 4 and 5 and the value are not compared; callers read the value from byte 7 on once this
// returns true.
bool IsReply(const Frame& f, std::uint8_t op) { return f[0] == 0xFF && f[1] == 0x01 && f[2] == 0 && f[3] == 0 && f[6] == op; }

namespace {

// Owns one socket. A failed socket or connect call leaves fd_ at -1, which every other method
// tests first, so callers need only ask Ok() once.
class Connection {
 public:
  explicit Connection(const QString& ip, std::uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd_ < 0) return;
    // Splits milliseconds into seconds and microseconds: 1000 gives 1 s and 0 us, 1500 would give
    // 1 s and 500000 us.
    timeval tv{kReceiveTimeoutMs / 1000, (kReceiveTimeoutMs % 1000) * 1000};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = IpTextToAddress(ip);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      qCWarning(lcDevice) << "video board" << ip << "port" << port << "cannot be reached:" << std::strerror(errno);
      Close();
    }
  }
  ~Connection() { Close(); }
  bool Ok() const { return fd_ >= 0; }
  void Close() {
    if (fd_ < 0) return;
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    // Marks the socket as closed, so the destructor does nothing after an earlier Close and cannot
    // close a descriptor number that has since been reused.
    fd_ = -1;
  }
  bool Send(const void* data, std::size_t n, UploadReport* report = nullptr) {
    if (fd_ < 0) return false;
    // Without MSG_NOSIGNAL, writing to a connection the board has dropped would raise SIGPIPE,
    // which ends the process by default; this way it is an ordinary failed send.
    const ssize_t r = ::send(fd_, data, n, MSG_NOSIGNAL);
    // Records the size asked for, also when the send failed or was cut short.
    if (report) report->sends.push_back(n);
    // A partial send counts as a failure; the rest is not sent again.
    return r == static_cast<ssize_t>(n);
  }
  bool Send(const Frame& f, UploadReport* report = nullptr) { return Send(f.data(), f.size(), report); }
  // One receive: collects up to 15 bytes within the time-out; a reply split
  // by the network still counts. False when no whole frame came.
  bool Receive(Frame& f) {
    if (fd_ < 0) return false;
    std::size_t got = 0;
    // One deadline for the whole frame, so slow bytes cannot stretch the wait: if 5 bytes arrive
    // after 400 ms, the other 10 have 600 ms left.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReceiveTimeoutMs);
    while (got < f.size()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0) break;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left)) <= 0) break;
      // Asks for the missing bytes only, so the start of a following frame stays in the socket for
      // the next call.
      const ssize_t r = ::recv(fd_, f.data() + got, f.size() - got, 0);
      if (r <= 0) break;  // closed by the board, or an error
      got += static_cast<std::size_t>(r);
    }
    return got == f.size();
  }

 private:
  int fd_ = -1;
};

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

namespace {

// Reads from a byte array it only refers to: the array must outlive the source and keep its
// contents meanwhile.
class ByteSource : public UploadSource {
 public:
  explicit ByteSource(const QByteArray& bytes) : bytes_(bytes) {}
  std::uint32_t Size() const override { return static_cast<std::uint32_t>(bytes_.size()); }
  long Read(std::uint8_t* to, std::size_t n) override {
    // Reads by 2048 from 5000 bytes give 2048, 2048, 904 and then 0, the end mark the interface
    // asks for.
    const std::size_t k = std::min<std::size_t>(n, static_cast<std::size_t>(bytes_.size() - at_));
    std::memcpy(to, bytes_.constData() + at_, k);
    at_ += static_cast<qsizetype>(k);
    return static_cast<long>(k);
  }

 private:
  const QByteArray& bytes_;
  qsizetype at_ = 0;
};

// Takes over an open descriptor and closes it when destroyed. Copying is deleted because two
// copies would close the same descriptor. The size is the one measured at opening and does not
// follow later changes to the file.
class FileSource : public UploadSource {
 public:
  FileSource(int fd, std::uint32_t size) : fd_(fd), size_(size) {}
  ~FileSource() override { ::close(fd_); }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;
  std::uint32_t Size() const override { return size_; }
  long Read(std::uint8_t* to, std::size_t n) override {
    for (;;) {
      const ssize_t r = ::read(fd_, to, n);
      // A read interrupted by a signal is tried again; any other error goes to the caller as -1.
      // Fewer than n bytes is a valid result.
      if (r >= 0 || errno != EINTR) return static_cast<long>(r);
    }
  }

 private:
  int fd_;
  std::uint32_t size_;
};

}  // namespace

OpenedUpload OpenUploadFile(const QString& path) {
  OpenedUpload opened;
  // Not blocking on open: a pipe or device named like the file must not hang the UI thread.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    qCWarning(lcFiles) << "video board upload: cannot read" << path << std::strerror(errno);
    return opened;
  }
  struct stat st {};
  // Checks the open descriptor and not the path, so the answer holds for the very file that will
  // be read, even if the name is pointed elsewhere meanwhile.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    qCWarning(lcFiles) << "video board upload:" << path << "is no regular file";
    ::close(fd);
    return opened;
  }
  // Exactly 268435456 bytes still pass. The bound also keeps the cast to 32 bits below from losing
  // anything.
  if (st.st_size > kMaxUploadBytes) {
    qCWarning(lcFiles) << "video board upload:" << path << "holds" << qint64(st.st_size) << "bytes, more than"
                       << kMaxUploadBytes << "an update file can be";
    ::close(fd);
    opened.refusedText = kFilesizeFailed;
    return opened;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // From here the source closes the descriptor; the earlier returns had to do it themselves.
  opened.source = std::make_unique<FileSource>(fd, static_cast<std::uint32_t>(st.st_size));
  return opened;
}

UploadReport RunUpload(const QString& videoIp, const QByteArray& file, std::uint16_t port) {
  if (file.size() > kMaxUploadBytes) {
    UploadReport refused;
    refused.textId = kFilesizeFailed;
    return refused;
  }
  // The source can live on the stack because the run below finishes before this function returns.
  ByteSource source(file);
  return RunUpload(videoIp, source, port);
}

// Start frame, data blocks, end frame, then the wait for the result. Each return carries the text
// id of the stage that ended the run; the report starts out as kCannotConnect, so a failed
// connection needs no assignment.
UploadReport RunUpload(const QString& videoIp, UploadSource& file, std::uint16_t port) {
  UploadReport report;
  Connection c(videoIp, port);
  if (!c.Ok()) return report;  // 139
  const std::uint32_t size = file.Size();
  Frame frame = MakeFrame(kStart, size);
  const bool started = c.Send(frame, &report);
  Sleep(50);
  if (!started) {
    // Only the operation byte changes; the abort frame still carries the announced size.
    frame[6] = kAbort;
    c.Send(frame, &report);
    report.textId = kStartFailed;
    return report;
  }
  // A block at a time, up to the size announced (a file that grows meanwhile
  // sends no more than the board was told).
  std::uint32_t count = 0;
  std::array<std::uint8_t, kChunk> block;
  while (count < size) {
    block.fill(0);
    const long n = file.Read(block.data(), std::min<std::size_t>(block.size(), size - count));
    // The file ended before its announced size. The upload goes on to the end frame, which then
    // carries the smaller count really sent.
    if (n == 0) break;
    if (n < 0) {
      qCWarning(lcDevice) << "video board upload: the file could not be read after" << count << "bytes";
      frame[6] = kAbort;
      c.Send(frame, &report);
      report.textId = kSendFileFailed;
      return report;
    }
    // Sends just the n bytes read, so a short read adds no padding. After a failed send no abort
    // frame follows; the connection closes on return.
    if (!c.Send(block.data(), static_cast<std::size_t>(n), &report)) {
      qCWarning(lcDevice) << "video board upload: data send failed after" << count << "bytes";
      report.textId = kSendFileFailed;
      return report;
    }
    count += static_cast<std::uint32_t>(n);
  }
  Sleep(500);
  frame = MakeFrame(kEnd, count);
  if (!c.Send(frame, &report)) {
    frame[6] = kAbort;
    c.Send(frame, &report);
    report.textId = kSendFileFailed;
    return report;
  }
  // Seven receives of at most one second each, so about seven seconds in all. A frame with another
  // operation also uses up a turn.
  for (int i = 0; i < 7; ++i) {
    Frame reply{};
    if (!c.Receive(reply) || !IsReply(reply, kResult)) continue;
    if (reply[7] == 1) {
      // The acknowledgement reuses the end frame, so it carries the byte count as well.
      frame[6] = kAck;
      c.Send(frame, &report);
      report.textId = kUpdateSuccess;
    } else {
      qCWarning(lcDevice) << "video board refused the upload, result" << reply[7];
      report.textId = kFilesizeFailed;
    }
    return report;
  }
  qCWarning(lcDevice) << "video board upload: no result from the board";
  frame[6] = kAbort;
  c.Send(frame, &report);
  report.textId = kNoResult;
  return report;
}

// Returns nothing if the connection or the query's send failed, and a text otherwise, even when
// the board gave no usable answer.
std::optional<QString> RunVersionQuery(const QString& videoIp, std::uint16_t port) {
  Connection c(videoIp, port);
  if (!c.Ok()) return std::nullopt;
  Frame frame = MakeFrame(kVersionQuery, 0);
  if (!c.Send(frame)) return std::nullopt;
  QString text = QStringLiteral("Get Version Failed");
  for (int i = 0; i < 3; ++i) {
    Frame reply{};
    if (c.Receive(reply) && IsReply(reply, kVersion)) {
      // Bytes 0x1A and 0x05 give "1A.5"; there is no zero padding.
      text = QString::asprintf("%X.%X", reply[7], reply[8]);
      break;
    }
  }
  // A real version starts with a hex digit, so this prefix can only be the failure text.
  if (text.startsWith(QLatin1String("Get"))) qCWarning(lcDevice) << "video board" << videoIp << "gave no version";
  frame[6] = kAbort;
  c.Send(frame);
  return text;
}

void StartUpload(QObject* receiver, const QString& videoIp, const QByteArray& file,
                 std::function<void(const UploadReport&)> done, std::uint16_t port) {
  QPointer<QObject> guard(receiver);
  // The lambda keeps its own copies because the thread is detached and outlives this call. The
  // receiver is tested before queuing and again when the call runs.
  std::thread([guard, videoIp, file, done = std::move(done), port] {
    const UploadReport r = RunUpload(videoIp, file, port);
    if (QObject* target = guard.data())
      QMetaObject::invokeMethod(target, [guard, done, r] { if (guard) done(r); }, Qt::QueuedConnection);
  }).detach();
}

void StartVersionQuery(QObject* receiver, const QString& videoIp, std::function<void(const QString&)> done,
                       std::uint16_t port) {
  QPointer<QObject> guard(receiver);
  std::thread([guard, videoIp, done = std::move(done), port] {
    const std::optional<QString> text = RunVersionQuery(videoIp, port);
    // When no query went out, done is never called; the caller must not wait for it.
    if (!text) return;
    if (QObject* target = guard.data())
      QMetaObject::invokeMethod(target, [guard, done, t = *text] { if (guard) done(t); }, Qt::QueuedConnection);
  }).detach();
}

// Three outcomes: a refused size is reported through done and returns true, an unusable file
// returns false without calling done, and anything else starts a worker.
bool StartFileUpload(QObject* receiver, const QString& videoIp, const QString& filePath,
                     std::function<void(const UploadReport&)> done, std::uint16_t port) {
  OpenedUpload opened = OpenUploadFile(filePath);
  QPointer<QObject> guard(receiver);
  if (opened.refusedText) {
    UploadReport refused;
    refused.textId = opened.refusedText;
    if (receiver)
      QMetaObject::invokeMethod(receiver, [guard, done, refused] { if (guard) done(refused); }, Qt::QueuedConnection);
    return true;
  }
  if (!opened.source) return false;
  // The worker's lambda holds the only reference to the source, so the file is closed when the
  // thread is finished with it.
  std::thread([guard, videoIp, source = std::shared_ptr<UploadSource>(std::move(opened.source)), done = std::move(done),
               port] {
    const UploadReport r = RunUpload(videoIp, *source, port);
    if (QObject* target = guard.data())
      QMetaObject::invokeMethod(target, [guard, done, r] { if (guard) done(r); }, Qt::QueuedConnection);
  }).detach();
  return true;
}

bool StartCurrentMachineUpload(QObject* receiver, const QString& filePath, std::function<void(const QString&)> done) {
  MachineRecord m;
  if (!GetSystemContext().GetCurrentMachine(m)) {
    qCInfo(lcDevice) << "video board upload: no current machine";
    return false;
  }
  // strnlen stops at the end of the array, so an address text that fills it without a terminating
  // zero is still read within bounds.
  const QString ip = QString::fromUtf8(m.videoBoardIpText, static_cast<int>(strnlen(m.videoBoardIpText, sizeof m.videoBoardIpText)));
  // The report's text id is used directly as an index into the UI texts, so the ids in UploadText
  // must match that table.
  return StartFileUpload(receiver, ip, filePath, [done](const UploadReport& r) { done(g_uiTexts[r.textId]); });
}

}  // namespace zeb::vboard
