// The defaults of the core's test seams.
#include "core/seams.h"

#include <chrono>

namespace zeb {

Seams DefaultSeams() {
  Seams s;
  s.tickCount = [] {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  };
  return s;
}

Seams& CurrentSeams() {
  static Seams seams = DefaultSeams();
  return seams;
}

}  // namespace zeb
