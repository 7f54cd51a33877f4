# Shared by bench/startup.sh and bench/idle.sh (sourced from the repository
# root): builds the bare Qt programs into build/bench/, and makes a private
# program folder with the language files and the shipped lock logo; the program then talks on loopback
# only, on the xcb platform. Sets $out and $work; the caller removes $work.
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
