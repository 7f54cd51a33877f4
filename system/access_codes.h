#pragma once
// The factory access code (before the T-bar adjustment and the keyboard key
// test) and the exit password (before "Exit Server"). Neither is kept in
// clear: "Info.ini" [Access] holds salted, slow key derivations,
//   FactoryCode, ExitPassword, ExitPasswordUpper =
//     pbkdf2-sha256$<iterations>$<salt hex>$<key hex>
// where <key> is the 32-byte PBKDF2-HMAC-SHA256 key of the UTF-8 code with the
// salt's bytes. The exit password is also accepted in all capitals, whose form
// is stored in ExitPasswordUpper. A missing or malformed key falls back to the
// shipped default. The older salted form sha256$<salt>$<hex> (SHA-256 of the
// salt text followed by the code) is still accepted, and a key in that form is
// rewritten in the new form the first time its code is typed. Typed texts are
// never logged or shown.
#include <QByteArray>
#include <QString>

namespace zeb {

// Iterations of a newly stored code.
inline constexpr int kAccessCodeIterations = 100000;

// PBKDF2-HMAC-SHA256 (RFC 8018) of password and salt: length bytes.
QByteArray Pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length);

// The stored form of a code with a fresh random salt.
QString HashAccessCode(const QString& code, int iterations = kAccessCodeIterations);
// True when code matches a stored form, new or old (constant-time comparison of the keys).
bool MatchesAccessHash(const QString& code, const QString& stored);

// Checks against "Info.ini" (g_strInfoIni) or the defaults.
bool CheckFactoryAccessCode(const QString& typed);
// The exact password or its all-capitals form; any other mix of cases is refused.
bool CheckExitPassword(const QString& typed);

// Store new values (derived keys only). False when the file could not be written.
bool SetFactoryAccessCode(const QString& code);
bool SetExitPassword(const QString& password);

}  // namespace zeb
