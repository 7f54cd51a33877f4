/*
 * Reads regular files up to a size bound, and replaces files so that a reader sees either the old
 * content or the new. ReplaceFileContent resolves the target and drives a FileReplacement: Begin
 * opens a temporary file in the target's folder, the content is written to its descriptor, Commit
 * renames it over the target, and Abandon drops it otherwise. A lock on the temporary file tells
 * RemoveStaleTemporaryFiles that its writer is alive. Failures travel as a reason text plus errno,
 * so errno is saved around cleanup calls.
 */
#include "platform/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <random>

#include "platform/platform_log.h"

namespace zeb {

namespace {

// TemporaryName and IsTemporaryName both build on this marker and the length below. After a change
// to either, leftovers with the old pattern are no longer recognised.
constexpr char kTempMarker[] = ".zebtmp-";
constexpr int kTempRandomChars = 6;

// When false, Begin goes straight to named temporary files.
std::atomic<bool> g_unnamedAllowed{true};

// Guards g_cleanedFolders, the folders already swept by this process.
std::mutex g_cleanedMutex;
QSet<QByteArray> g_cleanedFolders;

QByteArray FolderOf(const QByteArray& path) {
  const qsizetype slash = path.lastIndexOf('/');
  if (slash < 0) return QByteArrayLiteral(".");
  // For "/name" the part before the slash is empty, so the root needs its own case.
  if (slash == 0) return QByteArrayLiteral("/");
  return path.left(slash);
}

QByteArray BaseOf(const QByteArray& path) { return path.mid(path.lastIndexOf('/') + 1); }

// ".<base>.zebtmp-XXXXXX" in folder, with fresh random characters.
QByteArray TemporaryName(const QByteArray& folder, const QByteArray& base) {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // One generator per thread, as mt19937 may not be shared without a lock.
  thread_local std::mt19937 random{std::random_device{}()};
  // sizeof is 63 with the terminator and the upper end is inclusive, so 61 picks the last of the
  // 62 characters.
  std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kChars) - 2);
  QByteArray name = folder + '/' + '.' + base + kTempMarker;
  for (int i = 0; i < kTempRandomChars; ++i) name.append(kChars[pick(random)]);
  return name;
}

bool IsTemporaryName(const char* entry) {
  const std::size_t n = std::strlen(entry);
  const std::size_t marker = sizeof kTempMarker - 1;
  // The shortest match has 16 characters: a dot, one of the base name, 8 of the marker and 6
  // random ones, as in ".a.zebtmp-Ab3xY9". The marker is sought at a fixed distance from the end,
  // so the base name may contain anything.
  if (n < 1 + 1 + marker + kTempRandomChars || entry[0] != '.') return false;
  if (std::memcmp(entry + n - kTempRandomChars - marker, kTempMarker, marker) != 0) return false;
  for (std::size_t i = n - kTempRandomChars; i < n; ++i)
    if (!std::isalnum(static_cast<unsigned char>(entry[i]))) return false;
  return true;
}

}  // namespace

QString ReasonText(const char* why, int err) {
  const QString what = QString::fromLatin1(why);
  if (err == 0) return what;
  const QString system = QString::fromLocal8Bit(std::strerror(err));
  // "cannot be opened" with ENOENT gives "cannot be opened (No such file or directory)".
  return what.isEmpty() ? system : QStringLiteral("%1 (%2)").arg(what, system);
}

