#pragma once
// The program folder and the parts of a path.
//
// Paths the program builds use '/'. The splitters accept '\\' as well, since
// names read from files made on other systems may hold backslashes.
#include <QString>

// Full path of the program file; no length limit.
QString GetModulePath();
// Folder of the program file with its trailing '/'.
QString GetModuleFolder();

// Text up to and including the last separator; empty when there is none.
QString GetPathFolder(const QString& path);
// Text after the last separator; the whole path when there is none.
QString GetPathFileName(const QString& path);
// The file name up to, not including, its first dot ("c.d.Prj" -> "c").
QString GetPathFileTitle(const QString& path);
