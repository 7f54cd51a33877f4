// Projects: the one save of a project or preset file and the data it gathers.
#include "core/files/project_save.h"

#include <QDir>
#include <QFileInfo>
#include <utility>

#include "core/files/project_paths.h"
#include "core/log.h"
#include "core/system_context.h"
#include "platform/codepage.h"
#include "platform/file_io.h"

namespace {

ProjectCommonSources& Sources() {
  static ProjectCommonSources sources;
  return sources;
}

const void*& InputNameOwner() {
  static const void* owner = nullptr;
  return owner;
}

}  // namespace

void SetProjectCommonSources(ProjectCommonSources sources) {
  Sources() = std::move(sources);
  InputNameOwner() = nullptr;
}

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

bool KeepProjectCommonData(const QString& path, ProjectCommonData& common) {
  if (path.isEmpty()) return false;
  QByteArray text;
  const char* why = "";
  const zeb::FileReadResult r = zeb::ReadRegularFile(path, kProjectFileBound, text, &why);
  if (r != zeb::FileReadResult::ok) {
    if (r != zeb::FileReadResult::missing)
      qCWarning(lcFiles) << "project file not read:" << path << zeb::ReasonText(why, errno);
    return false;
  }
  ParseProjectCommonData(text, common);
  return true;
}

void ParseProjectCommonData(QByteArrayView text, ProjectCommonData& common) {
  QByteArrayView section;
  while (!text.isEmpty()) {
    const qsizetype end = text.indexOf('\n');
    QByteArrayView line = end < 0 ? text : text.first(end);
    text = end < 0 ? QByteArrayView() : text.sliced(end + 1);
    if (line.endsWith('\r')) line.chop(1);
    if (line.startsWith("\xFF\xFE")) line = line.sliced(2);
    if (line.startsWith('[') && line.endsWith(']')) {
      section = line.sliced(1, line.size() - 2);
      continue;
    }
    const qsizetype eq = line.indexOf('=');
    if (eq <= 0) continue;
    const QByteArrayView key = line.first(eq);
    const QByteArrayView value = line.sliced(eq + 1);
    bool ok = false;
    if ((section == "PRESETMAINLOAD" || section == "PRESETAUXLOAD") && key.startsWith("Preset-")) {
      const int p = key.sliced(7).toInt(&ok);
      if (!ok || p < 0 || p >= ProjectCommonData::kPresets) continue;
      if (section == "PRESETMAINLOAD" && value == "1") common.presetMain[size_t(p)] = 1;
      if (section == "PRESETAUXLOAD" && value == "2") common.presetAux[size_t(p)] = 2;
    } else if (section == "IPBOARDREMARKENAME" && key.startsWith("IPREMARKNAME")) {
      const int i = key.sliced(12).toInt(&ok);
      if (ok && i >= 0 && i < ProjectCommonData::kInputs)
        common.inputNames[size_t(i)] = zeb::FromNarrow(std::string_view(value.data(), size_t(value.size())));
    }
  }
}
