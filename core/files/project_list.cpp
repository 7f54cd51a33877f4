// Projects: the project list in "Info.ini", the projects on disk and deletes.
#include "core/files/project_list.h"

#include <QDir>
#include <QFile>
#include <QDirIterator>
#include <QFileInfo>

#include "core/files/app_paths.h"
#include "core/files/folder_utils.h"
#include "core/files/ini.h"
#include "core/files/path_utils.h"
#include "core/files/project_paths.h"
#include "core/log.h"
#include "platform/profile.h"

namespace {

// Keeps the numbered list of project names in the ini file and finds, creates, copies and deletes
// projects on disk. CollectProjectFiles only returns the names it finds, and the deletes and the
// copy leave the stored list as it is, so a caller that changes the disk must also call
// WriteProjectList. The deletes and the copy judge their success by looking at the disk again
// afterwards.
constexpr int kMostProjects = 100000;  // a hand-edited count cannot make the list endless

const QString kNumSection = QStringLiteral("ProjectNum");
const QString kPathSection = QStringLiteral("ProjectPath");

}  // namespace

QString InfoIniFilePath() { return g_strInfoIni.isEmpty() ? GetModuleFolder() + QStringLiteral("Info.ini") : g_strInfoIni; }

QString ReadProjectListName(int index) {
  return index < 0 ? QString() : IniRead(InfoIniFilePath(), kPathSection, FormatIndexedKey(kPathSection, index));
}

void SetProjectFilePath(const QString& path) { IniWrite(InfoIniFilePath(), QStringLiteral("Project"), QStringLiteral("FilePath"), path); }

QStringList ReadProjectList() {
  const QString info = InfoIniFilePath();
  const int count = zeb::GetPrivateProfileInt(kNumSection, kNumSection, 0, info);
  QStringList names;
  // U+FFFF is not a valid character of a text, so it tells a missing key from one with an empty
  // value, which stays in the list. With a count of 5 and keys 0, 1 and 3, the loop stops at 2 and
  // returns two names.
  const QString missing(QChar(0xFFFF));
  for (int i = 0; i < count && i < kMostProjects; ++i) {
    const QString name = zeb::GetPrivateProfileString(kPathSection, FormatIndexedKey(kPathSection, i), missing, 1 << 16, info);
    if (name == missing) {
      qCInfo(lcFiles) << "project list cut to" << i << "names: ProjectNum says" << count;
      break;
    }
    names << name;
  }
  return names;
}

void WriteProjectList(const QStringList& names) {
  const QString info = InfoIniFilePath();
  // Going from five names to three would otherwise leave keys 3 and 4 behind, and a later, larger
  // count would bring them back.
  zeb::DeletePrivateProfileSection(kPathSection, info);
  for (int i = 0; i < names.size(); ++i) IniWrite(info, kPathSection, FormatIndexedKey(kPathSection, i), names[i]);
  IniWrite(info, kNumSection, kNumSection, FormatInt(int(names.size())));
}

QStringList CollectProjectFiles() {
  QStringList names;
  // QDirIterator does not follow links into folders unless told to; hidden
  // entries are left out as the folder copy leaves them out.
  QDirIterator it(GetProjectsFolder(), QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    const QFileInfo info = it.fileInfo();
    // The match is case-sensitive and may fall anywhere in the name: "a.Prj.bak" is taken, "a.prj"
    // is not.
    if (info.isSymLink() || !info.fileName().contains(QStringLiteral(".Prj"))) continue;
    const QString title = GetPathFileTitle(info.fileName());
    if (!IsSafeProjectName(title)) {
      // A name from a copied-in drive could hold a line end: never listed, never written to Info.ini.
      qCWarning(lcFiles) << "project file skipped, its name cannot be a project name:" << info.filePath();
      continue;
    }
    // Two files with the same title in different folders give the name twice, in whatever order
    // the iterator meets them.
    names << title;
  }
  return names;
}

