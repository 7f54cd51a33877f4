#pragma once
// The factory access code (before the T-bar adjustment and the keyboard key
// test) and the exit password (before "Exit Server"). Neither is kept in
// clear: "Info.ini" [Access] holds salted SHA-256 hashes,
//   FactoryCode, ExitPassword, ExitPasswordUpper = sha256$<salt>$<hex>
// where <hex> is SHA-256 of the salt text followed by the UTF-8 code. The
// exit password is also accepted in all capitals, whose hash is stored in
// ExitPasswordUpper. A missing or malformed key falls back to the hash of the
// shipped default. Typed texts are never logged or shown.
#include <QString>

namespace zeb {

// The stored form of a code with a fresh random salt.
QString HashAccessCode(const QString& code);
// True when code matches a stored form (constant-time comparison of the digests).
bool MatchesAccessHash(const QString& code, const QString& stored);

// Checks against "Info.ini" (g_strInfoIni) or the defaults.
bool CheckFactoryAccessCode(const QString& typed);
// The exact password or its all-capitals form; any other mix of cases is refused.
bool CheckExitPassword(const QString& typed);

// Store new values (hashes only). False when the file could not be written.
bool SetFactoryAccessCode(const QString& code);
bool SetExitPassword(const QString& password);

}  // namespace zeb
