#!/usr/bin/env bash
# How fast the console answers the control keyboard while custom devices
# flood it with preset loads, inside a private network namespace (the script
# enters one of its own). DEVICES custom devices (UDP, 127.0.0.10 on) send
# 433-byte datagrams of 16 <LoadPreset>7</LoadPreset> as fast as they go for
# the given seconds. The simulated keyboard presses CUT every 3 seconds during
# the flood and after it; printed: each answer time (CUT pressed -> CMD_TAKE
# at the simulated machine), the program's resident memory at its peak, and
# its log lines about dropped device work.
#   bash bench/device_key_answer.sh [devices] [seconds]   (defaults 1 and 20)
# ZEB_BIN names another build of the program (default build/bin/zeb).
set -euo pipefail
script=$(realpath "$0")
if [ -z "${ZEB_FLOOD_NETNS:-}" ]; then
  exec unshare -n env ZEB_FLOOD_NETNS=1 bash -c 'ip link set lo up && exec bash "$0" "$@"' "$script" "$@"
fi
cd "$(dirname "$script")/.."
devices=${1:-1}
seconds=${2:-20}
. bench/tools/setup.sh "$script" "$@"
zebBin=$(realpath "${ZEB_BIN:-build/bin/zeb}")
port=$((26000 + ($$ % 2000) * 16))
export ZEB_LINK_PORT=$port
build/bin/zeb-sim --port "$port" --machine 127.0.0.2,model=8,mac=02:00:00:00:00:02,inputs=12,video=none \
  --log "$work/sim.log" --control "$work/sim.sock" >/dev/null 2>&1 &
pids+=("$!")
devicePort=$((port + 7))
localPort=$((port + 8))
mkdir -p "$work/DEVConfigFile"
for i in $(seq 0 $((devices - 1))); do
  cat <<INI
[DEVICE$i]
DEVICEACTIVE=1
DEVICEIP=127.0.0.$((10 + i))
DEVICENAME=Flood$i
DEVICEPORT=$devicePort
DEVICETYPE=1
DEVICELOCALIP=127.0.0.1
DEVICELOCALPORT=$((localPort + i))
DEVICEPROTOCOL=1
DEVICECOMMANDNUM=0
INI
done >"$work/DEVConfigFile/flood.ini"
printf '[DevCfgFile]\r\nCfgFile=%s\r\n' "$work/DEVConfigFile/flood.ini" >"$work/Info.ini"
rss() { awk '/^VmRSS/ {printf "%.1f", $2 / 1024}' "/proc/$1/status" 2>/dev/null || echo 0; }
"$zebBin" >"$work/zeb.log" 2>&1 &
zeb=$!
pids+=("$zeb")
sleep 8
python3 - "$devices" "$devicePort" "$localPort" "$seconds" "$work" "$zeb" <<'PY'
import os, socket, sys, threading, time
devices, port, local, seconds, work, zeb = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4]), sys.argv[5], sys.argv[6]
datagram = b"<Preset_operate/>" + b"<LoadPreset>7</LoadPreset>" * 16
assert len(datagram) == 433
sent = [0]
stop = time.time() + seconds
def flood(i):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("127.0.0.%d" % (10 + i), port))
    while time.time() < stop:
        try:
            s.sendto(datagram, ("127.0.0.1", local + i)); sent[0] += 1
        except OSError:
            time.sleep(0.001)
def rss():
    try:
        for line in open("/proc/%s/status" % zeb):
            if line.startswith("VmRSS"): return int(line.split()[1]) / 1024
    except OSError:
        pass
    return 0
def control(line):
    c = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    c.connect(work + "/sim.sock")
    c.sendall(line.encode() + b"\n")
    c.recv(256)
    c.close()
def takes():
    with open(work + "/sim.log") as f:
        return sum(1 for l in f if " CMD 10 " in l)
def cut(limit=60.0):
    before = takes()
    t0 = time.time()
    control("press 143"); control("release 143")
    while time.time() - t0 < limit:
        if takes() > before: return time.time() - t0
        time.sleep(0.01)
    return None
def show(when, t):
    print("%-7s CUT -> CMD_TAKE %s   resident %.0f MiB" % (when, "%.2f s" % t if t is not None else "no answer in 60 s", rss()))
    sys.stdout.flush()
print("at rest  CUT -> CMD_TAKE %.2f s" % (cut() or -1)); time.sleep(3)
threads = [threading.Thread(target=flood, args=(i,), daemon=True) for i in range(devices)]
for t in threads: t.start()
peak = rss()
while time.time() < stop:
    time.sleep(3)
    show("during", cut())
    peak = max(peak, rss())
for t in threads: t.join()
print("flood over: %d datagrams from %d devices in %.0f s, peak resident %.0f MiB" % (sent[0], devices, seconds, peak))
for _ in range(3):
    show("after", cut())
    time.sleep(3)
PY
grep -E "dropped" "$work/zeb.log" | sed -E 's/[0-9]+/N/g' | sort | uniq -c | head -5 || true
