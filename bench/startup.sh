#!/usr/bin/env bash
# Measures the program's own cost at start: what its run adds over the floor,
# a main built with the same flags that makes only the calls of the C library
# that a run makes (bench/floor_main.cpp), so that the C library's own cost,
# which differs from one release to the next, is left out. Both are counted
# in instructions (callgrind counts them alike however busy the machine is)
# over an empty main, in an empty environment (the C library reads every
# variable at start); what each roll beyond the build's adds, the program's
# and the floor's, from a second tree of 1000 rolls that it configures in
# BUILD/bench-rolls with the same compiler, flags and other settings; the
# imports that the loader binds at start, beside the instructions, as each
# costs some; and the writes that carry the report when standard output is not
# a terminal. /bin/true's count is printed for reference. Exits 1 when a figure
# is over its target.
# Usage: bench/startup.sh [build-folder]
set -euo pipefail
build=${1:-build}
[ -x "$build/ostrafel" ] || { echo "startup.sh: no program in $build (build it first)" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "startup.sh: needs valgrind (Debian package valgrind)" >&2; exit 2; }

# The targets, the same on every release: the program's own instructions over
# the floor's, for the run and for each roll.
run_target=12000
roll_target=260
writes_target=1
many_rolls=1000

cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
rolls=$(cached OSTRAFEL_TRIAL_COUNT)
[ "$rolls" -lt "$many_rolls" ] || { echo "startup.sh: $build rolls $rolls; it needs fewer than $many_rolls" >&2; exit 2; }
settings=(-DOSTRAFEL_TRIAL_COUNT="$many_rolls" -DBUILD_TESTING=OFF)
for name in CMAKE_CXX_COMPILER CMAKE_BUILD_TYPE CMAKE_CXX_FLAGS CMAKE_EXE_LINKER_FLAGS OSTRAFEL_SITE_HOST OSTRAFEL_SUCCESS_RATE; do
  settings+=("-D$name=$(cached "$name")")
done
cmake -S "$(cached CMAKE_HOME_DIRECTORY)" -B "$build/bench-rolls" "${settings[@]}" >/dev/null
cmake --build "$build/bench-rolls" --target ostrafel ostrafel_floor_main >/dev/null
cmake --build "$build" --target ostrafel_empty_main ostrafel_floor_main >/dev/null

instructions() {
  local log
  log=$(mktemp)
  env -i valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" </dev/null >/dev/null 2>"$log"
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$log"
  rm -f "$log"
}
imports() { LC_ALL=C readelf --dyn-syms -W "$1" | awk '$7 == "UND" && $8 != "" { n++ } END { print n + 0 }'; }

over=0
judge() { # FIGURE TARGET WHAT
  if awk -v figure="$1" -v target="$2" 'BEGIN { exit !(figure > target) }'; then
    echo "startup.sh: $3 is over its target" >&2
    over=1
  fi
}

program=$(instructions "$build/ostrafel")
floor=$(instructions "$build/ostrafel_floor_main")
empty=$(instructions "$build/ostrafel_empty_main")
many=$(instructions "$build/bench-rolls/ostrafel")
many_floor=$(instructions "$build/bench-rolls/ostrafel_floor_main")
true_=$(instructions /bin/true)
per_roll() { awk -v many="$1" -v few="$2" -v rolls="$((many_rolls - rolls))" 'BEGIN { printf "%.0f", (many - few) / rolls }'; }
roll=$(per_roll "$many" "$program")
floor_roll=$(per_roll "$many_floor" "$floor")
echo "instructions over an empty main ($empty): the run adds $((program - empty)), the floor $((floor - empty));" \
  "so the program's own $((program - floor)) (target $run_target)"
echo "imports bound at start: ostrafel $(imports "$build/ostrafel"), the floor $(imports "$build/ostrafel_floor_main")," \
  "empty main $(imports "$build/ostrafel_empty_main")"
echo "instructions per roll, from $rolls to $many_rolls rolls: the run $roll, the floor $floor_roll;" \
  "so the program's own $((roll - floor_roll)) (target $roll_target)"
awk -v program="$program" -v true_="$true_" 'BEGIN { printf "/bin/true: %d instructions, ratio %.3f\n", true_, program / true_ }'
judge "$((program - floor))" "$run_target" "the program's own cost of a run"
judge "$((roll - floor_roll))" "$roll_target" "the program's own cost of a roll"

if command -v strace >/dev/null; then
  trace=$(mktemp)
  env -i strace -e trace=write -o "$trace" "$build/ostrafel" </dev/null >/dev/null
  writes=$(grep -c '^write(1,' "$trace" || :)
  rm -f "$trace"
  echo "writes to standard output (here /dev/null): $writes (target $writes_target)"
  judge "$writes" "$writes_target" "the count of writes"
else
  echo "SKIPPED: writes not counted without strace (Debian package strace)"
fi
exit "$over"
