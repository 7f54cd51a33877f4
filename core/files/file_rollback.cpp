// Files: keeping files as they were and putting them back after a failed group of writes.
#include "core/files/file_rollback.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include "core/log.h"
#include "platform/file_io.h"
#include "platform/profile.h"

namespace zeb {

bool FileRollback::Keep(const QString& path, std::int64_t limit) {
  for (const Kept& k : kept_)
    if (k.path == path) return true;
  Kept k;
  k.path = path;
  const char* why = "";
  switch (ReadRegularFile(path, limit, k.bytes, &why)) {
    case FileReadResult::ok: k.existed = true; break;
    case FileReadResult::missing:
      // A dangling link or anything else without a regular file behind it is no absence.
      if (QFileInfo(path).isSymLink()) {
        qCWarning(lcFiles) << "not written, a link to nothing stands there:" << path;
        return false;
      }
      break;
    case FileReadResult::refused:
    case FileReadResult::failed:
      qCWarning(lcFiles) << "not written, its present content cannot be kept:" << path << ReasonText(why, errno);
      return false;
  }
  kept_.push_back(std::move(k));
  return true;
}

bool FileRollback::Restore() {
  bool all = true;
  for (auto k = kept_.rbegin(); k != kept_.rend(); ++k) {
    const char* why = "";
    bool ok = true;
    if (k->existed) {
      ok = ReplaceFileContent(k->path, k->bytes, &why);
      if (!ok) qCWarning(lcFiles) << "not put back as it was:" << k->path << ReasonText(why, errno);
    } else if (QFileInfo::exists(k->path) || QFileInfo(k->path).isSymLink()) {
      ok = QFile::remove(k->path);
      if (!ok) qCWarning(lcFiles) << "not taken back:" << k->path;
    }
    InvalidateProfileCache(k->path);
    all = all && ok;
  }
  kept_.clear();
  return all;
}

}  // namespace zeb
