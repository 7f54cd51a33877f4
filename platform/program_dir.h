#pragma once
// The program folder: where the executable lies. Every data file and folder
// of the program ("Info.ini", "Language/", "Project/", ...) is formed by
// appending a relative name to it.
#include <QString>

namespace zeb {

// Full path of the running executable (/proc/self/exe, links resolved).
// With ZEB_PROGRAM_DIR set (tests only), that folder followed by "zeb".
QString ProgramFilePath();

// Folder of the executable, always ending with '/'. ZEB_PROGRAM_DIR, when set
// and not empty, replaces it (a test seam; a missing trailing '/' is added).
QString ProgramFolder();

}  // namespace zeb
