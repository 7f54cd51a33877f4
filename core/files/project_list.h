#pragma once
// The list of known projects in "Info.ini" ([ProjectNum] ProjectNum and
// [ProjectPath] ProjectPath0..n-1, each a project name), the projects found
// on disk, and deleting projects. Every name that reaches a folder operation
// here has passed IsSafeProjectName; only folders strictly inside the
// projects folder are ever deleted.
#include <QString>
#include <QStringList>

// "Info.ini" in the program folder (or the one start-up chose).
QString InfoIniFilePath();
// "ProjectPath" key index of "Info.ini", read again; empty when missing.
QString ReadProjectListName(int index);
// [Project] FilePath := path (the current project on disk).
void SetProjectFilePath(const QString& path);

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

// Creates an empty project (the two bytes FF FE) at path when no file is there;
// an existing file is never opened. True when the file is there afterwards.
bool CreateEmptyProjectFile(const QString& path);

// Copies every project of the folder `from` into the folder `to` (created when
// missing; a project folder of the same name there is replaced, links and
// hidden entries are left out), then checks the copy: true only when `to` is a
// folder and every regular file of `from` lies in `to` with the same size.
// skipped (when given) gets the entries that could not be copied; a project
// that could not be copied whole keeps, in `to`, what it held before.
bool CopyProjectsFolder(const QString& from, const QString& to, QStringList* skipped = nullptr);
