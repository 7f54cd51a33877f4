#pragma once
// Files a reader must refuse without blocking: a link to /dev/zero, a FIFO, and
// a sparse 200 MB file that starts like a settings file.
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QString>

namespace zeb::test {

enum class SpecialFile { zeroLink, fifo, huge };
inline constexpr qint64 kHugeFileBytes = 200LL * 1024 * 1024;

// Makes path as kind; false when it cannot be made.
inline bool MakeSpecialFile(const QString& path, SpecialFile kind) {
  const QByteArray name = QFile::encodeName(path);
  switch (kind) {
    case SpecialFile::zeroLink:
      return ::symlink("/dev/zero", name.constData()) == 0;
    case SpecialFile::fifo:
      return ::mkfifo(name.constData(), 0600) == 0;
    case SpecialFile::huge: {
      QFile f(path);
      if (!f.open(QIODevice::WriteOnly)) return false;
      f.write("[Setting]\r\nLanguage=English\r\n");
      return f.resize(kHugeFileBytes);  // sparse: it takes no room
    }
  }
  return false;
}

// Whether path is still what MakeSpecialFile made.
inline bool IsStillSpecialFile(const QString& path, SpecialFile kind) {
  struct stat st {};
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return false;
  switch (kind) {
    case SpecialFile::zeroLink: return S_ISLNK(st.st_mode) && QFile::symLinkTarget(path) == "/dev/zero";
    case SpecialFile::fifo: return S_ISFIFO(st.st_mode);
    case SpecialFile::huge: return S_ISREG(st.st_mode) && st.st_size == kHugeFileBytes;
  }
  return false;
}

}  // namespace zeb::test
