#pragma once
// The current project and the files of a machine inside it.
#include <QString>

// Full path of the project file in use; empty until a project is created or opened.
extern QString CurrentProjectPath;

// Path of the machine's ETH map file in the current project folder (the
// folder named by the MAC text, created when missing; the project folder
// itself for an empty MAC text). Empty when no project folder is set.
QString GetEthMapFilePath(const QString& macText);

// Looks the MAC text up in the keys MAC0..MAC15 of section GROUP<group> of
// the current project file; true with the first matching place.
bool ReadMachineGroup(int group, const QString& macText, int& place);
