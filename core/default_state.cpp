/*
 * Gives the default-state step an empty body, so calling it changes nothing.
 */
#include "core/system_context.h"

void CSystemContext::InitDefaultState() {}