// Opens first and then examines the descriptor, so the file that was checked is the one that gets
// read, even if the name changes meanwhile. A negative limit means no bound. The caller owns the
// returned descriptor; result, why and st may be null.
int OpenRegularFileForReading(const QByteArray& name, std::int64_t limit, struct stat* st, FileReadResult* result,
                              const char** why) {
  auto fail = [&](FileReadResult r, const char* reason, int err) {
    if (result != nullptr) *result = r;
    if (why != nullptr) *why = reason;
    // Set last, because closing the descriptor may have changed errno.
    errno = err;
    return -1;
  };
  if (name.isEmpty()) return fail(FileReadResult::missing, "no file name", ENOENT);
  // O_NONBLOCK keeps the open from waiting on a FIFO with no writer, and O_NOCTTY keeps a terminal
  // from becoming the controlling one. The flag is taken off again once the file is known to be
  // regular.
  const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    // ENOTDIR means that a part of the path is not a folder, so the file cannot exist either.
    return fail(err == ENOENT || err == ENOTDIR ? FileReadResult::missing : FileReadResult::failed, "cannot be opened",
                err);
  }
  struct stat own {};
  struct stat& s = st != nullptr ? *st : own;
  if (::fstat(fd, &s) != 0) {
    const int err = errno;
    ::close(fd);
    return fail(FileReadResult::failed, "cannot be examined", err);
  }
  if (!S_ISREG(s.st_mode)) {
    ::close(fd);
    return fail(FileReadResult::refused, S_ISDIR(s.st_mode) ? "is a folder" : "is not a regular file", EINVAL);
  }
  if (limit >= 0 && s.st_size > limit) {
    ::close(fd);
    return fail(FileReadResult::refused, "is larger than any file of its kind", EFBIG);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (result != nullptr) *result = FileReadResult::ok;
  return fd;
}

// On any result but ok, bytes is empty: a partly read file is never handed out.
FileReadResult ReadRegularFile(const QString& path, std::int64_t limit, QByteArray& bytes, const char** why,
                               struct stat* st) {
  bytes.clear();
  FileReadResult result = FileReadResult::failed;
  struct stat own {};
  struct stat& s = st != nullptr ? *st : own;
  const int fd = OpenRegularFileForReading(QFile::encodeName(path), limit, &s, &result, why);
  if (fd < 0) return result;
  // Read one byte beyond the bound at most, to see a file that grew past it.
  const std::int64_t most = limit >= 0 ? limit + 1 : std::int64_t(1) << 40;
  // st_size is only a hint here; the loop reads until the end of the file, whatever size was
  // reported.
  bytes.reserve(static_cast<qsizetype>(std::min<std::int64_t>(s.st_size, most)));
  char chunk[65536];
  for (;;) {
    // With limit 100, most is 101: a file that has grown to 150 bytes stops at 101 and is refused
    // after the loop.
    const std::int64_t room = most - bytes.size();
    if (room <= 0) break;
    const ssize_t got = ::read(fd, chunk, static_cast<std::size_t>(std::min<std::int64_t>(room, sizeof chunk)));
    if (got < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      bytes.clear();
      if (why != nullptr) *why = "cannot be read";
      errno = err;
      return FileReadResult::failed;
    }
    if (got == 0) break;
    bytes.append(chunk, got);
  }
  ::close(fd);
  if (limit >= 0 && bytes.size() > limit) {
    bytes.clear();
    if (why != nullptr) *why = "is larger than any file of its kind";
    errno = EFBIG;
    return FileReadResult::refused;
  }
  return FileReadResult::ok;
}

// ---------------------------------------------------------------------------
// FileReplacement

FileReplacement::~FileReplacement() { Abandon(); }

