# Shared by the scripts in bench/ (sourced from the repository
# root): builds the bare Qt programs into build/bench/, and makes a private
# program folder with the language files and the shipped lock logo; the program then talks on loopback
# only, on the xcb platform. Sets $out and $work; the caller removes $work.
#   . bench/tools/setup.sh "$script" "$@"   (the calling script's absolute path and arguments)
# Without a display the calling script runs itself again under xvfb-run (one
# 1920 x 1080 screen), before anything is made.
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" bash "$@"
fi
out=build/bench
mkdir -p "$out"
for bare in bare_window bare_first_page bare_strip bare_fullscreen; do
  [ "$out/$bare" -nt "bench/tools/$bare.cpp" ] ||
    c++ -O2 -fPIC -std=c++17 "bench/tools/$bare.cpp" -o "$out/$bare" $(pkg-config --cflags --libs Qt6Widgets)
done
work=$(mktemp -d)
mkdir -p "$work/Language" "$work/run"
cp build/bin/Language/*.ini "$work/Language/"
# The lock-screen logo the program ships with (its first slot).
[ -d build/bin/LockMachine ] && cp -r build/bin/LockMachine "$work/"
chmod 700 "$work/run"
export ZEB_PROGRAM_DIR="$work/" XDG_RUNTIME_DIR="$work/run" ZEB_LINK_LOOPBACK_ONLY=1 QT_QPA_PLATFORM=xcb

# The processes a script started, killed on exit with the program folder.
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT
# One machine from the simulator (no video board) on a loopback port of this
# run's own, which the program is told through ZEB_LINK_PORT.
start_one_machine() {
  port=$((26000 + ($$ % 2000) * 16))
  export ZEB_LINK_PORT=$port
  build/bin/zeb-sim --port "$port" --machine 127.0.0.2,model=8,mac=02:00:00:00:00:02,inputs=12,video=none >/dev/null 2>&1 &
  pids+=("$!")
}
