#!/usr/bin/env bash
# Measures what the program's run costs over starting an empty main built
# with the same flags, in instructions (callgrind counts them alike however
# busy the machine is), in an empty environment (the C library reads every
# variable at start), and counts the writes that carry the report when
# standard output is not a terminal. /bin/true's count is printed for
# reference. Target: at most 36,000 instructions over the empty main, 1 write.
# Usage: bench/startup.sh [build-folder]
set -euo pipefail
build=${1:-build}
[ -x "$build/ostrafel" ] || { echo "startup.sh: no program in $build (build it first)" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "startup.sh: needs valgrind" >&2; exit 2; }
cmake --build "$build" --target ostrafel_empty_main >/dev/null

instructions() {
  local log
  log=$(mktemp)
  env -i valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" </dev/null >/dev/null 2>"$log"
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$log"
  rm -f "$log"
}

program=$(instructions "$build/ostrafel")
empty=$(instructions "$build/ostrafel_empty_main")
true_=$(instructions /bin/true)
awk -v program="$program" -v empty="$empty" -v true_="$true_" 'BEGIN {
  printf "instructions: ostrafel %d, empty main %d, so the run adds %d (target 36000); /bin/true %d, ratio %.3f\n",
    program, empty, program - empty, true_, program / true_ }'

if command -v strace >/dev/null; then
  trace=$(mktemp)
  env -i strace -e trace=write -o "$trace" "$build/ostrafel" </dev/null >/dev/null
  echo "writes to standard output (here /dev/null): $(grep -c '^write(1,' "$trace") (target 1)"
  rm -f "$trace"
fi
