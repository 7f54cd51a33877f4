/*
 * Works out the folder and path of the running executable. Both functions ask the environment
 * override first and resolve the process's own link in /proc only without it.
 */
#include "platform/program_dir.h"

#include <QDir>
#include <QFileInfo>
#include <cstdlib>

namespace zeb {

namespace {

QString OverrideFolder() {
  const char* env = std::getenv("ZEB_PROGRAM_DIR");
  if (!env || !*env) return {};
  QString dir = QString::fromLocal8Bit(env);
  if (!dir.endsWith(u'/')) dir += u'/';
  return dir;
}

}  // namespace

QString ProgramFilePath() {
  const QString dir = OverrideFolder();
  if (!dir.isEmpty()) return dir + QStringLiteral("zeb");
  // No fixed buffer: the link is resolved whatever its length.
  return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString ProgramFolder() {
  const QString dir = OverrideFolder();
  if (!dir.isEmpty()) return dir;
  const QString exe = ProgramFilePath();
  const qsizetype slash = exe.lastIndexOf(u'/');
  // An unresolved link gives an empty path without a slash, so the current folder stands in.
  return slash < 0 ? QDir::currentPath() + u'/' : exe.left(slash + 1);
}

}  // namespace zeb
