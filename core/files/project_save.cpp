// Projects: the one save of a project or preset file and the data it gathers.
#include "core/files/project_save.h"

#include <QDir>
#include <QFileInfo>
#include <utility>

#include "core/files/project_paths.h"
#include "core/log.h"
#include "core/system_context.h"

namespace {

// Where the preset flags and the inputs' names of a saved file come from: the
// presets page's tiles and the inputs panel's cells, once they are handed over.
struct ProjectCommonSources {
  // Main flag (1 or 0) and AUX flag (2 or 0) of preset 0..299.
  std::function<void(int preset, uint8_t& mainFlag, uint8_t& auxFlag)> presetFlags;
  // The user's name of input 0..39, empty for none.
  std::function<QString(int input)> inputName;
};

ProjectCommonSources& Sources() {
  static ProjectCommonSources sources;
  return sources;
}

const void*& InputNameOwner() {
  static const void* owner = nullptr;
  return owner;
}

}  // namespace

void SetInputNameSource(const void* owner, std::function<QString(int)> source) {
  Sources().inputName = std::move(source);
  InputNameOwner() = owner;
}

void ClearInputNameSource(const void* owner) {
  if (InputNameOwner() != owner) return;
  Sources().inputName = {};
  InputNameOwner() = nullptr;
}

void SetPresetFlagsSource(std::function<void(int, uint8_t&, uint8_t&)> source) {
  Sources().presetFlags = std::move(source);
}

ProjectCommonData GatherProjectCommonData(CSystemContext& ctx) {
  ProjectCommonData common;
  FillCommonFromContext(ctx, common);
  const ProjectCommonSources& sources = Sources();
  const QString mac = sources.presetFlags ? QString() : ctx.GetCurrentMacText();
  for (int p = 0; p < ProjectCommonData::kPresets; ++p) {
    uint8_t mainFlag = 0, auxFlag = 0;
    if (sources.presetFlags) {
      sources.presetFlags(p, mainFlag, auxFlag);
    } else if (!mac.isEmpty()) {
      mainFlag = ReadPresetMainFlag(p, mac);
      auxFlag = ReadPresetAuxFlag(p, mac);
    }
    common.presetMain[size_t(p)] = mainFlag;
    common.presetAux[size_t(p)] = auxFlag;
  }
  for (int i = 0; i < ProjectCommonData::kInputs; ++i) {
    // Only the inputs panel names inputs: a position it shows no cell for, or
    // no panel at all, has no name; its placeholder "Rename" is not a name.
    QString name = sources.inputName ? sources.inputName(i) : QString();
    if (name == QLatin1String("Rename")) name.clear();
    common.inputNames[size_t(i)] = std::move(name);
  }
  return common;
}

ProjectSaveResult SaveProject(CSystemContext& ctx, const QString& path, const MachineState* state) {
  if (path.isEmpty()) {
    qCInfo(lcFiles) << "project not saved: no project file";
    return ProjectSaveResult::NoProject;
  }
  const MachineState* written = state ? state : ctx.GetCurrentState();
  const ProjectCommonData common = written ? GatherProjectCommonData(ctx) : ProjectCommonData();
  switch (WriteProjectFileTo(path, written, common)) {
    case ProjectWriteResult::Written: return ProjectSaveResult::Saved;
    case ProjectWriteResult::NoState:
      qCInfo(lcFiles) << "project not saved: no machine state, the file is left as it was" << path;
      return ProjectSaveResult::NoState;
    case ProjectWriteResult::Failed: break;
  }
  qCWarning(lcFiles) << "project could not be saved, the old file is kept:" << path;
  return ProjectSaveResult::Failed;
}

ProjectSaveResult SaveProjectInFolder(CSystemContext& ctx, const QString& path) {
  const QString folder = QFileInfo(path).absolutePath();
  if (!path.isEmpty() && !QFileInfo(folder).isDir() && !QDir().mkdir(folder))
    qCInfo(lcFiles) << "project folder not created:" << folder;
  return SaveProject(ctx, path);
}

int ProjectOpResultOf(ProjectSaveResult r) {
  switch (r) {
    case ProjectSaveResult::Saved: return kProjectOpDone;
    case ProjectSaveResult::NoProject:
    case ProjectSaveResult::NoState: return kProjectOpNothingToWrite;
    case ProjectSaveResult::Failed: break;
  }
  return kProjectOpFailed;
}
