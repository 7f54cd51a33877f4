/*
 * Defines the program's two shared path strings, both empty at first.
 */
#include "core/files/app_paths.h"

QString g_strInfoIni;
QString g_strLanguageFile;
