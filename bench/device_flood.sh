#!/usr/bin/env bash
# One external device attacking the program over loopback, inside a private
# network namespace (the script enters one of its own): the program starts
# with a device file that names the attacker, which then sends one of
#   frames   a media server: back-to-back frame headers claiming 1 MiB each
#            whose payloads never add up (2 MB a round)
#   xml      a media server: one framed reply of 100,000 <a> and 100,000 </b>
#   nested   a media server: one framed reply of 6 MB of nested <a>
#   custom   a custom device (UDP): datagrams of 2,400 <LoadPreset> each, as
#            fast as they go
#   stream   a media server: noise without end
# for the given seconds (default 20). Printed: the program's resident memory
# (MiB) before, at its peak and at the end of the attack, and how long the
# program takes to end after SIGTERM at the end of the attack (its UI thread
# answers the signal, so a held UI thread shows there).
#   bash bench/device_flood.sh <attack> [seconds]
# ZEB_BIN names another build of the program (default build/bin/zeb).
set -euo pipefail
script=$(realpath "$0")
if [ -z "${ZEB_FLOOD_NETNS:-}" ]; then
  exec unshare -n env ZEB_FLOOD_NETNS=1 bash -c 'ip link set lo up && exec bash "$0" "$@"' "$script" "$@"
fi
cd "$(dirname "$script")/.."
attack=${1:?attack: frames, xml, nested, custom or stream}
seconds=${2:-20}
. bench/tools/setup.sh "$script" "$@"
zebBin=$(realpath "${ZEB_BIN:-build/bin/zeb}")
start_one_machine
devicePort=$((ZEB_LINK_PORT + 7))
localPort=$((ZEB_LINK_PORT + 8))
protocol=0  # TCP
type=0      # media server
if [ "$attack" = custom ]; then protocol=1; type=1; fi
mkdir -p "$work/DEVConfigFile"
cat >"$work/DEVConfigFile/flood.ini" <<INI
[DEVICE0]
DEVICEACTIVE=1
DEVICEIP=127.0.0.5
DEVICENAME=Flood
DEVICEPORT=$devicePort
DEVICETYPE=$type
DEVICELOCALIP=127.0.0.1
DEVICELOCALPORT=$localPort
DEVICEPROTOCOL=$protocol
DEVICECOMMANDNUM=0
INI
printf '[DevCfgFile]\r\nCfgFile=%s\r\n' "$work/DEVConfigFile/flood.ini" >"$work/Info.ini"

python3 - "$attack" "$devicePort" "$localPort" "$seconds" >"$work/attacker.log" 2>&1 <<'PY' &
import socket, sys, time, os
attack, port, local, seconds = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4])

def frame(payload):
    l = len(payload) + 1
    head = bytearray(b"ZEB\x01\x00\x00" + l.to_bytes(4, "little"))
    head.append(sum(head[3:10]) & 0xFF)
    return bytes(head) + payload + bytes([sum(payload) & 0xFF])

def bad_headers(total, claim):
    head = bytearray(b"ZEB\x01\x00\x00" + claim.to_bytes(4, "little"))
    head.append(sum(head[3:10]) & 0xFF)
    return bytes(head) * (total // 11)

if attack == "custom":
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("127.0.0.5", port))
    d = b"<Preset_operate/>" + b"<LoadPreset>7</LoadPreset>" * 2400
    end = time.time() + seconds
    sent = 0
    while time.time() < end:
        try:
            s.sendto(d, ("127.0.0.1", local)); sent += 1
        except OSError:
            time.sleep(0.001)
    print("datagrams", sent)
    sys.exit(0)

srv = socket.socket()
srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
srv.bind(("127.0.0.5", port))
srv.listen(4)
srv.settimeout(seconds + 30)
end = time.time() + seconds
sent = 0
while time.time() < end:
    try:
        c, _ = srv.accept()
    except OSError:
        break
    c.settimeout(1)
    try:
        if attack == "frames":
            data = bad_headers(2 * 1024 * 1024, 1024 * 1024 + 1)
        elif attack == "xml":
            data = frame(b"<a>" * 100000 + b"</b>" * 100000)
        elif attack == "nested":
            data = frame(b"<a>" * 2000000)
        else:
            data = os.urandom(1 << 20)
        while time.time() < end:
            c.sendall(data); sent += len(data)
            if attack in ("xml", "nested"):
                break
        while time.time() < end:  # keep the connection open
            time.sleep(0.2)
    except OSError:
        pass
    c.close()
print("bytes", sent)
PY
pids+=("$!")
sleep 0.5
rss() { awk '/^VmRSS/ {printf "%.1f", $2 / 1024}' "/proc/$1/status" 2>/dev/null || echo 0; }
"$zebBin" >"$work/zeb.log" 2>&1 &
zeb=$!
pids+=("$zeb")
sleep 3
before=$(rss "$zeb")
peak=$before
for _ in $(seq "$seconds"); do
  sleep 1
  now=$(rss "$zeb")
  peak=$(awk -v a="$peak" -v b="$now" 'BEGIN {print (b > a) ? b : a}')
done
atEnd=$(rss "$zeb")
t0=$(date +%s.%N)
kill -TERM "$zeb"
ended=no
for _ in $(seq 1200); do
  if ! kill -0 "$zeb" 2>/dev/null; then ended=yes; break; fi
  sleep 0.05
done
t1=$(date +%s.%N)
[ "$ended" = yes ] || kill -KILL "$zeb" 2>/dev/null || true
wait "$zeb" 2>/dev/null || true
echo "attack $attack for ${seconds}s ($(cat "$work/attacker.log" | tr '\n' ' '))"
echo "resident MiB: before $before, peak $peak, at the end $atEnd"
if [ "$ended" = yes ]; then
  awk -v a="$t0" -v b="$t1" 'BEGIN {printf "ended %.2f s after SIGTERM\n", b - a}'
else
  echo "still running 60 s after SIGTERM"
fi
grep -E "bad frames|dropped|cut to|preset operations|nested deeper" "$work/zeb.log" |
  sed -E 's/[0-9]+ chunks \([0-9]+ bytes\)/N chunks (N bytes)/; s/\([0-9]+ such messages\)/(N such messages)/' | sort | uniq -c | head -5 || true
