/*
 * Builds logo paths under the program folder, with the logo number inserted unpadded, so 10 gives
 * "Locklogo10.png".
 */
#include "system/lock_logo_files.h"

#include "core/files/path_utils.h"

namespace zeb {
QString LockLogoFolder() { return GetModuleFolder() + QStringLiteral("LockMachine/"); }
QString LockLogoFile(int n) { return LockLogoFolder() + QStringLiteral("%1%2.png").arg(QStringLiteral("Locklogo")).arg(n); }
}  // namespace zeb
