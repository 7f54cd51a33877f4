#include "core/files/folder_utils.h"

#include <QFile>
#include <QStringList>
#include <filesystem>

#include "core/log.h"
#include "platform/drives.h"

namespace fs = std::filesystem;

namespace {

// Without trailing separators: "dir/" would resolve a link named dir.
fs::path ToPath(const QString& s) {
  std::string p = QFile::encodeName(s).toStdString();
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return fs::path(p);
}

bool IsRealDirectory(const fs::path& p) {
  std::error_code ec;
  return fs::symlink_status(p, ec).type() == fs::file_type::directory;
}

QString Shown(const fs::path& p) { return QFile::decodeName(QByteArray::fromStdString(p.string())); }

void LogFailure(const char* what, const fs::path& p, const std::error_code& ec) {
  qCWarning(lcFiles).noquote() << what << Shown(p) + QLatin1Char(':') << QString::fromStdString(ec.message());
}

bool StartsWithDot(const fs::path& name) {
  const std::string s = name.string();
  return !s.empty() && s[0] == '.';
}

// The Linux counterpart of clearing a read-only attribute: the owner may
// write (a folder must be writable for its entries to go). Never through a link.
void MakeWritable(const fs::path& p) {
  std::error_code ec;
  if (fs::symlink_status(p, ec).type() == fs::file_type::symlink) return;
  fs::permissions(p, fs::perms::owner_write, fs::perm_options::add | fs::perm_options::nofollow, ec);
}

int DeleteContents(const fs::path& folder) {
  // A link in place of the folder is not a folder we may empty.
  if (!IsRealDirectory(folder)) return 0;
  MakeWritable(folder);
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return 0;
  int result = 1;
  // Every entry goes, hidden ones too: a folder that keeps one cannot be removed.
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    const fs::path path = it->path();
    std::error_code rc;
    if (IsRealDirectory(path)) DeleteContents(path);
    // Files, links (the link itself, never its target) and anything else.
    result = fs::remove(path, rc) ? 1 : 0;
    if (rc) LogFailure("not deleted:", path, rc);
  }
  if (ec) {  // the listing broke off
    LogFailure("folder listing broke off:", folder, ec);
    return result;
  }
  if (!fs::remove(folder, ec) && ec) LogFailure("folder not deleted:", folder, ec);
  return 1;
}

// Copies a file or a whole tree. Links are skipped: a copied link could later
// lead a write of the program outside its folder. Only regular files and
// folders are copied (a pipe or device would block or leak). False when
// anything that should have been copied was not; its path goes to failed.
bool CopyTree(const fs::path& from, const fs::path& to, QStringList* failed) {
  auto fail = [&](const char* what, const fs::path& p, const std::error_code& ec) {
    LogFailure(what, p, ec);
    if (failed) failed->append(Shown(p));
    return false;
  };
  std::error_code ec;
  const fs::file_type type = fs::symlink_status(from, ec).type();
  if (ec) return fail("not copied:", from, ec);
  const fs::file_type targetType = fs::symlink_status(to, ec).type();
  const bool targetIsLink = targetType == fs::file_type::symlink;
  if (type == fs::file_type::directory) {
    if (targetIsLink || (targetType != fs::file_type::not_found && targetType != fs::file_type::directory))
      fs::remove(to, ec);
    fs::create_directories(to, ec);
    if (!IsRealDirectory(to)) return fail("folder not copied, no folder at the target:", to, ec);
    fs::directory_iterator it(from, ec);
    if (ec) return fail("folder not copied:", from, ec);
    bool ok = true;
    for (; it != fs::directory_iterator(); it.increment(ec)) ok = CopyTree(it->path(), to / it->path().filename(), failed) && ok;
    if (ec) return fail("folder listing broke off:", from, ec);
    return ok;
  }
  if (type == fs::file_type::regular) {
    if (to.has_parent_path()) fs::create_directories(to.parent_path(), ec);
    if (targetIsLink) fs::remove(to, ec);  // replace the link, never write through it
    if (!fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec) || ec) return fail("not copied:", from, ec);
    return true;
  }
  qCInfo(lcFiles).noquote() << "not copied, neither a regular file nor a folder:" << Shown(from);
  return true;
}

