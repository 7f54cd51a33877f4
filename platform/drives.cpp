/*
 * Lists removable mounts and gives each a pseudo letter. CurrentMounts collects them from the test
 * folder or the mount table, and ListRemovableDrives matches them by root against g_letters, which
 * is shared by the whole process, then adds sizes. FindRemovableDrive and RemovableDriveMask each
 * make a fresh listing, so calling them also updates the letters.
 */
#include "platform/drives.h"

#include <sys/statvfs.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStorageInfo>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>

namespace zeb {

namespace {

constexpr char16_t kFirstLetter = u'D';
constexpr char16_t kLastLetter = u'Z';

struct Mount {
  QString root;  // with trailing '/'
  QString device;
  QString fileSystem;
  QString label;
  std::uint32_t serial = 0;
};

void FillSizes(const QString& root, RemovableDrive& d) {
  struct statvfs st {};
  // On failure the sizes stay 0 and the drive is still listed.
  if (statvfs(QFile::encodeName(root).constData(), &st) != 0) return;
  // Block counts are in units of f_frsize. 7,812,500 blocks of 4096 bytes make 32,000,000,000
  // bytes, hence the cast to 64 bits before multiplying.
  d.totalBytes = static_cast<std::uint64_t>(st.f_blocks) * st.f_frsize;
  d.freeBytes = static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
}

// "ABCD-1234" (FAT) or "0123456789ABCDEF" (NTFS): the low 32 bits of the hex digits.
std::uint32_t SerialFromUuid(const QString& uuid) {
  QString hex;
  for (QChar c : uuid)
    if (c.isDigit() || (c.toUpper() >= u'A' && c.toUpper() <= u'F')) hex += c;
  // Dashes are the only other characters accepted: "ABCD-1234" has 8 digits and 9 - 1 = 8, so it
  // gives 0xABCD1234. "0123456789ABCDEF" gives 0x89ABCDEF.
  if (hex.isEmpty() || hex.size() != uuid.size() - uuid.count(u'-')) return 0;
  return static_cast<std::uint32_t>(hex.right(8).toUInt(nullptr, 16));
}

// The name in /dev/disk/<kind>/ that links to device, or empty.
QString DiskLinkName(const QString& kind, const QString& device) {
  const QDir dir(QStringLiteral("/dev/disk/") + kind);
  // Both sides are resolved to the real device node, so a device given through a link still
  // matches.
  const QString target = QFileInfo(device).canonicalFilePath();
  // QDir::System is needed because the links lead to block devices, which Qt does not list as
  // ordinary files.
  for (const QFileInfo& fi : dir.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
    if (fi.canonicalFilePath() == target) return fi.fileName();
  }
  return {};
}

QString Unescape(const QString& label) {
  // udev writes blanks and other bytes as \xNN in the by-label names.
  QByteArray out;
  const QByteArray in = label.toUtf8();
  for (qsizetype i = 0; i < in.size(); ++i) {
    // The bound makes sure both digits exist. "USB\x20KEY" gives "USB KEY"; i += 3 and the loop's
    // own step pass the four characters.
    if (in[i] == '\\' && i + 3 < in.size() && in[i + 1] == 'x') {
      bool ok = false;
      const int v = in.mid(i + 2, 2).toInt(&ok, 16);
      if (ok) {
        out += static_cast<char>(v);
        i += 3;
        continue;
      }
    }
    out += in[i];
  }
  // Decoded only at the end, since one character may have been written as several escaped bytes.
  return QString::fromUtf8(out);
}

bool IsRemovableBlockDevice(const QString& device) {
  // Mounts without a device node, such as tmpfs or network shares, end here.
  if (!device.startsWith(QStringLiteral("/dev/"))) return false;
  const QString name = QFileInfo(QFileInfo(device).canonicalFilePath()).fileName();
  if (name.isEmpty()) return false;
  // A partition's sysfs folder lies inside its disk's folder.
  QString sys = QFileInfo(QStringLiteral("/sys/class/block/") + name).canonicalFilePath();
  if (sys.isEmpty()) return false;
  // The "removable" file exists for the whole disk only, so for sdb1 the path moves up to sdb.
  if (QFile::exists(sys + QStringLiteral("/partition"))) sys = QFileInfo(sys).path();
  QFile removable(sys + QStringLiteral("/removable"));
  if (removable.open(QIODevice::ReadOnly) && removable.readAll().trimmed() == "1") return true;
  // USB hard disks often report removable as 0, but their sysfs path runs through a folder such as
  // usb1.
  return sys.contains(QStringLiteral("/usb"));
}

std::vector<Mount> CurrentMounts() {
  std::vector<Mount> out;
  if (const char* dir = std::getenv("ZEB_DRIVES_DIR"); dir && *dir) {
    QDir base(QString::fromLocal8Bit(dir));
    for (const QString& name : base.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
      Mount m;
      m.root = base.absoluteFilePath(name) + u'/';
      m.fileSystem = QStringLiteral("FAT32");
      m.label = name;
      // A checksum of the name gives a folder the same serial in each run.
      m.serial = qChecksum(name.toUtf8());
      out.push_back(m);
    }
    return out;
  }
  for (const QStorageInfo& s : QStorageInfo::mountedVolumes()) {
    const QString device = QString::fromLocal8Bit(s.device());
    if (!s.isValid() || !IsRemovableBlockDevice(device)) continue;
    Mount m;
    m.root = s.rootPath();
    if (!m.root.endsWith(u'/')) m.root += u'/';
    m.device = device;
    m.fileSystem = QString::fromLocal8Bit(s.fileSystemType());
    m.label = Unescape(DiskLinkName(QStringLiteral("by-label"), device));
    m.serial = SerialFromUuid(DiskLinkName(QStringLiteral("by-uuid"), device));
    out.push_back(m);
  }
  // Makes the letters of drives found together independent of the mount table's order.
  std::sort(out.begin(), out.end(), [](const Mount& a, const Mount& b) { return a.root < b.root; });
  return out;
}

// Letters given so far, by mount root; a root keeps its letter while mounted.
std::mutex g_lettersLock;
// Guarded by g_lettersLock. The key is the mount root, so a disk mounted elsewhere counts as new.
std::map<QString, QChar> g_letters;

}  // namespace

std::vector<RemovableDrive> ListRemovableDrives() {
  const std::vector<Mount> mounts = CurrentMounts();
  std::lock_guard lock(g_lettersLock);
  // Forget the letters of drives that went away.
  std::erase_if(g_letters, [&](const auto& kv) {
    return std::none_of(mounts.begin(), mounts.end(), [&](const Mount& m) { return m.root == kv.first; });
  });
  std::vector<RemovableDrive> out;
  for (const Mount& m : mounts) {
    auto it = g_letters.find(m.root);
    if (it == g_letters.end()) {
      // Takes the lowest free letter: with D and F in use, the loop stops at E.
      char16_t free = kFirstLetter;
      while (free <= kLastLetter &&
             std::any_of(g_letters.begin(), g_letters.end(), [&](const auto& kv) { return kv.second == QChar(free); }))
        ++free;
      // With all 23 letters in use the drive is left out of the list; a later call tries it again.
      if (free > kLastLetter) continue;  // more drives than letters
      it = g_letters.emplace(m.root, QChar(free)).first;
    }
    RemovableDrive d;
    d.letter = it->second;
    d.root = m.root;
    d.label = m.label;
    d.fileSystem = m.fileSystem;
    d.serial = m.serial;
    FillSizes(m.root, d);
    out.push_back(d);
  }
  // The mounts came sorted by root, but callers get the drives by letter.
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.letter < b.letter; });
  return out;
}

std::optional<RemovableDrive> FindRemovableDrive(QChar letter) {
  for (const auto& d : ListRemovableDrives())
    if (d.letter == letter.toUpper()) return d;
  return std::nullopt;
}

std::uint32_t RemovableDriveMask() {
  std::uint32_t mask = 0;
  // 'D' sets bit 3 and 'Z' bit 25, so the mask fits in 32 bits.
  for (const auto& d : ListRemovableDrives()) mask |= 1u << (d.letter.unicode() - u'A');
  return mask;
}

}  // namespace zeb
