#include "core/rect.h"
