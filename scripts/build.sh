#!/usr/bin/env bash
# Configures and builds the program, the simulator, the tests and the benchmarks into build/.
# Extra configure options come from ZEB_CMAKE_ARGS (CI passes -DZEB_WERROR=ON).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
source scripts/compiler_cache.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" ${ZEB_CMAKE_ARGS:-} >/dev/null
cmake --build build -j"$jobs"
