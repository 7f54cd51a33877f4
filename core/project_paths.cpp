/*
 * Defines one global QString, which is empty until other code assigns it.
 */
#include "core/project_paths.h"

QString CurrentProjectPath;
