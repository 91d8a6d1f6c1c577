#!/usr/bin/env bash
# Measures what one run costs against starting /bin/true, in instructions
# (callgrind counts them the same however busy the machine is), and counts
# the writes that carry the report when standard output is not a terminal.
# Usage: bench/startup.sh [path/to/ostrafel]   Target: ratio <= 1.25, 1 write.
set -euo pipefail
program=${1:-build/ostrafel}
[ -x "$program" ] || { echo "startup.sh: no program at $program (build it first)" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "startup.sh: needs valgrind" >&2; exit 2; }

instructions() {
  local log
  log=$(mktemp)
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" </dev/null >/dev/null 2>"$log"
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$log"
  rm -f "$log"
}

baseline=$(instructions /bin/true)
run=$(instructions "$program")
awk -v run="$run" -v base="$baseline" \
  'BEGIN { printf "instructions: ostrafel %d, /bin/true %d, ratio %.3f (target 1.25)\n", run, base, run / base }'

if command -v strace >/dev/null; then
  trace=$(mktemp)
  strace -e trace=write -o "$trace" "$program" </dev/null >/dev/null
  echo "writes to standard output (here /dev/null): $(grep -c '^write(1,' "$trace") (target 1)"
  rm -f "$trace"
fi
