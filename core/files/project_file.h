#pragma once
// Project and preset files: the writer of a whole file and its two readers.
// The format (sections, keys, fields) is the table of project_format.h.
#include <QString>

#include "core/files/project_format.h"

#include <array>
#include <cstdint>

class CSystemContext;
struct MachineState;


// The program-wide data that every project and preset file carries after the
// machine's state, whatever state is written.
struct ProjectCommonData {
  static constexpr int kPresets = 300;
  static constexpr int kInputs = 40;
  static constexpr int kGroups = 6;
  static constexpr int kGroupPlaces = 16;

  float transitionTime = 1.0f;
  // 1 when preset p holds data for the main outputs / 2 for the AUX outputs.
  std::array<uint8_t, kPresets> presetMain{};
  std::array<uint8_t, kPresets> presetAux{};
  // The user's names of the inputs; empty when the input has none.
  std::array<QString, kInputs> inputNames;
  // MAC text of each group member, empty for a free place.
  std::array<std::array<QString, kGroupPlaces>, kGroups> groupMacs;
};

// Takes the transition time and the group members from the system context:
// each place's MAC text is that of the first listed machine whose IPv4 address
// ends in the place's octet; a free place (octet 0) stays empty. Preset flags
// and input names belong to the pages and are left as they are.
void FillCommonFromContext(CSystemContext& ctx, ProjectCommonData& common);

// The whole file text, as WriteProjectFileTo writes it.
QByteArray FormatProjectFile(const MachineState& state, const ProjectCommonData& common);

enum class ProjectWriteResult {
  Written,     // the file holds the new text
  NoState,     // nothing to write: an existing file is untouched, a missing one holds FF FE
  Failed,      // the file could not be made or written; an existing file is untouched
};

// Writes the file at path. With a state, the whole text goes to a temporary
// file in the same folder that replaces (or becomes) the file only once it is
// complete, so a failed or interrupted write never leaves a damaged file and
// never a file it made; a text beyond kProjectFileBound, which the readers
// would refuse, is not written. Without a state a missing file is created
// holding the two bytes FF FE (an empty project).
ProjectWriteResult WriteProjectFileTo(const QString& path, const MachineState* state,
                                      const ProjectCommonData& common);

// The same with the state the caller gives, or the current machine's when null,
// and the common data of the context plus the given flags and names.
ProjectWriteResult WriteProjectFile(CSystemContext& ctx, const QString& path, const MachineState* state,
                                    const ProjectCommonData& common);

// Reads a preset file into the snapshot: every field the file format carries
// up to the last AUX layer, in write order; fields the file lacks take the
// previous value text. False, with the snapshot unchanged, when the file
// cannot be read.
bool ReadPresetFile(const QString& path, MachineState& snapshot);

enum class ProjectReadResult {
  Applied,          // the current machine's state holds the file's values
  NotRead,          // the file could not be opened or read: nothing changed
  TooLarge,         // the file is beyond kProjectFileBound: not read, nothing changed
  NoMachine,        // no current machine: only the transition time was taken
  BoardsDiffer,     // the file's boards in slots 0..7 differ: nothing changed
  InputsDiffer,     // the file's inputs differ: nothing changed
};

// Opens a project file for the current machine. The file is read into a copy
// of the machine's state; when its boards and inputs match the machine, the
// copy (inputs numbered, the machine's own display choices kept) replaces the
// machine's state and the transition time is taken. A refused file changes
// nothing. Nothing is sent to the machine.
ProjectReadResult ReadProjectFile(CSystemContext& ctx, const QString& path);
