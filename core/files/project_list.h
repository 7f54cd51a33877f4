#pragma once
// The list of known projects in "Info.ini" ([ProjectNum] ProjectNum and
// [ProjectPath] ProjectPath0..n-1, each a project name), the projects found
// on disk, and deleting projects. Every name that reaches a folder operation
// here has passed IsSafeProjectName; only folders strictly inside the
// projects folder are ever deleted.
#include <QString>
#include <QStringList>

// The names of the list, as many as "ProjectNum" says and the section holds
// (a count beyond the keys that are there is cut to them).
QStringList ReadProjectList();
// Replaces the list: the section "ProjectPath" is written anew and "ProjectNum"
// set to the number of names.
void WriteProjectList(const QStringList& names);

// Project names found on disk: below the projects folder (to any depth), the
// file title of every file whose name holds ".Prj". Links are not followed,
// hidden entries and names that could not be project folders are skipped.
QStringList CollectProjectFiles();

// Deletes the project's folder with everything in it. True when the folder is
// gone afterwards (or was never there); false, with nothing deleted, for a name
// that is not a safe project name.
bool DeleteProjectFolder(const QString& name);
// Deletes everything in the projects folder and leaves it empty. True when
// nothing is left in it.
bool DeleteAllProjectFolders();