// Abandon first, so one object can serve several replacements in turn. The temporary file goes
// into the target's own folder because rename cannot cross file systems. fd_ and target_ are set
// only on success.
bool FileReplacement::Begin(const QByteArray& target, const struct stat* existing) {
  Abandon();
  const QByteArray folder = FolderOf(target);
  RemoveStaleTemporaryFilesOnce(folder);
  // The umask cuts down the mode given to open. That is wanted for a new file's 0666; for an
  // existing file the fchmod below puts the old permissions back.
  const mode_t mode = existing != nullptr ? (existing->st_mode & 07777) : 0666;

  // An unnamed file gets its name through /proc at the end; without /proc it could not.
  static const bool canNameLater = ::access("/proc/self/fd", X_OK) == 0;
  int fd = -1;
  // A file without a name disappears by itself if the process dies. Where the file system does not
  // support this, the open fails and the named way follows.
  if (g_unnamedAllowed.load() && canNameLater) fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (fd < 0) {
    // A named temporary file, locked while it is written so that no cleaner takes it.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
      const QByteArray name = TemporaryName(folder, BaseOf(target));
      fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
      if (fd < 0) {
        // Only a name already in use is worth another try; other errors would just repeat.
        if (errno == EEXIST) continue;
        return false;
      }
      // The lock waits for a cleaner that holds the file at this moment; a link count of 0
      // afterwards shows that the name was deleted.
      struct stat st {};
      if (::flock(fd, LOCK_EX) != 0 || ::fstat(fd, &st) != 0 || st.st_nlink == 0) {
        // A cleaner took it between its creation and the lock: make another.
        ::close(fd);
        fd = -1;
        continue;
      }
      // Stays empty for an unnamed file, which is how Commit knows that it must still make a name.
      tempName_ = name;
    }
    if (fd < 0) {
      errno = EEXIST;
      return false;
    }
  } else {
    ::flock(fd, LOCK_EX);  // still held once the file gets its name
  }
  fd_ = fd;
  target_ = target;
  if (existing != nullptr) {
    ::fchmod(fd_, mode);
    struct stat now {};
    if (::fstat(fd_, &now) == 0 && (now.st_uid != existing->st_uid || now.st_gid != existing->st_gid)) {
      // Without the privilege to change the owner this fails, and the new file keeps the owner it
      // was created with.
      [[maybe_unused]] const int ignored = ::fchown(fd_, existing->st_uid, existing->st_gid);
    }
  }
  return true;
}

// Until the rename a failure leaves the target untouched. Each failure after the first check also
// abandons the temporary file, so a new attempt has to start with Begin.
bool FileReplacement::Commit() {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  if (tempName_.isEmpty()) {
    // Give the unnamed file a name beside the target (the name lives only until the rename).
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd_);
    for (int attempt = 0; attempt < 100 && tempName_.isEmpty(); ++attempt) {
      const QByteArray name = TemporaryName(FolderOf(target_), BaseOf(target_));
      // linkat cannot replace an existing file, so a name in use is never overwritten. The /proc
      // link is followed to the open file; the descriptor form is tried only when that fails.
      if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0 ||
          ::linkat(fd_, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0) {
        tempName_ = name;
      } else if (errno != EEXIST) {
        const int err = errno;
        Abandon();
        errno = err;
        return false;
      }
    }
    if (tempName_.isEmpty()) {
      Abandon();
      errno = EEXIST;
      return false;
    }
  }
  // rename replaces the target in one step, so no reader finds it missing or half written.
  if (::rename(tempName_.constData(), target_.constData()) != 0) {
    const int err = errno;
    Abandon();
    errno = err;
    return false;
  }
  // The temporary name is gone; without this the destructor would try to unlink it.
  tempName_.clear();
  // The new content is in place now; a close that reports an error cannot undo that.
  ::close(fd_);
  fd_ = -1;
  return true;
}

