#!/usr/bin/env bash
# README command 1: install, build, start the machine simulator with one machine
# in the background, then the program. Ctrl+C (or closing the program) ends the
# program and the simulator.
#
# On a machine with no display the program runs under a virtual X server where
# nobody can see it: then, once the program has found the simulated machine, a
# screenshot of that screen is saved to build/screenshot.png and refreshed
# every few seconds while the program runs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
bin=build/bin
simlog=build/sim-commands.log
shot="$PWD/build/screenshot.png"
machine_ip=127.0.0.2
shot_every=3

pids=()
cleanup() {
  trap - EXIT INT TERM
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The simulator plays its machine on loopback: the program searches and talks
# on loopback only, so this demonstration never reaches a real network.
export ZEB_LINK_LOOPBACK_ONLY=1
sim_args=(--machine "$machine_ip,model=8,mac=02:00:00:00:00:02,inputs=12" --log "$simlog")
# A machine on a real network answers in about a tenth of a second, not in
# microseconds: with that delay the busy window shows as a user sees it.
sim_help=$("$bin/zeb-sim" --help 2>&1 || true)
if grep -q -- '--latency' <<<"$sim_help"; then
  sim_args+=(--latency 150ms)
fi
rm -f "$simlog"
# The simulator's own "ready PORT" line goes to a file; this script says it in words.
simout=build/sim-output.log
"$bin/zeb-sim" "${sim_args[@]}" >"$simout" &
pids+=($!)
for _ in $(seq 200); do
  grep -q '^ready' "$simout" 2>/dev/null && break
  sleep 0.05
done
if grep -q '^ready' "$simout" 2>/dev/null; then
  echo "run: the simulator plays machine $machine_ip (model 8, 12 inputs); its commands are logged to $simlog"
else
  echo "run: the simulator did not start; see $simout" >&2
  exit 1
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  "$bin/zeb"
  exit 0
fi

echo "run: no display found. The program runs under a virtual X server (Xvfb),"
echo "run: where nobody can see its window. Once it has found the simulated machine,"
echo "run: a screenshot of that screen is saved every ${shot_every} s to:"
echo "run:   $shot"
echo "run: Ctrl+C ends the program and the simulator."

# A virtual X server on a free display number (Xvfb picks it and reports it).
# It runs in a session of its own, so Ctrl+C reaches the program first and the
# server is ended only after the program has closed on it.
displayfile=$(mktemp)
setsid Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$displayfile" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do
  [ -s "$displayfile" ] && break
  sleep 0.05
done
display=$(tr -dc '0-9' <"$displayfile")
rm -f "$displayfile"
if [ -z "$display" ]; then
  echo "run: the virtual X server did not start" >&2
  exit 1
fi
export DISPLAY=":$display"

# Screenshots: after the program's first command to the machine (it has found
# it), then every few seconds; each is written under a temporary name first so
# the file is never half written.
(
  until grep -q " $machine_ip " "$simlog" 2>/dev/null; do sleep 0.2; done
  first=1
  while true; do
    if import -window root "$shot.tmp.png" 2>/dev/null && mv -f "$shot.tmp.png" "$shot"; then
      if [ "$first" = 1 ]; then
        echo "run: the program found the simulated machine; screenshot saved to $shot"
        first=0
      fi
    fi
    sleep "$shot_every"
  done
) &
pids+=($!)

"$bin/zeb"
