#pragma once
// A large file that costs no disk: its first bytes written, the rest a hole.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace zeb::test {

inline constexpr qint64 kThreeGiB = qint64(3) << 30;

// A file of `size` bytes at path (its folder made) that starts with head.
inline bool MakeSparseFile(const QString& path, const QByteArray& head, qint64 size) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return f.write(head) == head.size() && f.resize(size);
}

}  // namespace zeb::test
