#include "core/project_paths.h"

QString g_strProjectFilePath;
