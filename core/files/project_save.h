#pragma once
// Saving a project: the one road by which the close, the status strip's save
// button, the project page's operations and the presets page's group save
// write a project or preset file, and the program-wide data every such file
// carries after the machine's state.
#include <QString>

#include <cstdint>
#include <functional>

#include "core/files/project_file.h"

class CSystemContext;
struct MachineState;

// Where the preset flags and the inputs' names of a saved file come from: each
// has one source, the presets page's tiles and the inputs panel's cells once
// those pages hand theirs over. Until the presets page does, each preset's own
// file of the current machine (ReadPresetMainFlag, ReadPresetAuxFlag) gives
// the flags; until the inputs panel does, no input has a name (the panel's
// placeholder "Rename" is none either).
// Hands over (or, with an empty function, takes back) the preset flags.
void SetPresetFlagsSource(std::function<void(int preset, uint8_t& mainFlag, uint8_t& auxFlag)> source);
// Hands over the input names: the names the inputs panel shows on its
// cells, owned by `owner`. ClearInputNameSource takes them back only while
// `owner` is the one that handed them over, so a panel going away does not
// take its successor's source with it.
void SetInputNameSource(const void* owner, std::function<QString(int input)> source);
void ClearInputNameSource(const void* owner);

// Everything a saved file carries besides the machine's state: the transition
// time and the group members from the context, the preset flags and input
// names from their source.
ProjectCommonData GatherProjectCommonData(CSystemContext& ctx);

enum class ProjectSaveResult {
  Saved,      // the file holds the complete new text
  NoProject,  // no path: nothing written
  NoState,    // no machine state: an existing file is untouched, a missing one holds FF FE
  Failed,     // the file could not be made or replaced: an existing file is untouched
};

// Writes the project or preset file at path from state (the current machine's
// when null) and the gathered common data. The file is replaced only by a
// complete new one.
ProjectSaveResult SaveProject(CSystemContext& ctx, const QString& path, const MachineState* state = nullptr);
// The same for the current machine, first making the file's folder when it is
// missing (its parent must exist).
ProjectSaveResult SaveProjectInFolder(CSystemContext& ctx, const QString& path);

// What the main window's project operations (UM_PROJECT_OP) and a group save
// return for an open or a save: kProjectOpDone only when the project was
// opened, or the file written whole; kProjectOpNothingToWrite for a save with
// no path or no machine state (the file is as it was); kProjectOpFailed when
// the open was refused or the write failed.
inline constexpr int kProjectOpFailed = 0;
inline constexpr int kProjectOpDone = 1;
inline constexpr int kProjectOpNothingToWrite = 2;
int ProjectOpResultOf(ProjectSaveResult r);
