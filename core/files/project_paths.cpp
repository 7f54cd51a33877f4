// Projects: the current project in "Info.ini", project names and folders,
// the machine folders and the small readers of their files.
#include "core/files/project_paths.h"

#include <QDir>
#include <QFileInfo>

#include "core/files/app_paths.h"
#include "core/files/ini.h"
#include "core/files/path_utils.h"
#include "core/log.h"
#include "core/system_context.h"
#include "platform/profile.h"

// Builds the paths of project, machine and preset files from the project path in the ini file, a
// MAC text and a number, and reads single names and flags out of those files. Builders that go
// through MachineFile create the machine folder on the way, so merely asking for a path can change
// the disk. An empty path means that none could be built, and the readers turn it into an empty
// name or 0. The functions here go by the ini file and not by CurrentProjectPath, so setting that
// variable alone does not move any path.
QString CurrentProjectPath;

namespace {

// Must not exceed the size of the bitset in PresetFileListing, since set() throws for a position
// beyond it.
constexpr int kPresets = 300;
constexpr int kTemplates = 240;
constexpr int kNamedEntries = 40;
constexpr int kNameBuffer = 256;  // a stored name reads cut to 255 characters

// Must choose the same file as InfoIniFilePath in the project list, which writes the FilePath that
// is read here.
QString InfoIniPath() { return g_strInfoIni.isEmpty() ? GetModuleFolder() + QStringLiteral("Info.ini") : g_strInfoIni; }

// The project folder of the current project; empty without one.
QString ProjectFolder() { return GetPathFolder(GetProjectFilePath()); }

// The text becomes a folder name, so separators and dots must not pass. Upper case is refused as
// well, which matches what MacTextOf writes: "0a1b2c3d4e5f" passes, "0A1B2C3D4E5F" does not.
bool IsMacText(const QString& mac) {
  if (mac.size() != 12) return false;
  for (QChar c : mac)
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
  return true;
}

// The machine folder (with its trailing '/'), made when missing; empty when
// there is no project or the MAC text is not one.
QString MachineFolder(const QString& macText, bool create) {
  const QString folder = ProjectFolder();
  if (folder.isEmpty()) return QString();
  if (macText.isEmpty()) return folder;
  if (!IsMacText(macText)) {
    qCInfo(lcFiles) << "machine folder refused: not a MAC text" << macText;
    return QString();
  }
  const QString machine = folder + macText + u'/';
  // mkdir makes one level only, so the project folder must already exist. After a failure the path
  // is still returned, and the caller notices only when it uses the file.
  if (create && !QFileInfo(machine).isDir() && !QDir().mkdir(machine))
    qCInfo(lcFiles) << "machine folder not created:" << machine;
  return machine;
}

QString MachineFile(const QString& macText, const QString& name) {
  const QString folder = MachineFolder(macText, true);
  return folder.isEmpty() ? QString() : folder + name;
}

// With needFile set, a missing file ends the read before the profile reader is called; the result
// is empty either way when the key is absent.
QString ReadName(const QString& file, const QString& section, const QString& key, bool needFile) {
  if (file.isEmpty()) return QString();
  if (needFile && !QFileInfo(file).isFile()) return QString();
  return zeb::GetPrivateProfileString(section, key, QString(), kNameBuffer, file);
}

// Nothing is cached: each call builds the path and reads the file again. GatherProjectCommonData
// makes up to 600 such calls, two for each of 300 presets, when no flags source is set.
uint8_t ReadFlag(int preset, const QString& macText, const char* section) {
  if (preset < 0 || preset >= kPresets) return 0;
  const QString file = GetPresetFilePath(preset, macText);
  if (file.isEmpty()) return 0;
  // The key carries the preset's own number, so a file copied from "Preset-7.prt" to
  // "Preset-8.prt" reads as 0 until its key is renamed too.
  const int value =
      zeb::GetPrivateProfileInt(QLatin1String(section), FormatIndexedKey(QStringLiteral("Preset-"), preset), 0, file);
  // Only the low byte is kept: a stored 258 comes back as 2.
  return uint8_t(value);
}

}  // namespace

QString GetProjectFilePath() { return IniRead(InfoIniPath(), QStringLiteral("Project"), QStringLiteral("FilePath")); }

QString GetDeviceConfigFile() { return IniRead(InfoIniPath(), QStringLiteral("DevCfgFile"), QStringLiteral("CfgFile")); }

// A separator would let the name reach another folder, and a line end would split its entry in the
// ini file. Dots are refused only as the whole name, so "a..b" passes.
bool IsSafeProjectName(const QString& name) {
  if (name.isEmpty() || name == u"." || name == u"..") return false;
  for (QChar c : name)
    if (c == u'/' || c == u'\\' || c == u'\r' || c == u'\n' || c.unicode() == 0) return false;
  return true;
}

// The trailing '/' is relied on: GetProjectFolderPath appends the name directly.
QString GetProjectsFolder() { return GetModuleFolder() + QStringLiteral("Project/"); }

