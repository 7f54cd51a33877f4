#include "core/files/project_paths.h"

#include <QDir>

#include "core/files/app_paths.h"
#include "core/files/ini.h"
#include "core/files/path_utils.h"

QString CurrentProjectPath;

namespace {

QString InfoIniPath() { return g_strInfoIni.isEmpty() ? GetModuleFolder() + QStringLiteral("Info.ini") : g_strInfoIni; }

// The project file that "Info.ini" names as the current one.
QString InfoProjectFile() { return IniRead(InfoIniPath(), QStringLiteral("Project"), QStringLiteral("FilePath")); }

}  // namespace

QString GetEthMapFilePath(const QString& macText) {
  // Without a current project there is no folder to read from or create in.
  const QString folder = GetPathFolder(InfoProjectFile());
  if (folder.isEmpty()) return QString();
  if (macText.isEmpty()) return folder + QStringLiteral("EthMpip.ini");
  QDir(folder).mkdir(macText);
  return folder + macText + QStringLiteral("/EthMpip.ini");
}

bool ReadMachineGroup(int group, const QString& macText, int& place) {
  // An empty MAC text would match every missing key.
  if (macText.isEmpty()) return false;
  const QString file = InfoProjectFile();
  if (file.isEmpty()) return false;
  const QString section = FormatIndexedKey(QStringLiteral("GROUP"), group);
  for (int p = 0; p < 16; ++p) {
    if (IniRead(file, section, FormatIndexedKey(QStringLiteral("MAC"), p)) == macText) {
      place = p;
      return true;
    }
  }
  return false;
}
