#include "system/access_codes.h"

#include <QCryptographicHash>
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

// Hashes of the shipped defaults (the clear texts are not in the program).
const char kDefaultFactory[] =
    "sha256$e4469eb6366b8bf8$40690532541ce0b02d81d8b4cf3782bc363d4ae6d00ec4b2db07e834e5998657";
const char kDefaultExit[] =
    "sha256$d590059d788e50d2$a744e1a4f4cd86bfe4e633d6b284a381f7d082bbfad22c296bdb124f181c8aaa";
const char kDefaultExitUpper[] =
    "sha256$57420c9389e9de91$a90d405c8613a295261de1c8e735f074119233701ef6e7bb5952d1d7b8064d80";

QByteArray Digest(const QString& salt, const QString& code) {
  QCryptographicHash h(QCryptographicHash::Sha256);
  h.addData(salt.toUtf8());
  h.addData(code.toUtf8());
  return h.result();
}

bool WellFormed(const QString& stored) {
  const QStringList parts = stored.split(u'$');
  return parts.size() == 3 && parts[0] == u"sha256" && !parts[1].isEmpty() && parts[2].size() == 64 &&
         QByteArray::fromHex(parts[2].toLatin1()).size() == 32;
}

QString Stored(const QString& key, const char* fallback) {
  const QString value = GetPrivateProfileString(kSection, key, QString(), 200, g_strInfoIni).trimmed();
  if (value.isEmpty()) return QString::fromLatin1(fallback);
  if (!WellFormed(value)) {
    qCWarning(lcUi) << "access: [Access]" << key << "is not a valid hash; the default applies";
    return QString::fromLatin1(fallback);
  }
  return value;
}

bool Write(const QString& key, const QString& value) {
  if (WritePrivateProfileString(kSection, key, value, g_strInfoIni)) return true;
  qCWarning(lcFiles) << "access: cannot write [Access]" << key << "to" << g_strInfoIni;
  return false;
}

}  // namespace

QString HashAccessCode(const QString& code) {
  quint32 words[2];
  QRandomGenerator::system()->fillRange(words);
  const QString salt =
      QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex());
  return QStringLiteral("sha256$%1$%2").arg(salt, QString::fromLatin1(Digest(salt, code).toHex()));
}

bool MatchesAccessHash(const QString& code, const QString& stored) {
  if (!WellFormed(stored)) return false;
  const QStringList parts = stored.split(u'$');
  const QByteArray want = QByteArray::fromHex(parts[2].toLatin1());
  const QByteArray got = Digest(parts[1], code);
  unsigned char diff = 0;
  for (int i = 0; i < 32; ++i) diff |= static_cast<unsigned char>(want[i] ^ got[i]);
  return diff == 0;
}

bool CheckFactoryAccessCode(const QString& typed) {
  return MatchesAccessHash(typed, Stored(kFactoryKey, kDefaultFactory));
}

bool CheckExitPassword(const QString& typed) {
  if (typed.isEmpty()) return false;
  const bool ownPassword =
      !GetPrivateProfileString(kSection, kExitKey, QString(), 200, g_strInfoIni).trimmed().isEmpty();
  // The default's capitals never stand beside a password of one's own.
  const QString upper = ownPassword ? GetPrivateProfileString(kSection, kExitUpperKey, QString(), 200, g_strInfoIni)
                                    : QString::fromLatin1(kDefaultExitUpper);
  return MatchesAccessHash(typed, Stored(kExitKey, kDefaultExit)) || MatchesAccessHash(typed, upper.trimmed());
}

bool SetFactoryAccessCode(const QString& code) { return Write(kFactoryKey, HashAccessCode(code)); }

bool SetExitPassword(const QString& password) {
  return Write(kExitKey, HashAccessCode(password)) && Write(kExitUpperKey, HashAccessCode(password.toUpper()));
}

}  // namespace zeb
