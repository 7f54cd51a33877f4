#pragma once
// The machine search lives with the Destination page.
#include "machines/machine_search.h"
