#pragma once
// Paths that start-up fixes for the whole run.
#include <QString>

// Full path of "Info.ini" in the program folder; start-up sets it.
extern QString g_strInfoIni;
// Full path of the active language file; empty until SelectLanguage first runs.
extern QString g_strLanguageFile;
