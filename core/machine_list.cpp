#include "core/machine_list.h"

#include <algorithm>

#include "core/system_context.h"