// A hidden name beside path that no copy or listing takes: ".<name>.<tag>-N".
fs::path HiddenBeside(const fs::path& path, const char* tag) {
  for (int n = 0;; ++n) {
    fs::path p = path.parent_path() / ("." + path.filename().string() + "." + tag + "-" + std::to_string(n));
    std::error_code ec;
    if (fs::symlink_status(p, ec).type() == fs::file_type::not_found) return p;
  }
}

// Copies one entry of a folder copy: the whole copy is made beside the
// destination and takes its place only when complete, so a failure (a full
// disk, an unreadable file) leaves what the destination held as it was.
bool CopyEntryBeside(const fs::path& from, const fs::path& dest, QStringList* failed) {
  const fs::path staging = HiddenBeside(dest, "zebcopy");
  std::error_code ec;
  if (!CopyTree(from, staging, failed)) {
    if (IsRealDirectory(staging)) DeleteContents(staging);
    fs::remove(staging, ec);
    return false;
  }
  const fs::file_type destType = fs::symlink_status(dest, ec).type();
  if (destType == fs::file_type::directory && IsRealDirectory(staging)) {
    // A folder is replaced, not merged: the old one steps aside, then goes.
    const fs::path old = HiddenBeside(dest, "zebold");
    fs::rename(dest, old, ec);
    if (ec) {
      LogFailure("not replaced:", dest, ec);
      DeleteContents(staging);
      if (failed) failed->append(Shown(dest));
      return false;
    }
    fs::rename(staging, dest, ec);
    if (ec) {
      LogFailure("not replaced, the old folder is put back:", dest, ec);
      std::error_code back;
      fs::rename(old, dest, back);
      DeleteContents(staging);
      if (failed) failed->append(Shown(dest));
      return false;
    }
    DeleteContents(old);
    return true;
  }
  // Another kind of entry in its place goes (a link itself, never its target).
  if (destType == fs::file_type::directory) DeleteContents(dest);
  else if (destType != fs::file_type::not_found && destType != fs::file_type::regular) fs::remove(dest, ec);
  fs::rename(staging, dest, ec);  // a file replaces a file in one step
  if (ec) {
    LogFailure("not replaced:", dest, ec);
    if (IsRealDirectory(staging)) DeleteContents(staging);
    fs::remove(staging, ec);
    if (failed) failed->append(Shown(dest));
    return false;
  }
  return true;
}

}  // namespace

int DeleteFolderContents(const QString& folder) { return DeleteContents(ToPath(folder)); }

bool DeleteFolder(const QString& folder) {
  if (DeleteFolderContents(folder) == 0) return false;
  std::error_code ec;
  fs::remove(ToPath(folder), ec);
  return true;
}

int CopyFolder(const QString& source, const QString& target, QStringList* failed) {
  const fs::path from = ToPath(source);
  const fs::path to = ToPath(target);
  if (!IsRealDirectory(from)) return 0;
  std::error_code ec;
  fs::directory_iterator it(from, ec);
  if (ec) return 0;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    const fs::path name = it->path().filename();
    if (StartsWithDot(name)) continue;
    CopyEntryBeside(it->path(), to / name, failed);
  }
  if (ec) {
    LogFailure("folder listing broke off:", from, ec);
    if (failed) failed->append(Shown(from));
  }
  return 1;
}

void CopyOneFile(const QString& from, const QString& to) { CopyTree(ToPath(from), ToPath(to), nullptr); }

QChar DriveLetterFromMask(std::uint32_t mask) {
  int bit = 0;
  while (bit < 26 && !(mask & (1u << bit))) ++bit;
  return QChar(static_cast<char16_t>(u'A' + bit));
}

namespace {

// Hundredths (or thousandths) of a unit, truncated as the texts have always shown them.
int Fraction(std::uint64_t remainder, double divisor) {
  return static_cast<int>(static_cast<double>(static_cast<float>(remainder)) / divisor);
}

QString Fmt(const char* format, auto... args) { return QString::asprintf(format, args...); }

}  // namespace

