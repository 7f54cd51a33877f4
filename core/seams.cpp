// The defaults of the core's test seams.
#include "core/seams.h"

namespace zeb {

Seams DefaultSeams() { return Seams{}; }

Seams& CurrentSeams() {
  static Seams seams = DefaultSeams();
  return seams;
}

}  // namespace zeb
