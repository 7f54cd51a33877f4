#pragma once
// The current project, project names and folders, and the files of a machine
// inside the project folder.
//
// Every path is built again from "Info.ini" [Project] FilePath at each call.
// With no project (an empty FilePath, or one without a folder) every builder
// returns the empty text and creates nothing. A machine folder is the project
// folder followed by the machine's MAC text (12 lower-case hexadecimal digits)
// and '/'; an empty MAC text stands for the project folder itself.
#include <QString>

#include <bitset>
#include <cstdint>

// Full path of the project file in use; empty until a project is created or opened.
extern QString CurrentProjectPath;

// --- Settings of "Info.ini" ---
// [Project] FilePath: the current project file; empty when unset.
QString GetProjectFilePath();
// [DevCfgFile] CfgFile: the current device configuration file; empty when unset.
QString GetDeviceConfigFile();

// --- Project names and folders ---
// True for a name that may become a folder under the projects folder: not
// empty, not "." or "..", and without '/', '\\' or NUL. Every name that reaches
// a folder operation (new, open, save, delete) passes this check first.
bool IsSafeProjectName(const QString& name);
// The folder that holds every project: the program folder + "Project/".
QString GetProjectsFolder();
// "Project/<name>/" in the program folder; empty for an unsafe name.
QString GetProjectFolderPath(const QString& name);
// "Project/<name>/<name>.Prj" in the program folder; empty for an unsafe name.
QString GetProjectFilePathFor(const QString& name);
// True when folder (after resolving "." and "..") lies strictly inside the
// projects folder: the only folders a project delete may remove.
bool IsInsideProjectsFolder(const QString& folder);

// 12 lower-case hexadecimal digits of the six MAC bytes.
QString MacTextOf(const uint8_t mac[6]);

// --- Files of a machine folder (each builder creates the machine folder) ---
// "Preset-%d.prt" / "PFile%d.BMP" for n = 0..299; empty outside that range.
QString GetPresetFilePath(int preset, const QString& macText);
QString GetPresetBitmapPath(int preset, const QString& macText);
// The preset files a machine folder holds, from one listing of the folder:
// folder (with its trailing '/') is empty without a project or a MAC text, and
// present[n] is true when "Preset-<n>.prt" is a file there. Creates nothing.
struct PresetFileListing {
  QString folder;
  std::bitset<300> present;
  QString PathOf(int preset) const;  // folder + "Preset-<n>.prt"
};
PresetFileListing ListPresetFiles(const QString& macText);
// n for a file name "Preset-<n>.prt" (n in 0..299, no leading zeros); -1 for
// any other name.
int PresetNumberOfFileName(QStringView name);
QString GetInputNamesFilePath(const QString& macText);       // "InputRenmae.ini"
QString GetBackgroundNamesFilePath(const QString& macText);  // "BackGroundRenmae.ini"
QString GetEthMapFilePath(const QString& macText);           // "EthMpip.ini"
QString GetPresetNamesFilePath(const QString& macText);      // "PresetRename.ini"
QString GetLayerTemplateFilePath(const QString& macText);           // "LayerTemplate.ini"
QString GetLayerZoomTemplateFilePath(const QString& macText);       // "LayerZoomTemplate.ini"
QString GetLayerColorKeyTemplateFilePath(const QString& macText);   // "LayerColorkeyTemplate.ini"
// "InputSrc/InputSrcImage<n+1>.bmp" in the machine folder (empty MAC text: the
// current machine's). Creates the InputSrc folder, not the machine folder.
QString GetInputImagePath(unsigned input, const QString& macText);

// --- One name or flag out of those files (empty / 0 outside the range) ---
QString ReadPresetName(int preset, const QString& macText);             // 0..299
QString ReadInputName(int input);                                       // 0..39, current machine
QString ReadLayerTemplateName(int templateNumber, const QString& macText);           // 0..239
QString ReadLayerZoomTemplateName(int templateNumber, const QString& macText);       // 0..239
QString ReadLayerColorKeyTemplateName(int templateNumber, const QString& macText);   // 0..239
QString ReadBackgroundName(int entry);                                  // 0..39, current machine
// The preset's own flags from its file: 1 main data, 2 AUX data, 0 none.
uint8_t ReadPresetMainFlag(int preset, const QString& macText);
uint8_t ReadPresetAuxFlag(int preset, const QString& macText);

// --- Groups in the current project file ---
// Looks the MAC text up in the keys MAC0..MAC15 of section GROUP<group> of
// the current project file; true with the first matching place.
bool ReadMachineGroup(int group, const QString& macText, int& place);
// Writes GROUP<group> MAC<place>=macText into the current project file;
// nothing without a project.
void WriteGroupMac(const QString& macText, int group, int place);
