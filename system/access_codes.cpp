/*
 * Checks typed codes against salted hashes in the [Access] section of the ini file and writes new
 * ones. A check fetches the stored text through Stored or Raw, takes it apart with Parse and
 * compares derived keys in Matches. After a successful match Upgrade may replace an old-form
 * value, since only then is the clear text at hand. The file is read anew on each check, with no
 * state kept between calls.
 */
#include "system/access_codes.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>

#include "core/files/app_paths.h"
#include "core/log.h"
#include "platform/profile.h"

namespace zeb {
namespace {

const QString kSection = QStringLiteral("Access");
const QString kFactoryKey = QStringLiteral("FactoryCode");
const QString kExitKey = QStringLiteral("ExitPassword");
const QString kExitUpperKey = QStringLiteral("ExitPasswordUpper");
const QString kScheme = QStringLiteral("pbkdf2-sha256");
const QString kOldScheme = QStringLiteral("sha256");

// A stored count outside these bounds is malformed: too few gives no
// protection, too many would stall the prompt for minutes.
constexpr int kMinIterations = 1000;
constexpr int kMaxIterations = 10000000;
constexpr int kKeyBytes = 32;

// The shipped defaults (the clear texts are not in the program).
const char kDefaultFactory[] =
    "pbkdf2-sha256$100000$53be62e932dbaf8a68be18bc6095182e$"
    "3f825cea42b929950f8d11b4d80428c8e46ae2ce540546e939f5b7fff8423d69";
const char kDefaultExit[] =
    "pbkdf2-sha256$100000$96e3d3ffb954a37f35419e03b6cd26f9$"
    "7735562ef62e393a0455a653e5b806de023488ba75e527a13b44cdbed10daf9f";
const char kDefaultExitUpper[] =
    "pbkdf2-sha256$100000$78fe4de4afc2374b5d057517431ff747$"
    "cc40c973433aea3a4c5a148ccd5c7323e50044ed5602eabc87ff7475ee804926";

// One stored form taken apart; kind 0 when malformed.
struct Parsed {
  // Malformed is the default, so a value counts as usable only once Parse has accepted its parts.
  enum Kind { Malformed, Old, Pbkdf2 } kind = Malformed;
  int iterations = 0;
  QString saltText;   // the old form: the salt as text
  QByteArray salt;    // the new form: the salt's bytes
  QByteArray key;     // 32 bytes
};

// An even count is needed because two digits make one byte. An empty text passes, so Parse checks
// for emptiness or length itself.
bool IsHex(const QString& s) {
  for (QChar c : s)
    if (!c.isDigit() && !(c >= u'a' && c <= u'f') && !(c >= u'A' && c <= u'F')) return false;
  return s.size() % 2 == 0;
}

Parsed Parse(const QString& stored) {
  Parsed p;
  const QStringList parts = stored.split(u'$');
  // The old form has three parts: scheme, salt text and 64 hex digits. A salt containing a dollar
  // sign would give more parts and be rejected.
  if (parts.size() == 3 && parts[0] == kOldScheme && !parts[1].isEmpty() && parts[2].size() == 2 * kKeyBytes &&
      IsHex(parts[2])) {
    p.kind = Parsed::Old;
    p.saltText = parts[1];
    p.key = QByteArray::fromHex(parts[2].toLatin1());
    return p;
  }
  if (parts.size() != 4 || parts[0] != kScheme) return p;
  bool ok = false;
  const int iterations = parts[1].toInt(&ok);
  // The bounds are checked before any key is derived, so a huge count in the file costs no time.
  if (!ok || iterations < kMinIterations || iterations > kMaxIterations) return p;
  if (parts[2].isEmpty() || !IsHex(parts[2]) || parts[3].size() != 2 * kKeyBytes || !IsHex(parts[3])) return p;
  p.kind = Parsed::Pbkdf2;
  p.iterations = iterations;
  p.salt = QByteArray::fromHex(parts[2].toLatin1());
  p.key = QByteArray::fromHex(parts[3].toLatin1());
  return p;
}

// Gathers the differences of all bytes instead of stopping at the first, so the time taken does
// not tell how much of the key matched. For example, 41 against 43 leaves 02 in diff, and later
// equal bytes cannot clear it.
bool SameBytes(const QByteArray& a, const QByteArray& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

bool Matches(const QString& code, const Parsed& p) {
  switch (p.kind) {
    case Parsed::Old: {
      QCryptographicHash h(QCryptographicHash::Sha256);
      // The salt goes in before the code; the other order would give a different hash and reject
      // stored values.
      h.addData(p.saltText.toUtf8());
      h.addData(code.toUtf8());
      return SameBytes(h.result(), p.key);
    }
    case Parsed::Pbkdf2: return SameBytes(Pbkdf2Sha256(code.toUtf8(), p.salt, p.iterations, kKeyBytes), p.key);
    case Parsed::Malformed: return false;
  }
  return false;
}

// The key's stored value, or empty when there is none.
QString Raw(const QString& key) {
  // A value with the standard count takes 118 characters (13 + 6 + 32 + 64 and three separators),
  // well within the 300 asked for.
  return GetPrivateProfileString(kSection, key, QString(), 300, g_strInfoIni).trimmed();
}

QString Stored(const QString& key, const char* fallback) {
  const QString value = Raw(key);
  if (value.isEmpty()) return QString::fromLatin1(fallback);
  if (Parse(value).kind == Parsed::Malformed) {
    // Names only the key, so the stored text does not reach the log.
    qCWarning(lcUi) << "access: [Access]" << key << "is not a valid stored code; the default applies";
    return QString::fromLatin1(fallback);
  }
  return value;
}

bool Write(const QString& key, const QString& value) {
  if (WritePrivateProfileString(kSection, key, value, g_strInfoIni)) return true;
  qCWarning(lcFiles) << "access: cannot write [Access]" << key << "to" << g_strInfoIni;
  return false;
}

// A key still in the old form whose code was just typed is stored anew.
void Upgrade(const QString& key, const QString& stored, const QString& code) {
  // Rewrites only a value that the file still holds. A shipped default is in the new form and so
  // stays out of the file. If the write fails, the old value remains and the check that led here
  // still succeeds.
  if (Parse(stored).kind != Parsed::Old || Raw(key) != stored) return;
  if (Write(key, HashAccessCode(code))) qCInfo(lcUi) << "access: [Access]" << key << "stored in the slow form";
}

}  // namespace

// Builds the key in 32-byte blocks, each the XOR of a chain of HMAC results. A length of 32 takes
// one block; 40 would take two, with the 64 bytes cut back to 40.
QByteArray Pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length) {
  QByteArray out;
  QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
  for (quint32 block = 1; out.size() < length; ++block) {
    // The block number is appended to the salt in big-endian order and starts at 1, so the first
    // block uses 00 00 00 01.
    const char index[4] = {char(block >> 24), char(block >> 16), char(block >> 8), char(block)};
    // The reset drops the message but keeps the password as key, so one object serves every round.
    mac.reset();
    mac.addData(salt);
    mac.addData(index, 4);
    QByteArray u = mac.result();
    QByteArray t = u;
    // Starts at 1 because the result above was the first round; a count of 1 returns it unchanged.
    for (int i = 1; i < iterations; ++i) {
      mac.reset();
      mac.addData(u);
      u = mac.result();
      for (qsizetype j = 0; j < t.size(); ++j) t[j] = char(t[j] ^ u[j]);
    }
    out += t;
  }
  out.truncate(length);
  return out;
}

QString HashAccessCode(const QString& code, int iterations) {
  // Four 32-bit words from the system's generator make a 16-byte salt, written as 32 hex digits.
  quint32 words[4];
  QRandomGenerator::system()->fillRange(words);
  const QByteArray salt(reinterpret_cast<const char*>(words), sizeof words);
  // The count is stored with the key, so values made with another count can still be checked.
  return QStringLiteral("%1$%2$%3$%4")
      .arg(kScheme)
      .arg(iterations)
      .arg(QString::fromLatin1(salt.toHex()),
           QString::fromLatin1(Pbkdf2Sha256(code.toUtf8(), salt, iterations, kKeyBytes).toHex()));
}

bool MatchesAccessHash(const QString& code, const QString& stored) { return Matches(code, Parse(stored)); }

bool CheckFactoryAccessCode(const QString& typed) {
  const QString stored = Stored(kFactoryKey, kDefaultFactory);
  if (!MatchesAccessHash(typed, stored)) return false;
  Upgrade(kFactoryKey, stored, typed);
  return true;
}

bool CheckExitPassword(const QString& typed) {
  if (typed.isEmpty()) return false;
  const bool ownPassword = !Raw(kExitKey).isEmpty();
  // The default's capitals never stand beside a password of one's own.
  const QString exact = Stored(kExitKey, kDefaultExit);
  // An own upper form is read with Raw and gets no default: when it is missing or malformed it
  // matches nothing.
  const QString upper = ownPassword ? Raw(kExitUpperKey) : QString::fromLatin1(kDefaultExitUpper);
  if (MatchesAccessHash(typed, exact)) {
    Upgrade(kExitKey, exact, typed);
    // The capitals of the password just typed are the upper form's code.
    if (Parse(upper).kind == Parsed::Old && MatchesAccessHash(typed.toUpper(), upper))
      Upgrade(kExitUpperKey, upper, typed.toUpper());
    return true;
  }
  // The typed text is not converted here. With "Abc" set, "ABC" matches the upper form, while
  // "abc" matches neither.
  if (!MatchesAccessHash(typed, upper)) return false;
  Upgrade(kExitUpperKey, upper, typed);
  return true;
}

bool SetFactoryAccessCode(const QString& code) { return Write(kFactoryKey, HashAccessCode(code)); }

bool SetExitPassword(const QString& password) {
  // Each form gets its own salt, so a password already in capitals does not show as two equal
  // values. A failed first write skips the second.
  return Write(kExitKey, HashAccessCode(password)) && Write(kExitUpperKey, HashAccessCode(password.toUpper()));
}

}  // namespace zeb