QString GetProjectFolderPath(const QString& name) {
  if (!IsSafeProjectName(name)) {
    qCInfo(lcFiles) << "project name refused:" << name;
    return QString();
  }
  return GetProjectsFolder() + name + u'/';
}

QString GetProjectFilePathFor(const QString& name) {
  const QString folder = GetProjectFolderPath(name);
  return folder.isEmpty() ? QString() : folder + name + QStringLiteral(".Prj");
}

// The comparison includes the '/' after the root, so with the root "/app/Project" neither
// "/app/Project2" nor the root itself passes, and "/app/Project/../x" is cleaned to "/app/x" and
// refused. Only the text is compared; links are not resolved, which is why DeleteProjectFolder
// tests for them itself.
bool IsInsideProjectsFolder(const QString& folder) {
  if (folder.isEmpty()) return false;
  const QString root = QDir::cleanPath(GetProjectsFolder());
  const QString path = QDir::cleanPath(QDir(root).absoluteFilePath(folder));
  return path.startsWith(root + u'/') && path.size() > root.size() + 1;
}

// Padding each byte to two digits (10 becomes "0a") gives the 12 characters that IsMacText
// demands.
QString MacTextOf(const uint8_t mac[6]) {
  return QString::asprintf("%02x%02x%02x%02x%02x%02x", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
}

QString GetPresetFilePath(int preset, const QString& macText) {
  if (preset < 0 || preset >= kPresets) return QString();
  return MachineFile(macText, FormatIndexedKey(QStringLiteral("Preset-"), preset) + QStringLiteral(".prt"));
}

// Checks neither the range nor whether the file is there. With an empty folder the result is a
// bare file name, so test folder or present first.
QString PresetFileListing::PathOf(int preset) const {
  return folder + FormatIndexedKey(QStringLiteral("Preset-"), preset) + QStringLiteral(".prt");
}

int PresetNumberOfFileName(QStringView name) {
  // Exactly the names the builder makes: "Preset-", the number without
  // leading zeros, ".prt" (case as written).
  constexpr QStringView prefix = u"Preset-";
  constexpr QStringView suffix = u".prt";
  // Prefix and suffix take 11 characters, so a name must have at least 12; this also keeps the two
  // from overlapping.
  if (name.size() <= prefix.size() + suffix.size() || !name.startsWith(prefix) || !name.endsWith(suffix)) return -1;
  const QStringView digits = name.mid(prefix.size(), name.size() - prefix.size() - suffix.size());
  // Three digits at most keep n below 1000, so it cannot overflow. "Preset-007.prt" is refused
  // because PathOf(7) would name a different file; a single "0" is fine.
  if (digits.size() > 3 || (digits.size() > 1 && digits[0] == u'0')) return -1;
  int n = 0;
  for (QChar c : digits) {
    if (c < u'0' || c > u'9') return -1;
    n = n * 10 + (c.unicode() - u'0');
  }
  return n < kPresets ? n : -1;
}

PresetFileListing ListPresetFiles(const QString& macText) {
  PresetFileListing listing;
  // MachineFolder would take an empty MAC text as the project folder, whose presets belong to no
  // machine listing.
  if (macText.isEmpty()) return listing;
  // A machine folder that does not exist yet still gives a path here, so folder may be set while
  // present has no bit set.
  listing.folder = MachineFolder(macText, false);
  if (listing.folder.isEmpty()) return listing;
  // The names are checked here rather than by a name filter: a filter is a
  // regular expression, compiled (and its matcher generated) on every listing.
  const QStringList names = QDir(listing.folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
  for (const QString& name : names)
    if (const int n = PresetNumberOfFileName(name); n >= 0) listing.present.set(size_t(n));
  return listing;
}

QString GetPresetBitmapPath(int preset, const QString& macText) {
  if (preset < 0 || preset >= kPresets) return QString();
  return MachineFile(macText, FormatIndexedKey(QStringLiteral("PFile"), preset) + QStringLiteral(".BMP"));
}

// The file names here and below must stay spelled exactly as they are, or names already stored on
// disk would no longer be found.
QString GetInputNamesFilePath(const QString& macText) { return MachineFile(macText, QStringLiteral("InputRenmae.ini")); }

QString GetBackgroundNamesFilePath(const QString& macText) {
  return MachineFile(macText, QStringLiteral("BackGroundRenmae.ini"));
}

QString GetEthMapFilePath(const QString& macText) { return MachineFile(macText, QStringLiteral("EthMpip.ini")); }

QString GetPresetNamesFilePath(const QString& macText) { return MachineFile(macText, QStringLiteral("PresetRename.ini")); }

QString GetLayerTemplateFilePath(const QString& macText) {
  return MachineFile(macText, QStringLiteral("LayerTemplate.ini"));
}

QString GetLayerZoomTemplateFilePath(const QString& macText) {
  return MachineFile(macText, QStringLiteral("LayerZoomTemplate.ini"));
}

QString GetLayerColorKeyTemplateFilePath(const QString& macText) {
  return MachineFile(macText, QStringLiteral("LayerColorkeyTemplate.ini"));
}

QString GetInputImagePath(unsigned input, const QString& macText) {
  // Widening before the addition keeps the largest unsigned value from wrapping to 0. Input 0
  // gives "InputSrcImage1.bmp".
  const QString name = QStringLiteral("InputSrcImage%1.bmp").arg(qulonglong(input) + 1);
  // If the current machine has no MAC text either, the pictures go to "InputSrc/" in the project
  // folder.
  const QString mac = macText.isEmpty() ? GetSystemContext().GetCurrentMacText() : macText;
  const QString machine = MachineFolder(mac, false);
  if (machine.isEmpty()) return QString();
  const QString pictures = machine + QStringLiteral("InputSrc/");
  // Only the picture folder is made: a missing machine folder stays missing.
  if (!QFileInfo(pictures).isDir()) QDir().mkdir(pictures);
  return pictures + name;
}

QString ReadPresetName(int preset, const QString& macText) {
  if (preset < 0 || preset >= kPresets) return QString();
  return ReadName(GetPresetNamesFilePath(macText), QStringLiteral("PRESETREMARKNAME"),
                  FormatIndexedKey(QStringLiteral("Preset-"), preset), true);
}

QString ReadInputName(int input) {
  if (input < 0 || input >= kNamedEntries) return QString();
  return ReadName(GetInputNamesFilePath(GetSystemContext().GetCurrentMacText()), QStringLiteral("IPBOARDREMARKENAME"),
                  FormatIndexedKey(QStringLiteral("IPREMARKNAME"), input), false);
}

// Each template has a section of its own with the same key, whereas preset and input names share
// one section with a key for each number. The number is not checked here; the three callers do
// that.
static QString ReadTemplateName(const QString& file, int templateNumber) {
  return ReadName(file, FormatIndexedKey(QStringLiteral("LAYERTEMPID"), templateNumber),
                  QStringLiteral("LAYERTEMPREMARKS"), true);
}

QString ReadLayerTemplateName(int templateNumber, const QString& macText) {
  if (templateNumber < 0 || templateNumber >= kTemplates) return QString();
  return ReadTemplateName(GetLayerTemplateFilePath(macText), templateNumber);
}

QString ReadLayerZoomTemplateName(int templateNumber, const QString& macText) {
  if (templateNumber < 0 || templateNumber >= kTemplates) return QString();
  return ReadTemplateName(GetLayerZoomTemplateFilePath(macText), templateNumber);
}

QString ReadLayerColorKeyTemplateName(int templateNumber, const QString& macText) {
  if (templateNumber < 0 || templateNumber >= kTemplates) return QString();
  return ReadTemplateName(GetLayerColorKeyTemplateFilePath(macText), templateNumber);
}

QString ReadBackgroundName(int entry) {
  if (entry < 0 || entry >= kNamedEntries) return QString();
  return ReadName(GetBackgroundNamesFilePath(GetSystemContext().GetCurrentMacText()), QStringLiteral("BKGREMARKENAME"),
                  FormatIndexedKey(QStringLiteral("BKGRENAMEREMARKS"), entry), false);
}

// Main and AUX flags sit in two sections of the same preset file and are read independently, so a
// preset can have both.
uint8_t ReadPresetMainFlag(int preset, const QString& macText) { return ReadFlag(preset, macText, "PRESETMAINLOAD"); }

uint8_t ReadPresetAuxFlag(int preset, const QString& macText) { return ReadFlag(preset, macText, "PRESETAUXLOAD"); }

bool ReadMachineGroup(int group, const QString& macText, int& place) {
  // An empty MAC text would match every missing key.
  if (macText.isEmpty()) return false;
  const QString file = GetProjectFilePath();
  if (file.isEmpty()) return false;
  const QString section = FormatIndexedKey(QStringLiteral("GROUP"), group);
  for (int p = 0; p < 16; ++p) {
    // The comparison is exact, so the text must be in the lower-case form that MacTextOf gives.
    // Without a match, place keeps the caller's value.
    if (IniRead(file, section, FormatIndexedKey(QStringLiteral("MAC"), p)) == macText) {
      place = p;
      return true;
    }
  }
  return false;
}

// The place is not checked: ReadMachineGroup looks only at 0 to 15 and would not find a member
// written elsewhere. The same MAC text at another place is not removed, and the lookup then
// returns the lower place.
void WriteGroupMac(const QString& macText, int group, int place) {
  const QString file = GetProjectFilePath();
  if (file.isEmpty()) {
    qCInfo(lcFiles) << "group member not written: no current project";
    return;
  }
  IniWrite(file, FormatIndexedKey(QStringLiteral("GROUP"), group), FormatIndexedKey(QStringLiteral("MAC"), place),
           macText);
}
