// Projects: the project list in "Info.ini", the projects on disk and deletes.
#include "core/files/project_list.h"

#include <QDir>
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

constexpr int kMostProjects = 100000;  // a hand-edited count cannot make the list endless

QString InfoIniPath() { return g_strInfoIni.isEmpty() ? GetModuleFolder() + QStringLiteral("Info.ini") : g_strInfoIni; }

const QString kNumSection = QStringLiteral("ProjectNum");
const QString kPathSection = QStringLiteral("ProjectPath");

}  // namespace

QStringList ReadProjectList() {
  const QString info = InfoIniPath();
  const int count = zeb::GetPrivateProfileInt(kNumSection, kNumSection, 0, info);
  QStringList names;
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
  const QString info = InfoIniPath();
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
    if (info.isSymLink() || !info.fileName().contains(QStringLiteral(".Prj"))) continue;
    const QString title = GetPathFileTitle(info.fileName());
    if (!IsSafeProjectName(title)) continue;
    names << title;
  }
  return names;
}

bool DeleteProjectFolder(const QString& name) {
  const QString folder = GetProjectFolderPath(name);
  if (folder.isEmpty() || !IsInsideProjectsFolder(folder)) return false;
  const QFileInfo info(folder.chopped(1));
  if (!info.exists() && !info.isSymLink()) return true;
  if (info.isSymLink() || !info.isDir()) {
    // A link or file in a project's place: only the entry itself goes.
    QFile::remove(folder.chopped(1));
  } else {
    DeleteFolder(folder);
  }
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
  const bool empty = QDir(root).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  if (!empty) qCWarning(lcFiles) << "projects folder not emptied:" << root;
  return empty;
}
