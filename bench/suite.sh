#!/usr/bin/env bash
# Measures the README's test suite (its ctest part) of this working tree's
# tracked files, as they are now, against that of the git revision OLD, both
# held to the same two cores with two jobs, as on a 2-core machine. Each is
# copied to a folder of its own and built there; the build is not measured.
# The runs alternate, old and new then new and old, so that the machine's
# load, which changes, weighs on both alike. Each run starts as the README's does after a fresh build,
# without ctest's record of the last run's test times.
# Prints each run's time and the ratio of the new runs' total to the old's.
# Usage: bench/suite.sh OLD [ROUNDS (default 2)]
set -euo pipefail
old=${1:?usage: bench/suite.sh OLD [ROUNDS]}
rounds=${2:-2}
source=$(git rev-parse --show-toplevel)
git -C "$source" rev-parse --verify --quiet "$old^{commit}" >/dev/null ||
  { echo "suite.sh: no revision $old" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The two cores that were least busy over the last second.
cores=$({ head -n 99 /proc/stat; sleep 1; head -n 99 /proc/stat; } | awk '
  /^cpu[0-9]/ { if ($1 in idle) print $5 + $6 - idle[$1], substr($1, 4); else idle[$1] = $5 + $6 }' |
  sort -rn | head -n 2 | awk '{ print $2 }' | paste -sd,)
echo "cores: $cores"

mkdir "$work/old" "$work/new"
git -C "$source" archive "$old" | tar -x -C "$work/old"
(cd "$source" && git ls-files -z | tar --null -T - -c) | tar -x -C "$work/new"
for tree in old new; do
  echo "building $tree"
  { cmake -S "$work/$tree" -B "$work/$tree/build" && cmake --build "$work/$tree/build" -j 4; } \
    >"$work/$tree.build.log" 2>&1 || { cat "$work/$tree.build.log" >&2; exit 1; }
done

# Runs TREE's suite on the chosen cores and adds its seconds to total_TREE.
declare -A total=([old]=0 [new]=0)
run() {
  local tree=$1 start end seconds
  rm -f "$work/$tree/build/Testing/Temporary/CTestCostData.txt"
  start=$(date +%s.%N)
  taskset -c "$cores" ctest --test-dir "$work/$tree/build" -j 2 --output-on-failure --no-tests=error \
    >"$work/$tree.suite.log" 2>&1 || { tail -n 50 "$work/$tree.suite.log" >&2; exit 1; }
  end=$(date +%s.%N)
  seconds=$(awk -v start="$start" -v end="$end" 'BEGIN { printf "%.1f", end - start }')
  total[$tree]=$(awk -v a="${total[$tree]}" -v b="$seconds" 'BEGIN { print a + b }')
  echo "$tree: $seconds s"
}
for ((round = 1; round <= rounds; round++)); do
  if ((round % 2)); then run old; run new; else run new; run old; fi
done
awk -v old="${total[old]}" -v new="${total[new]}" -v rounds="$rounds" 'BEGIN {
  printf "over %d rounds: old %.1f s, new %.1f s, new/old %.2f\n", rounds, old, new, new / old }'
