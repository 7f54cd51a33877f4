#!/usr/bin/env bash
# README command 1: install, build, start the machine simulator with one machine
# in the background, then the program. The simulator stops when the program ends.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
bin=build/bin
# The simulator plays its machine on loopback: the program searches and talks
# on loopback only, so this demonstration never reaches a real network.
export ZEB_LINK_LOOPBACK_ONLY=1
"$bin/zeb-sim" --machine 127.0.0.2,model=8,mac=02:00:00:00:00:02,inputs=12 --log build/sim-commands.log &
sim=$!
trap 'kill $sim 2>/dev/null || true' EXIT
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display found; running under a virtual X server (xvfb-run)"
  xvfb-run -a -s "-screen 0 1920x1080x24" "$bin/zeb"
else
  "$bin/zeb"
fi
