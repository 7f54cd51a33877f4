#pragma once
// A disk that fills up in the middle of a write, for as long as the object
// lives: files of this process cannot grow beyond `bytes` (a write past it
// fails with EFBIG instead of raising SIGXFSZ). The limit is the process's, so
// keep the scope to the one write under test.
#include <csignal>
#include <sys/resource.h>

namespace zeb::test {

class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(rlim_t bytes) {
    ok_ = ::getrlimit(RLIMIT_FSIZE, &old_) == 0;
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    if (!ok_) return;
    rlimit small = old_;
    small.rlim_cur = bytes;
    ok_ = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
  }
  ~ScopedFileSizeLimit() {
    if (ok_) ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, previous_);
  }
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

  bool Ok() const { return ok_; }

 private:
  rlimit old_{};
  bool ok_ = false;
  void (*previous_)(int) = SIG_DFL;
};

}  // namespace zeb::test