bool DeleteProjectFolder(const QString& name) {
  const QString folder = GetProjectFolderPath(name);
  if (folder.isEmpty() || !IsInsideProjectsFolder(folder)) return false;
  // Without the trailing '/' the path names the entry itself; with it, a link could be resolved to
  // its target.
  const QFileInfo info(folder.chopped(1));
  // exists() follows links and is false for a dangling one, so isSymLink() is needed to notice it.
  if (!info.exists() && !info.isSymLink()) return true;
  // isDir() is also true for a link to a folder, so the link test keeps DeleteFolder from being
  // given one.
  if (info.isSymLink() || !info.isDir()) {
    // A link or file in a project's place: only the entry itself goes.
    QFile::remove(folder.chopped(1));
  } else {
    DeleteFolder(folder);
  }
  // A new QFileInfo is needed because the first one may still hold what it cached before the
  // delete.
  const QFileInfo after(folder.chopped(1));
  const bool gone = !after.exists() && !after.isSymLink();
  if (!gone) qCWarning(lcFiles) << "project folder not deleted:" << folder;
  return gone;
}

bool DeleteAllProjectFolders() {
  const QString root = GetProjectsFolder();
  if (!QFileInfo(root).isDir()) QDir().mkdir(root);
  DeleteFolderContents(root);
  QDir().mkdir(root);
  // Hidden and System make hidden entries and broken links count as leftovers too.
  const bool empty = QDir(root).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  if (!empty) qCWarning(lcFiles) << "projects folder not emptied:" << root;
  return empty;
}

bool CreateEmptyProjectFile(const QString& path) {
  if (path.isEmpty()) return false;
  QFile file(path);
  // NewOnly makes the open fail when the file exists, so testing and creating are one step;
  // WriteOnly alone would cut an existing project to nothing.
  if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
    const bool ok = file.write("\xFF\xFE", 2) == 2 && file.flush();
    file.close();
    if (!ok) {
      // The file is this call's own: a failed start leaves none behind.
      qCWarning(lcFiles) << "empty project file not written:" << path;
      QFile::remove(path);
    }
    return ok;
  }
  const QFileInfo info(path);
  if (!info.isFile()) qCWarning(lcFiles) << "empty project file not created:" << path << file.errorString();
  return info.isFile();
}

bool CopyProjectsFolder(const QString& from, const QString& to, QStringList* skipped) {
  const QFileInfo source(from);
  if (!source.isDir() || source.isSymLink()) {
    qCWarning(lcFiles) << "projects not copied: no folder" << from;
    return false;
  }
  if (!QFileInfo(to).isDir() && !QDir().mkpath(to)) {
    qCWarning(lcFiles) << "projects not copied: folder not created" << to;
    return false;
  }
  QStringList failed;
  if (CopyFolder(from, to, &failed) == 0) {
    qCWarning(lcFiles) << "projects not copied: folder not listed" << from;
    return false;
  }
  // The earlier returns leave the caller's list untouched, so it tells something only once the
  // copy itself has run.
  if (skipped) *skipped = failed;
  if (!failed.isEmpty()) {
    qCWarning(lcFiles) << "projects copy incomplete:" << failed.size() << "entries not copied, the first" << failed.front();
    return false;
  }
  // What the copy would have taken: regular files below real folders, names
  // not beginning with '.'.
  const QDir fromDir(from);
  // Folders still to visit, relative to the source; the empty text is the source itself. Visiting
  // "" adds "A", and visiting "A" then checks "A/A.Prj".
  QStringList pending{QString()};
  while (!pending.isEmpty()) {
    const QString rel = pending.takeLast();
    const QDir dir(fromDir.filePath(rel));
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    for (const QFileInfo& e : entries) {
      if (e.isSymLink() || e.fileName().startsWith(u'.')) continue;
      const QString entryRel = rel.isEmpty() ? e.fileName() : rel + u'/' + e.fileName();
      if (e.isDir()) {
        pending << entryRel;
        continue;
      }
      if (!e.isFile()) continue;
      const QFileInfo copied(QDir(to).filePath(entryRel));
      // Only presence and size are compared, not the bytes, and extra files in the target are not
      // looked for.
      if (!copied.isFile() || copied.isSymLink() || copied.size() != e.size()) {
        qCWarning(lcFiles) << "projects copy incomplete:" << entryRel << "missing in" << to;
        return false;
      }
    }
  }
  return true;
}
