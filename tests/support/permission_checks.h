// File permissions bind a test that runs as root only while the thread's
// override capabilities are dropped: this drops them from the calling thread's
// effective set for its lifetime and puts them back at the end. A test that
// runs as another user is bound by the permissions anyway.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zeb::test {

class ScopedPermissionChecks {
 public:
  ScopedPermissionChecks() {
    if (::geteuid() != 0) {
      binding_ = true;
      return;
    }
    if (::syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
    reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    dropped_ = ::syscall(SYS_capset, &header_, reduced) == 0;
    binding_ = dropped_;
  }
  ~ScopedPermissionChecks() {
    if (dropped_) ::syscall(SYS_capset, &header_, saved_);
  }
  ScopedPermissionChecks(const ScopedPermissionChecks&) = delete;
  ScopedPermissionChecks& operator=(const ScopedPermissionChecks&) = delete;

  // False when running as root and the capabilities could not be dropped.
  bool Binding() const { return binding_; }

 private:
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2]{};
  bool dropped_ = false;
  bool binding_ = false;
};

}  // namespace zeb::test
