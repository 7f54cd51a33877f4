#pragma once
// One running program per user: a lock on a file named after the instance
// name in the user's runtime folder ($XDG_RUNTIME_DIR). When that folder is
// missing or takes no lock file, the lock lies in a private per-user folder
// under /tmp ("/tmp/zeb-<uid>", made 0700 and used only when it is the user's
// own folder). The lock is held until the process ends.
namespace zeb {

// False when another process of this user holds the lock. When no lock can be
// made in either folder, the program is not stopped (true) and the log says so.
bool AcquireSingleInstance(const char* name);

}  // namespace zeb
