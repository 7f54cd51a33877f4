#!/bin/sh
# Fails when a function or variable is defined in two object files of the
# given static libraries: which of the two the program gets would depend on
# the order in which the linker meets them. Inline functions, templates and
# other weak definitions are left out.
set -eu
dups=$(for lib in "$@"; do nm --defined-only --extern-only --format=posix "$lib"; done 2>/dev/null |
  awk 'NF >= 2 && $2 ~ /^[TDBRG]$/ { print $1 }' | sort | uniq -d)
if [ -n "$dups" ]; then
  echo "defined more than once:"
  printf '%s\n' "$dups" | c++filt
  exit 1
fi
echo "no symbol is defined twice in $# libraries"
