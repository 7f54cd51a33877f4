#pragma once
// The lock-screen logo files: "Locklogo1.png" .. "Locklogo10.png" in the folder
// "LockMachine/" of the program folder. Slot s (0..9) is file s + 1.
#include <QString>

inline constexpr int kLockLogoSlots = 10;
// The largest logo file taken or shown (a logo is a picture, not a film).
inline constexpr qint64 kMaxLockLogoBytes = 32 * 1024 * 1024;

namespace zeb {
QString LockLogoFolder();
// The file of logo n (1..10).
QString LockLogoFile(int n);
}  // namespace zeb
