#!/usr/bin/env bash
# Builds the benchmarks in Release and runs every one of them (their usual options pass through,
# e.g. --benchmark_repetitions=3), then prints one table of every ratio against its goal. Exits 1
# when a goal was missed or a benchmark failed. Run it on a quiet machine.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test
cmake --preset bench >/dev/null
cmake --build --preset bench -j2 --target bench/all
summary=$(mktemp)
trap 'rm -f "$summary"' EXIT
failed=0
for program in build/bench/bench/bench_*; do
  [[ -f $program && -x $program ]] || continue
  echo "== $(basename "$program")"
  VANTREL_RATIO_SUMMARY=$summary "$program" "$@" || failed=1
done
echo
echo "== every goal"
{
  printf 'measure\tratio\tgoal\tresult\n'
  cat "$summary"
} | column -t -s $'\t'
if grep -qE $'\t(MISSED|FAILED)' "$summary"; then
  failed=1
fi
exit "$failed"
