#!/usr/bin/env bash
# Runs one test command with a loopback and an X server of its own, so the
# tests that play machines on 127.0.0.x and use the X server's one pointer and
# focus run side by side: CTest starts the end-to-end tests through it
# (tests/CMakeLists.txt).
#
#   isolated_test.sh --probe      exit 0 when this machine gives a test a
#                                 network namespace of its own (configure
#                                 time: else those tests run one at a time)
#   isolated_test.sh [--no-x] <command...>
#                                 run the command in a fresh network namespace
#                                 (loopback up, nothing else) with its own Xvfb
#                                 (DISPLAY set, 1920 x 1080 x 24, as xvfb-run
#                                 in scripts/test.sh); --no-x: no X server of
#                                 its own, for tests that open no real window
#
# The namespace: as root `unshare -n`; else `unshare -rn` (a user namespace of
# the caller's own), where the command then runs under the caller's own user
# id again, so a test that is left out for root (unreadable files) still runs.
# Where neither works at run time although it did at configure time, the
# command runs on the shared loopback and X server, one at a time under a lock
# file. A test listing (--gtest_list_tests, the test discovery) runs as is.
set -u
case " $* " in *" --gtest_list_tests "*) [ "$1" = --no-x ] && shift; exec "$@" ;; esac

# Inside the namespace: its loopback up (ip from iproute2, else the interface
# flags set directly, where iproute2 is not installed).
loopback_up() {
  if command -v ip >/dev/null; then
    ip link set lo up
  else
    python3 -c 'import fcntl, socket, struct
s = socket.socket()
flags = struct.unpack("16sH", fcntl.ioctl(s, 0x8913, struct.pack("16sH14s", b"lo", 0, b""))[:18])[1]
fcntl.ioctl(s, 0x8914, struct.pack("16sH14s", b"lo", flags | 1, b""))'
  fi
}

# Inside the namespace: the command under the caller's own user id.
run_as_caller() {
  if [ -n "${ZEB_ISOLATED_UID:-}" ] && [ "$ZEB_ISOLATED_UID" != 0 ]; then
    unshare -U --map-user="$ZEB_ISOLATED_UID" --map-group="$ZEB_ISOLATED_GID" -- "$@"
  else
    "$@"
  fi
}

if [ "${1:-}" = --inside ]; then
  shift
  loopback_up || exit 1
  if [ "$1" = --no-x ]; then
    shift
    run_as_caller "$@"
    exit
  fi
  # The servers' socket files: a folder of this namespace's own where it has
  # a mount namespace too, so no other test's server (each takes display 0 in
  # its own network namespace) replaces them, nor those of a test that starts
  # further servers itself (the two-monitor tests).
  # Only inside a mount namespace of its own: elsewhere the mount would hide
  # every other X server's socket on the machine.
  if [ "${ZEB_ISOLATED_MOUNT:-0}" = 1 ]; then
    mkdir -p /tmp/.X11-unix 2>/dev/null
    mount -t tmpfs -o mode=1777 zeb-x11 /tmp/.X11-unix 2>/dev/null
  fi
  # The X server ends with this script, however the script ends (a time-out
  # kills it): its parent-death signal. Where the socket folder is shared, a
  # server that loses the race for its socket file ends at once and is
  # started again (five tries).
  server_log=$(mktemp)
  displayfd=$(mktemp -u)
  display=""
  for try in 1 2 3 4 5; do
    mkfifo "$displayfd"
    setpriv --pdeathsig KILL -- Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset \
      3>"$displayfd" >/dev/null 2>"$server_log" &
    server=$!
    display=$(head -n1 "$displayfd")
    rm -f "$displayfd"
    [ -n "$display" ] && break
    wait "$server" 2>/dev/null
    sleep "0.$try"
  done
  if [ -z "$display" ]; then
    echo "isolated_test.sh: Xvfb did not start:" >&2
    cat "$server_log" >&2
    rm -f "$server_log"
    exit 1
  fi
  rm -f "$server_log"
  export DISPLAY=":$display"
  unset XAUTHORITY
  run_as_caller "$@"
  rc=$?
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  exit "$rc"
fi

# The first way this machine allows: root, then a user namespace, each with a
# mount namespace where it can (for the X socket folder only). /tmp stays
# shared, as it was when these tests ran one at a time: each test keeps its
# files in temporary folders of its own.
way=""
if unshare -n -m true 2>/dev/null; then
  way="unshare -n -m"
elif unshare -n true 2>/dev/null; then
  way="unshare -n"
elif unshare -rn -m true 2>/dev/null; then
  way="unshare -rn -m"
elif unshare -rn true 2>/dev/null; then
  way="unshare -rn"
fi
if [ "${1:-}" = --probe ]; then
  [ -n "$way" ] && command -v Xvfb >/dev/null && command -v setpriv >/dev/null &&
    $way -- bash "$0" --inside --no-x true
  exit
fi
if [ -z "$way" ]; then
  echo "isolated_test.sh: no network namespace here; running on the shared loopback, one at a time" >&2
  [ "$1" = --no-x ] && shift
  exec flock "${TMPDIR:-/tmp}/zeb-isolated-tests-$(id -u).lock" "$@"
fi
case "$way" in *" -m") mount_ns=1 ;; *) mount_ns=0 ;; esac
ZEB_ISOLATED_MOUNT=$mount_ns ZEB_ISOLATED_UID=$(id -u) ZEB_ISOLATED_GID=$(id -g) exec $way -- bash "$0" --inside "$@"
