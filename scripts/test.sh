#!/usr/bin/env bash
# README command 2: install, build and run every test.
#  1. a clang build with AddressSanitizer/UBSan and libFuzzer: the non-GUI tests,
#     then each fuzz target for a few seconds;
#  2. the normal build: every test (under a virtual X server for the ones that
#     need real windows), then the kit's tests once more under a locale with a
#     decimal comma. The CTest summaries are the last things printed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
fuzz_seconds=${ZEB_FUZZ_SECONDS:-10}

echo "== sanitizer and fuzz build"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DZEB_FUZZ=ON -DZEB_SANITIZE=ON -DZEB_GUI=OFF -DZEB_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$jobs"
(cd build-fuzz && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j"$jobs" --timeout 300)
for f in build-fuzz/fuzz/*; do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  corpus="tests/fuzz/corpus/$name"
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus/." "$work/"
  echo "== fuzzing $name for ${fuzz_seconds}s"
  "$f" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -print_final_stats=0 "$work" 2>"$work.log" \
    || { tail -50 "$work.log"; exit 1; }
  rm -rf "$work" "$work.log"
done

echo "== main build (warnings are errors)"
ZEB_CMAKE_ARGS="-DZEB_WERROR=ON" bash scripts/build.sh
cd build
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure -j"$jobs" --timeout 300
echo "== kit tests under a decimal-comma locale"
LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 xvfb-run -a -s "-screen 0 1920x1080x24" \
  ctest --output-on-failure -j"$jobs" --timeout 300 -R '^(ui|xwin_kit)\.'
