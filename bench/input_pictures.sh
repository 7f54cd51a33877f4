#!/usr/bin/env bash
# Memory with twelve input pictures of one full frame each (3840 x 2160, 24-bit
# BMP, 24.9 MB a file): peak and current resident memory (VmHWM, VmRSS) of the
# program 10 s after exec, with one machine answering (zeb-sim, twelve inputs),
# without and with the pictures in the machine's picture folder.
#   bash bench/input_pictures.sh [runs]   (default 3 runs each; medians printed)
# ZEB_BIN names another build of the program to measure (default build/bin/zeb).
# Without a display it runs itself under xvfb-run (one 1920 x 1080 screen).
set -euo pipefail
script=$(realpath "$0")
cd "$(dirname "$script")/.."
runs=${1:-3}
. bench/tools/setup.sh "$script" "$@"
zebBin=${ZEB_BIN:-build/bin/zeb}
start_one_machine

mkdir -p "$work/Project/Show"
printf '[Project]\r\nFilePath=%sProject/Show/Show.Prj\r\n' "$work/" >"$work/Info.ini"
pictures="$work/Project/Show/020000000002/InputSrc"
mkdir -p "$pictures"
python3 - "$pictures" <<'EOF'
import struct, sys
w, h = 3840, 2160
row = (w * 3 + 3) & ~3
head = b"BM" + struct.pack("<IHHI", 54 + row * h, 0, 0, 54)
info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, row * h, 2835, 2835, 0, 0)
for i in range(12):
    colour = bytes([(40 * i) % 256, 128, 255 - 20 * i])
    line = colour * w + b"\0" * (row - w * 3)
    with open("%s/InputSrcImage%d.bmp" % (sys.argv[1], i + 1), "wb") as f:
        f.write(head + info + line * h)
EOF

memory() { awk '/^VmHWM/ {h = $2} /^VmRSS/ {r = $2} END {printf "%.1f %.1f\n", h / 1024, r / 1024}' "/proc/$1/status"; }
median() { sort -n | awk '{a[NR]=$1} END {if (NR % 2) print a[(NR+1)/2]; else printf "%.1f\n", (a[NR/2]+a[NR/2+1])/2}'; }
results="$work/memory"
for _ in $(seq "$runs"); do
  for c in none pictures; do
    if [ "$c" = none ]; then mv "$pictures" "$pictures.off"; fi
    "$zebBin" & p=$!
    sleep 10
    echo "$c $(memory "$p")" >>"$results"
    kill "$p"; wait "$p" 2>/dev/null || true
    if [ "$c" = none ]; then mv "$pictures.off" "$pictures"; fi
    sleep 0.5
  done
done
pick() { awk -v c="$1" -v f="$2" '$1 == c {print $f}' "$results" | median; }
printf "memory 10 s after exec, median of %d runs (MiB: peak resident, resident)\n" "$runs"
printf "  no input pictures                 %7.1f  %7.1f\n" "$(pick none 2)" "$(pick none 3)"
printf "  12 pictures of 3840 x 2160        %7.1f  %7.1f\n" "$(pick pictures 2)" "$(pick pictures 3)"