QString FormatByteSize(std::uint64_t n, int kind) {
  using u64 = unsigned long long;
  switch (kind) {
    case 0: {
      const u64 g = n / 1000000000ull, m = n % 1000000000ull / 1000000ull, k = n % 1000000ull / 1000ull, b = n % 1000ull;
      if (g > 0) return Fmt("%llu,%03llu,%03llu,%03llu B", g, m, k, b);
      if (m > 0) return Fmt("%llu,%03llu,%03llu B", m, k, b);
      if (k > 0) return Fmt("%llu,%03llu B", k, b);
      if (b > 0) return Fmt("%llu B", b);
      return QStringLiteral("0 B");
    }
    case 1: {
      const u64 a = n / 1024000000ull, bk = n % 1024000000ull / 1024000ull, c = n % 1024000ull / 1024ull,
                d = n % 1024ull;
      const int f = Fraction(d, 10.24);
      if (a > 0) return Fmt("%llu,%03llu,%03llu.%02d K", a, bk, c, f);
      if (bk > 0) return Fmt("%llu,%03llu.%02d K", bk, c, f);
      if (c > 0) return Fmt("%llu.%02d K", c, f);
      if (d > 0) return Fmt("0.%02d K", f);
      return QStringLiteral("0.0 K");
    }
    case 2: {
      const u64 a = n / 1048576000ull, bm = n % 1048576000ull / 1048576ull, c = n % 1048576ull / 1024ull;
      const int f = Fraction(c, 10.24);
      if (a > 0) return Fmt("%llu,%03llu.%02d M", a, bm, f);
      if (bm > 0) return Fmt("%llu.%02d M", bm, f);
      if (c > 0) return Fmt("0.%02d M", f);
      return QStringLiteral("0.0 K");
    }
    case 3: {
      const u64 a = n >> 30, bg = (n & ((1ull << 30) - 1)) >> 20;
      const int f = Fraction(bg, 10.24);
      if (a > 0) return Fmt("%llu.%02d G", a, f);
      if (bg > 0) return Fmt("0.%02d G", f);
      return QStringLiteral("0.0 G");
    }
    case 4: {
      // Whole T with thousandths of a T; below one T the thousandths alone, with the unit G
      // as the texts of this kind have always read.
      const u64 a = n >> 40, bt = (n & ((1ull << 40) - 1)) >> 30;
      const int f = Fraction(bt, 1.024);
      if (a > 0) return Fmt("%llu.%03d T", a, f);
      if (bt > 0) return Fmt("0.%03d G", f);
      return QStringLiteral("0.0 G");
    }
    default:
      return {};
  }
}

QString GetDriveInfoText(QChar letterIn, int kind) {
  const char c = static_cast<char>(letterIn.unicode() & 0xFF);
  if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return QStringLiteral(u"驱动器参数无效!");
  const QString letter(QChar::fromLatin1(c));
  const std::optional<zeb::RemovableDrive> drive = zeb::FindRemovableDrive(QChar::fromLatin1(c).toUpper());
  const std::uint64_t totalMiB = drive ? drive->totalBytes >> 20 : 0;
  const std::uint64_t freeMiB = drive ? drive->freeBytes >> 20 : 0;
  auto gb = [](std::uint64_t mib) { return QString::number(static_cast<float>(mib) / 1024, 'f', 2); };
  switch (kind) {
    case 0:
      return QStringLiteral(u"驱动器 %1 的名字为:%2.").arg(letter, drive ? drive->label : QString());
    case 1:
      if (drive && drive->serial != 0)
        return QStringLiteral(u"驱动器 %1 的序列号为:%2.").arg(letter, QString::number(drive->serial, 16).toUpper());
      return QStringLiteral(u"获取驱动器序列号失败!");
    case 2:
      if (drive && !drive->fileSystem.isEmpty())
        return QStringLiteral(u"驱动器 %1 的文件系统为:%2.").arg(letter, drive->fileSystem);
      return QStringLiteral(u"获取驱动器文件系统失败!");
    case 3:
      if (!drive) return QStringLiteral(u"获取驱动器类型时参数设置错误!");
      return QStringLiteral("Driver %1 Of Type:%2.").arg(letter, QStringLiteral("Removable Disk"));
    case 4:
      if (totalMiB != 0) return QStringLiteral(u"驱动器 %1 的总大小为:%2GB.").arg(letter, gb(totalMiB));
      return QStringLiteral(u"获取驱动器总大小失败!");
    case 5:
      if (freeMiB != 0) return QStringLiteral(u"驱动器 %1 的剩余大小为:%2GB.").arg(letter, gb(freeMiB));
      return QStringLiteral(u"获取驱动器剩余大小失败!");
    default:
      return QStringLiteral(u"获取驱动器信息时参数设置错误!");
  }
}