// The name is removed while the lock is still held, so a cleaner does not take the file in
// between. May be called repeatedly, and may change errno.
void FileReplacement::Abandon() {
  if (!tempName_.isEmpty()) ::unlink(tempName_.constData());
  tempName_.clear();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

namespace {

bool WriteAll(int fd, const QByteArray& bytes) {
  const char* p = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    // write may take only part of the bytes, so the loop goes on from where it stopped.
    const ssize_t put = ::write(fd, p, static_cast<std::size_t>(left));
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += put;
    left -= put;
  }
  return true;
}

// What a failed replacement says: the reason and the errno that came with it.
struct Refusal {
  const char* why = nullptr;
  int err = 0;
};

// Returns a null why on success. The target is resolved first, since a rename onto a symbolic link
// would replace the link and not the file behind it.
Refusal ReplaceContent(const QString& path, const QByteArray& bytes) {
  const QByteArray name = QFile::encodeName(path);
  if (name.isEmpty()) return {"no file name", ENOENT};
  struct stat st {};
  const bool exists = ::stat(name.constData(), &st) == 0;
  QByteArray target;
  if (exists) {
    if (!S_ISREG(st.st_mode)) return {"is not a regular file", 0};
    target = QFile::encodeName(QFileInfo(path).canonicalFilePath());
  } else {
    struct stat link {};
    // stat failed but lstat finds an entry: a dangling link, which is refused instead of being
    // overwritten.
    if (::lstat(name.constData(), &link) == 0) return {"is a link to nothing", 0};
    const QFileInfo info(path);
    // A file that does not exist has no canonical path, so its folder is resolved and the name
    // added. A missing folder leaves target empty.
    const QString folder = info.absoluteDir().canonicalPath();
    if (!folder.isEmpty()) target = QFile::encodeName(folder + QLatin1Char('/') + info.fileName());
  }
  if (target.isEmpty()) return {"has no folder", ENOENT};
  FileReplacement replacement;
  // errno is copied into the returned value before the destructor of replacement runs its cleanup.
  if (!replacement.Begin(target, exists ? &st : nullptr)) return {"no temporary file can be made in its folder", errno};
  if (!WriteAll(replacement.Descriptor(), bytes)) return {"the new content cannot be written", errno};
  if (!replacement.Commit()) return {"the new content cannot replace the old", errno};
  return {};
}

}  // namespace

bool ReplaceFileContent(const QString& path, const QByteArray& bytes, const char** why) {
  // The replacement is dropped (its temporary file removed) before errno is set.
  const Refusal r = ReplaceContent(path, bytes);
  if (r.why == nullptr) return true;
  if (why != nullptr) *why = r.why;
  errno = r.err;
  return false;
}

void SetUnnamedTemporaryFilesAllowed(bool allowed) { g_unnamedAllowed.store(allowed); }

void RemoveStaleTemporaryFilesOnce(const QByteArray& folder) {
  {
    std::lock_guard lock(g_cleanedMutex);
    if (g_cleanedFolders.contains(folder)) return;
    // Recorded before the sweep, which runs outside the lock, so other threads need not wait for
    // it. The path is compared as text: "." and its absolute form count as two folders.
    g_cleanedFolders.insert(folder);
  }
  RemoveStaleTemporaryFiles(folder);
}

// Lets the next Begin in a folder sweep it again.
void ForgetSweptFolders() {
  std::lock_guard lock(g_cleanedMutex);
  g_cleanedFolders.clear();
}

void RemoveStaleTemporaryFiles(const QByteArray& folder) {
  const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return;
  // On success dir owns dirFd and closedir closes it; until then it still serves the calls
  // relative to the folder.
  DIR* dir = ::fdopendir(dirFd);
  if (dir == nullptr) {
    ::close(dirFd);
    return;
  }
  while (const dirent* e = ::readdir(dir)) {
    if (!IsTemporaryName(e->d_name)) continue;
    const int fd = ::openat(dirFd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    // LOCK_NB skips a file in use instead of waiting for its writer. The name is examined again
    // after locking because the writer may have renamed the file since the open; equal inode and
    // device numbers show that unlinkat removes the file that was locked.
    struct stat opened {}, named {};
    // Only a regular file that no live writer holds, and that still is the file of that name.
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(dirFd, e->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == opened.st_ino &&
        named.st_dev == opened.st_dev && ::unlinkat(dirFd, e->d_name, 0) == 0) {
      qCInfo(lcPlatform).noquote() << "removed a temporary file an earlier run left:"
                                   << QFile::decodeName(folder + '/' + e->d_name);
    }
    ::close(fd);
  }
  ::closedir(dir);
}

}  // namespace zeb
