#!/usr/bin/env bash
# Memory at start: peak and current resident memory (VmHWM, VmRSS) and heap of
# the program 5 s after exec, with one machine answering (zeb-sim, no video
# board), against a bare Qt program showing one frameless window over the whole
# screen, both under the same X server in one run.
#   bash bench/memory.sh [runs] [--mappings]   (default 3 runs each; medians printed)
# --mappings adds the resident KiB of each mapping (library, [heap], [anon],
# our own program) for both programs and their difference, largest first.
# ZEB_BIN names another build of the program to measure (default build/bin/zeb).
# Without a display it runs itself under xvfb-run (one 1920 x 1080 screen).
set -euo pipefail
script=$(realpath "$0")
cd "$(dirname "$script")/.."
runs=3
mappings=0
for a in "$@"; do
  case "$a" in
    --mappings) mappings=1 ;;
    *) runs=$a ;;
  esac
done
. bench/tools/setup.sh "$script" "$@"
zebBin=${ZEB_BIN:-build/bin/zeb}
start_one_machine

# pid -> "peak-MiB current-MiB heap-MiB" (heap: the [heap] mapping and anonymous
# private mappings, from smaps_rollup's Anonymous field)
memory() {
  awk '/^VmHWM/ {h = $2} /^VmRSS/ {r = $2} END {printf "%.1f %.1f ", h / 1024, r / 1024}' "/proc/$1/status"
  awk '/^Anonymous:/ {printf "%.1f\n", $2 / 1024}' "/proc/$1/smaps_rollup"
}
# pid -> lines "KiB name" per mapping name (anonymous ones as [anon]; the
# program itself as [program] so both programs' own files line up)
mappingsOf() {
  awk -v self="$(readlink "/proc/$1/exe")" '/^[0-9a-f]+-[0-9a-f]+ / {n = $6; if (n == "") n = "[anon]"; if (n == self) n = "[program]"}
       /^Rss:/ {r[n] += $2} END {for (n in r) print r[n], n}' "/proc/$1/smaps"
}
median() { sort -n | awk '{a[NR]=$1} END {if (NR % 2) print a[(NR+1)/2]; else printf "%.1f\n", (a[NR/2]+a[NR/2+1])/2}'; }
results="$work/memory"
for _ in $(seq "$runs"); do
  for c in bare zeb; do
    if [ "$c" = bare ]; then "$out/bare_fullscreen" & p=$!; else "$zebBin" & p=$!; fi
    sleep 5
    echo "$c $(memory "$p")" >>"$results"
    if [ "$mappings" = 1 ]; then mappingsOf "$p" | sed "s/^/$c /" >>"$work/mappings"; fi
    kill "$p"; wait "$p" 2>/dev/null || true
    sleep 0.5
  done
done
pick() { awk -v c="$1" -v f="$2" '$1 == c {print $f}' "$results" | median; }
awk -v bh="$(pick bare 2)" -v br="$(pick bare 3)" -v ba="$(pick bare 4)" \
    -v zh="$(pick zeb 2)" -v zr="$(pick zeb 3)" -v za="$(pick zeb 4)" -v r="$runs" 'BEGIN {
  printf "memory 5 s after exec, median of %d runs (MiB: peak resident, resident, anonymous)\n", r
  printf "  bare Qt program, full-screen window  %6.1f  %6.1f  %6.1f\n", bh, br, ba
  printf "  zeb, one machine answering           %6.1f  %6.1f  %6.1f   (peak %.2fx, resident %.2fx)\n", zh, zr, za, zh / bh, zr / br
  printf "  target: <= 1.5x the bare program\n" }'
if [ "$mappings" = 1 ]; then
  echo "resident KiB by mapping, median of $runs runs (bare, zeb, difference; differences under 64 KiB left out)"
  for n in $(awk '{print $3}' "$work/mappings" | sort -u); do
    b=$(awk -v n="$n" '$1 == "bare" && $3 == n {print $2}' "$work/mappings" | median)
    z=$(awk -v n="$n" '$1 == "zeb" && $3 == n {print $2}' "$work/mappings" | median)
    echo "${b:-0} ${z:-0} $n"
  done | awk '{d = $2 - $1; if (d >= 64 || d <= -64) print d, $1, $2, $3}' | sort -k1,1nr |
    awk '{printf "%8d %8d %+8d  %s\n", $2, $3, $1, $4}'
fi
