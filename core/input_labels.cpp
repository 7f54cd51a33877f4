#include "core/input_labels.h"

#include "core/system_context.h"
