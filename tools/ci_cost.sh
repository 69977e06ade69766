#!/usr/bin/env bash
# Measures what ./test.sh costs: the same configuration, built and run with
# N jobs pinned to N cores (so an eight-core machine measures the two-core
# case), from a cold build folder and without the compiler cache, as CI's
# fresh clone starts. Prints the build's and the suite's wall and CPU time
# (user + system), the 30 slowest tests and the 30 slowest test cases, and
# the CPU time of each test program.
#
#   tools/ci_cost.sh [N]         N defaults to 2
#   TLX_COST_WARM=1 tools/ci_cost.sh 2   keeps the compiler cache
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${1:-2}
cores=$(nproc)
if [ -z "${TLX_COST_PINNED:-}" ] && ((jobs < cores)); then
  TLX_COST_PINNED=1 exec taskset -c "0-$((jobs - 1))" "$0" "$@"
fi
[ -n "${TLX_COST_WARM:-}" ] || export CCACHE_DISABLE=1

source tools/suite.sh
dir=build/cost-$jobs
out=$dir.cost
rm -rf "$dir" "$out"
mkdir -p "$out"
export TLX_COST_DIR=$PWD/$out

# Wall and CPU seconds of a command: "<wall> <user> <system>" into the named file.
measure() {
  local file=$1; shift
  /usr/bin/time -f '%e %U %S' -o "$file" "$@"
}

measure "$out/build.time" bash -c "source tools/suite.sh
  tlx_configure '$dir' -DTLX_TEST_LAUNCHER='$PWD/tools/cpu_time.sh' >'$out/configure.log'
  tlx_build '$dir' '$jobs' >'$out/build.log'" || { tail -50 "$out/build.log"; exit 1; }
status=0
measure "$out/suite.time" bash -c "source tools/suite.sh; tlx_suite '$dir' '$jobs' >'$out/ctest.log' 2>&1" || status=$?

minutes() { awk '{ printf "wall %.1f min, CPU %.1f min (user %.1f + system %.1f)\n", $1 / 60, ($2 + $3) / 60, $2 / 60, $3 / 60 }' "$1"; }
echo "== $jobs jobs on $(taskset -pc $$ | sed 's/.*: //') of $cores cores, compiler cache $([ -n "${CCACHE_DISABLE:-}" ] && echo off || echo on)"
echo "build:  $(minutes "$out/build.time")"
echo "suite:  $(minutes "$out/suite.time")"
paste -d' ' "$out/build.time" "$out/suite.time" |
  awk '{ printf "total:  wall %.1f min, CPU %.1f min\n", ($1 + $4) / 60, ($2 + $3 + $5 + $6) / 60 }'
tail -3 "$out/ctest.log"

echo "== the 30 slowest tests (wall seconds)"
grep -E '^ *[0-9]+/[0-9]+ Test +#' "$out/ctest.log" |
  sed -E 's/.*Test +#[0-9]+: ([^ ]+) .* ([0-9.]+) sec$/\2 \1/' | sort -rn | sed -n 1,30p
echo "== the 30 slowest test cases (seconds)"
cat "$out"/logs/*.log 2>/dev/null | sed -nE 's/^\[ +OK \] ([^ ]+) \(([0-9]+) ms\)$/\2 \1/p' |
  sort -rn | sed -n 1,30p | awk '{ printf "%.1f %s\n", $1 / 1000, $2 }'
echo "== CPU seconds per test program (user + system; shards added up)"
awk -F'\t' '{ name = $1; sub(/\.[0-9]+$/, "", name); sub(/^fuzz_replay\..*/, "fuzz_replay (all targets)", name)
              sub(/^casdiff\..*/, "casdiff (all families)", name); cpu[name] += $2 + $3 }
            END { for (n in cpu) printf "%.0f %s\n", cpu[n], n }' "$out/cpu.tsv" | sort -rn
exit $status
