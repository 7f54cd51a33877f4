#!/usr/bin/env bash
# Start-up speed: exec -> first window mapped, and for the program exec -> its
# device link started (its first UDP socket), against a bare Qt
# program showing one widget, both under the same X server in one run, with
# and without a USB keyboard answering (the simulator plays one). A second
# bare program shows the least the first page shows (a label, a text field, a
# one-row list): the share of Qt's own first text, text field and item view.
#   bash bench/startup.sh [runs]      (default 10 runs each; medians printed)
# Without a display it runs itself under xvfb-run (one 1920 x 1080 screen).
set -euo pipefail
script=$(realpath "$0")
cd "$(dirname "$script")/.."
runs=${1:-10}
. bench/tools/setup.sh "$script" "$@"
# ZEB_BIN names another build of the program to measure (default build/bin/zeb).
[ "$out/map_timer" -nt bench/tools/map_timer.cpp ] ||
  c++ -O2 -std=c++17 bench/tools/map_timer.cpp -o "$out/map_timer" $(pkg-config --cflags --libs xcb)
sim=""
cleanup() { [ -n "$sim" ] && kill "$sim" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

median() { sort -n | awk '{a[NR]=$1} END {if (NR % 2) print a[(NR+1)/2]; else printf "%.1f\n", (a[NR/2]+a[NR/2+1])/2}'; }

# Program and simulator on port bases of this run's own, so another run's
# simulator (tests, the idle script) neither blocks nor answers this one: the
# simulator's keyboard answers on one base, nobody on the other.
noKeyboard=$((20000 + ($$ % 2000) * 16))
keyboard=$((noKeyboard + 8))
build/bin/zeb-sim --port "$keyboard" --machine 127.0.0.2,model=8,mac=02:00:00:00:00:02,inputs=12 >/dev/null 2>&1 &
sim=$!
sleep 0.5
# A simulator that could not start would leave the keyboard case measuring a
# program with no keyboard answering: say so and stop.
if ! kill -0 "$sim" 2>/dev/null; then
  echo "startup.sh: zeb-sim did not start (are its loopback ports taken by another run?)" >&2
  exit 1
fi

# The cases take turns, run by run, so a change of the machine's load during
# the run falls on all of them alike. Each run starts after a pause: the X
# server is still tearing down the last program's windows for a while after it
# ended, and that would fall on whichever case comes next.
results="$work/results"
timed() { sleep 0.3; ZEB_LINK_PORT=$1 "$out/map_timer" 10000 "${@:2}"; }
zebBin=$(realpath "${ZEB_BIN:-build/bin/zeb}")
for _ in $(seq "$runs"); do
  echo "bare $(timed "$noKeyboard" "$PWD/$out/bare_window")" >>"$results"
  echo "page $(timed "$noKeyboard" "$PWD/$out/bare_first_page")" >>"$results"
  echo "none $(timed "$noKeyboard" --link "$zebBin")" >>"$results"
  echo "kbd $(timed "$keyboard" --link "$zebBin")" >>"$results"
done
pick() { awk -v c="$1" -v f="$2" '$1 == c {print $f}' "$results" | median; }
bare=$(pick bare 2) bareCpu=$(pick bare 3)
page=$(pick page 2) pageCpu=$(pick page 3)
none=$(pick none 2) noneCpu=$(pick none 3)
kbd=$(pick kbd 2) kbdCpu=$(pick kbd 3)
noneLink=$(pick none 4) kbdLink=$(pick kbd 4)
awk -v b="$bare" -v p="$page" -v n="$none" -v k="$kbd" -v bc="$bareCpu" -v pc="$pageCpu" -v nc="$noneCpu" -v kc="$kbdCpu" -v r="$runs" \
  -v nl="$noneLink" -v kl="$kbdLink" 'BEGIN {
  printf "exec -> first window mapped, median of %d runs (wall; CPU time of all threads by then)\n", r
  printf "  bare Qt program, one widget        %7.1f ms          cpu %6.1f ms\n", b, bc
  printf "  bare Qt program, label, text field, list\n"
  printf "                                     %7.1f ms  (%.2fx)  cpu %6.1f ms  (%.2fx)\n", p, p / b, pc, pc / bc
  printf "  zeb, no USB keyboard answering     %7.1f ms  (%.2fx)  cpu %6.1f ms  (%.2fx)\n", n, n / b, nc, nc / bc
  printf "  zeb, USB keyboard answering (sim)  %7.1f ms  (%.2fx)  cpu %6.1f ms  (%.2fx)\n", k, k / b, kc, kc / bc
  printf "  target: <= 1.5x the bare program\n"
  printf "exec -> device link started (first UDP socket), against the bare map\n"
  printf "  zeb, no USB keyboard answering     %7.1f ms  (%.2fx)\n", nl, nl / b
  printf "  zeb, USB keyboard answering (sim)  %7.1f ms  (%.2fx)\n", kl, kl / b
  printf "  target: <= 2x the bare map\n" }'
