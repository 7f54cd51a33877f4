#pragma once
// One running program per user: a lock on a file named after the instance
// name in the user's runtime folder ($XDG_RUNTIME_DIR, else a private folder
// under /tmp). The lock is held until the process ends.
namespace zeb {

// False when another process of this user holds the lock. A lock file that cannot be
// opened at all does not stop the program (true).
bool AcquireSingleInstance(const char* name);

}  // namespace zeb
