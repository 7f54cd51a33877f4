/*
 * Splits paths purely as text; folder and file name are cut at the same separator, so joined they
 * give the path back.
 */
#include "core/files/path_utils.h"

#include "platform/program_dir.h"

namespace {

// An absent separator counts as -1, so the larger index wins: 3 for "a/b\c".
qsizetype LastSeparator(const QString& path) {
  return std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
}

}  // namespace

QString GetModulePath() { return zeb::ProgramFilePath(); }

QString GetModuleFolder() { return zeb::ProgramFolder(); }

QString GetPathFolder(const QString& path) {
  const qsizetype p = LastSeparator(path);
  return p < 0 ? QString() : path.left(p + 1);
}

QString GetPathFileName(const QString& path) {
  const qsizetype p = LastSeparator(path);
  return p < 0 ? path : path.mid(p + 1);
}

QString GetPathFileTitle(const QString& path) {
  const QString name = GetPathFileName(path);
  // Folder dots are already gone; a leading dot gives an empty title.
  const qsizetype dot = name.indexOf(u'.');
  return dot < 0 ? name : name.left(dot);
}
