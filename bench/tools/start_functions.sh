#!/usr/bin/env bash
# Writes cmake/start_functions.ld: the program's functions that run while it
# starts and comes to rest with one machine answering (and while it closes),
# which the linker puts side by side at the front of the program text. The kernel maps program text
# in blocks around each page touched, so start-up code spread over the whole
# text made all of it resident; gathered, the rest stays on disk until used.
# A list gone stale only costs memory: names no longer in the program match
# nothing, and new functions land in the ordinary text.
#   bash bench/tools/start_functions.sh [seconds]   (default 150; needs valgrind)
# Run it on a RelWithDebInfo build (build/bin/zeb); it takes a few minutes.
set -euo pipefail
script=$(realpath "$0")
cd "$(dirname "$script")/../.."
seconds=${1:-150}
. bench/tools/setup.sh "$script" "$@"
zebBin=${ZEB_BIN:-build/bin/zeb}
start_one_machine
# Under callgrind the program runs some 50 times slower: the time given must
# cover its start, the search, the first inquiry and the pages made after it.
valgrind --tool=callgrind --callgrind-out-file="$work/calls.%p" --dump-instr=no "$zebBin" >/dev/null 2>&1 &
p=$!
pids+=("$p")
sleep "$seconds"
# Then it closes as on a termination request: its shut-down is listed too.
kill -TERM "$p"
for _ in $(seq 120); do kill -0 "$p" 2>/dev/null || break; sleep 1; done
kill -KILL "$p" 2>/dev/null || true
wait "$p" 2>/dev/null || true
dump=$work/calls.$p
[ -s "$dump" ] || { echo "start_functions: no call profile from the program" >&2; exit 1; }
python3 - "$dump" "$zebBin" cmake/start_functions.ld <<'EOF'
import re, subprocess, sys
dump, program, out = sys.argv[1:]
annotated = subprocess.run(['callgrind_annotate', '--threshold=100', '--inclusive=no', dump],
                           capture_output=True, text=True, check=True).stdout
ran = set()
for line in annotated.splitlines():
    m = re.match(r'\s*[\d,]+ \([^)]*\)\s+[^:]*:(.*) \[(.*)\]$', line)
    if m and m.group(2).endswith('/bin/zeb'):
        ran.add(re.sub(r"'\d+$", '', m.group(1)))  # callgrind's recursion marks

def symbols(demangle):
    text = subprocess.run(['nm', '-S', '--defined-only'] + (['-C'] if demangle else []) + [program],
                          capture_output=True, text=True, check=True).stdout
    by_place = {}
    for line in text.splitlines():
        f = line.split(' ', 3)
        if len(f) == 4 and f[2] in 'tTwW':
            by_place.setdefault((f[0], f[1]), []).append(f[3])
    return by_place

mangled = symbols(False)
names = set()
for place, demangled in symbols(True).items():
    if any(d in ran for d in demangled):
        names.update(mangled.get(place, []))
with open(out, 'w') as f:
    f.write('/* The functions that run at start, gathered at the front of the program\n'
            '   text (written by bench/tools/start_functions.sh; see there). */\n'
            'SECTIONS {\n  .text.zeb_start : {\n')
    for n in sorted(names):
        f.write(f'    *(.text.{n})\n')
    f.write('  }\n}\nINSERT BEFORE .text;\n')
print(f'{len(names)} functions written to {out}')
EOF
