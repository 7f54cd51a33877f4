#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/platform_log.h"

namespace zeb {

namespace {

enum class LockResult { acquired, held, unavailable };

// Opens a folder by path; -1 with errno when it is missing or no folder.
int OpenFolder(const std::string& dir) { return ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

// The private folder under /tmp: made 0700 when missing, used only when it is a
// real folder (not a link) owned by this user, and made private again if needed.
int OpenPrivateFolder(std::string& dir, const char** why) {
  dir = "/tmp/zeb-" + std::to_string(::getuid());
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    *why = "cannot be made";
    return -1;
  }
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    *why = "is no folder";
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_uid != ::getuid()) {
    ::close(fd);
    *why = "is not this user's own";
    errno = EPERM;
    return -1;
  }
  if ((st.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0) {
    ::close(fd);
    *why = "cannot be made private";
    return -1;
  }
  return fd;
}

LockResult TryLockIn(int dirFd, const std::string& file) {
  int fd = ::openat(dirFd, file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  // A folder that takes no new file may still hold the lock file of an earlier start.
  if (fd < 0) fd = ::openat(dirFd, file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return LockResult::unavailable;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return LockResult::unavailable;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return err == EWOULDBLOCK ? LockResult::held : LockResult::unavailable;
  }
  // The descriptor stays open, and the lock held, until the process ends.
  return LockResult::acquired;
}

}  // namespace

bool AcquireSingleInstance(const char* name) {
  const std::string file = std::string(name) + ".lock";
  for (int step = 0; step < 2; ++step) {
    std::string dir;
    const char* why = "cannot be opened";
    int dirFd = -1;
    if (step == 0) {
      const char* xdg = std::getenv("XDG_RUNTIME_DIR");
      if (xdg == nullptr || *xdg == '\0') continue;
      dir = xdg;
      dirFd = OpenFolder(dir);
    } else {
      dirFd = OpenPrivateFolder(dir, &why);
    }
    if (dirFd >= 0) {
      const LockResult r = TryLockIn(dirFd, file);
      const int err = errno;
      ::close(dirFd);
      if (r == LockResult::acquired) return true;
      if (r == LockResult::held) return false;
      why = "takes no lock file";
      errno = err;
    }
    const int err = errno;
    qCInfo(lcPlatform).nospace() << "instance lock: the folder " << dir.c_str() << " " << why << " ("
                                 << std::strerror(err) << ")";
  }
  qCWarning(lcPlatform) << "instance lock: no lock can be made anywhere; starting without one";
  return true;
}

}  // namespace zeb
