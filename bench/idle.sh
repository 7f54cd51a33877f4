#!/usr/bin/env bash
# Idle cost: wake-ups per second of the UI thread and CPU share of the whole
# process, read from /proc, with one machine heart-beating (zeb-sim) against a
# bare Qt program showing one widget, and against the floor the status strip
# sets: a bare Qt program repainting a clock every second and a lamp every
# 800 ms, which the program must do all the time. The program is left to
# settle (search and inquiry done) before the window of measurement.
# Then the same with the machine's video board streaming its 12 inputs while
# the program shows its first page (no preview on screen, the channels still
# decoding), against its floor: bare libavcodec decoding the same 12 streams
# in real time plus the bare strip program.
#   bash bench/idle.sh [seconds]      (default 20 s of measurement)
# ZEB_BIN names another build of the program to measure (default build/bin/zeb).
# Without a display it runs itself under xvfb-run (one 1920 x 1080 screen).
set -euo pipefail
script=$(realpath "$0")
cd "$(dirname "$script")/.."
secs=${1:-20}
. bench/tools/setup.sh "$script" "$@"
hz=$(getconf CLK_TCK)

# wake-ups of the UI thread (the main thread): each time it sleeps again it
# counts one voluntary context switch; and the CPU time of the whole process,
# in nanoseconds summed over its threads from schedstat (the clock ticks of
# /proc/PID/stat, 10 ms each, are too coarse for a share this small; they are
# the fallback where schedstat is missing)
sample() {
  local pid=$1
  local sw ns
  sw=$(awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$pid/task/$pid/status")
  if [ -r "/proc/$pid/task/$pid/schedstat" ]; then
    ns=$(cat /proc/"$pid"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%.0f", s}')
  else
    ns=$(awk -v hz="$hz" '{printf "%.0f", ($14 + $15) * 1e9 / hz}' "/proc/$pid/stat")
  fi
  echo "$sw $ns"
}
# context switches per second summed over every thread of the process, and its thread count
switches() {
  local pid=$1
  cat /proc/"$pid"/task/*/status 2>/dev/null |
    awk '/^(non)?voluntary_ctxt_switches/ {s += $2} /^Name/ {n++} END {print s + 0, n + 0}'
}
measure() {  # pid -> "wakeups/s cpu%"
  local pid=$1
  read -r sw0 t0 < <(sample "$pid")
  local s0; s0=$(date +%s.%N)
  sleep "$secs"
  read -r sw1 t1 < <(sample "$pid")
  local s1; s1=$(date +%s.%N)
  awk -v a="$sw0" -v b="$sw1" -v t0="$t0" -v t1="$t1" -v s0="$s0" -v s1="$s1" \
    'BEGIN { d = s1 - s0; printf "%.2f %.3f\n", (b - a) / d, 100 * (t1 - t0) / 1e9 / d }'
}

zebBin=${ZEB_BIN:-build/bin/zeb}
# Program and simulator on a port base of this run's own, so another run's
# simulator (tests, other scripts) neither blocks nor answers this one.
port=$((24000 + ($$ % 2000) * 16))
export ZEB_LINK_PORT=$port
[ -x build/bench/bare_decode ] || { echo "idle.sh: build/bench/bare_decode missing (cmake --build build)" >&2; exit 1; }

"$out/bare_window" & bare=$!; pids+=("$bare")
sleep 2
read -r bw bc < <(measure "$bare")
kill "$bare"
"$out/bare_strip" & strip=$!; pids+=("$strip")
sleep 2
read -r sw sc < <(measure "$strip")
kill "$strip"

build/bench/bare_decode 12 >/dev/null & dec=$!; pids+=("$dec")
sleep 3  # the 12 streams are encoded first
read -r dw dc < <(measure "$dec")
kill "$dec"

# No video board: its live preview streams are pictures that change all the
# time (decoded and shown), not idle.
build/bin/zeb-sim --port "$port" --machine 127.0.0.2,model=8,mac=02:00:00:00:00:02,inputs=12,video=none >/dev/null 2>&1 & sim=$!; pids+=("$sim")
"$zebBin" & zeb=$!; pids+=("$zeb")
sleep 15  # the search after 2 s, the inquiry, the query of the other machines after 5 s more
# The presets page's worker (thread name zeb-presets) over the same window.
ptid=$(grep -lx 'zeb-presets' /proc/"$zeb"/task/*/comm 2>/dev/null | head -1 | awk -F/ '{print $5}')
thread_sample() {  # tid -> "switches ns"
  [ -n "$ptid" ] || { echo "0 0"; return; }
  local sw ns
  sw=$(awk '/^(non)?voluntary_ctxt_switches/ {s += $2} END {print s + 0}' "/proc/$zeb/task/$ptid/status")
  ns=$(awk '{print $1}' "/proc/$zeb/task/$ptid/schedstat")
  echo "$sw $ns"
}
read -r psw0 pns0 < <(thread_sample)
read -r zw zc < <(measure "$zeb")
read -r psw1 pns1 < <(thread_sample)
kill "$zeb" "$sim"; wait "$zeb" "$sim" 2>/dev/null || true
sleep 1

# The video board streams the 12 inputs; the first page shows no preview.
build/bin/zeb-sim --port "$port" --machine 127.0.0.2,model=8,mac=02:00:00:00:00:02,inputs=12 >/dev/null 2>&1 & pids+=("$!")
"$zebBin" & zeb=$!; pids+=("$zeb")
sleep 15
read -r cs0 _ < <(switches "$zeb")
read -r vw vc < <(measure "$zeb")
read -r cs1 threads < <(switches "$zeb")
printf 'idle over %s s (UI thread wake-ups per second, CPU share of one core)\n' "$secs"
printf '  bare Qt program, one widget       %6.2f /s  %6.3f %%\n' "$bw" "$bc"
printf '  bare Qt program, clock and lamp   %6.2f /s  %6.3f %%\n' "$sw" "$sc"
printf '  zeb, one machine heart-beating    %6.2f /s  %6.3f %%\n' "$zw" "$zc"
printf '  target: < 5 wake-ups/s and < 0.1 %% of a core\n'
if [ -n "$ptid" ]; then
  awk -v a="$psw0" -v b="$psw1" -v t0="$pns0" -v t1="$pns1" -v d="$secs" \
    'BEGIN { printf "  presets worker thread             %6.2f /s  %6.3f %%  (target: at most its 10 time-outs/s, < 0.01 %%)\n", (b - a) / d, 100 * (t1 - t0) / 1e9 / d }'
else
  printf '  presets worker thread: not found (page not built?)\n'
fi
awk -v dc="$dc" -v sc="$sc" -v vc="$vc" -v vw="$vw" -v secs="$secs" -v cs0="$cs0" -v cs1="$cs1" -v th="$threads" 'BEGIN {
  floor = dc + sc
  printf "video board streaming 12 inputs, no preview on screen (CPU share of one core)\n"
  printf "  bare libavcodec, the 12 streams   %6.3f %%\n", dc
  printf "  floor: bare decode + clock, lamp  %6.3f %%\n", floor
  printf "  zeb, first page                   %6.3f %%  (%.2fx the floor)  UI %.2f wake-ups/s, %d threads, %.0f switches/s\n", vc, vc / floor, vw, th, (cs1 - cs0) / secs
  printf "  target: <= 1.5x the floor\n" }'
