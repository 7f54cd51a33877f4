#include "core/system_context.h"
