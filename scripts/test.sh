#!/usr/bin/env bash
# Builds and runs every test: the unit tests under the sanitizers, a Release build of the programs and
# benchmarks (built, not run: timings need a quiet machine) with the Debian package, checked and run
# from a scratch root, then the fuzz targets, each replaying its seed corpus and then fuzzing for a
# bounded time (FUZZ_SECONDS, default 10).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test

echo "== layout: clang-format over src/ and tests/"
find src tests \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format --dry-run -Werror

# Every test runs in a scratch home of its own (tests/isolated.sh); this checks that none of them
# wrote into the real one. Caches are no user data, and the checkout may itself be in the home.
home_untouched_since() {
  local touched
  touched=$(find "$HOME" -xdev -newer "$1" ! -path "$HOME/.cache" ! -path "$HOME/.cache/*" \
    ! -path "$PWD" ! -path "$PWD/*" 2>/dev/null | head -n 20)
  [[ -z $touched ]] || { printf 'the tests wrote into %s:\n%s\n' "$HOME" "$touched"; return 1; }
}

# The whole suite runs once, under the sanitizers: they see what a plain run sees, and more. The
# optimised build of the programs follows with the package.
echo "== asan: build and test"
cmake --preset asan
cmake --build --preset asan -j2
stamp=$(mktemp)
ctest --preset asan -j2
home_untouched_since "$stamp"
rm -f "$stamp"

echo "== bench: Release build, and the Debian package installed into a scratch root and run"
cmake --preset bench
cmake --build --preset bench -j2 --target all package
tests/package/installed_package.sh build/bench/vantrel_1.1_amd64.deb

echo "== fuzz: build, replay the corpora, fuzz"
cmake --preset fuzz
# Only the fuzz folder: the rest was built and tested above, and the window is slow to build.
cmake --build --preset fuzz -j2 --target fuzz/all
# Fuzz into a scratch copy of each corpus, so new inputs never land in the repository; a crashing
# input is kept in build/fuzz/artifacts/ to replay with `build/fuzz/fuzz/<target> <file>`.
# -max_len lets inputs grow past the 2,047- and 16,382-character lengths where long lines and
# values take their own paths; the seeds include some that long.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export ASAN_SYMBOLIZER_PATH=/usr/bin/llvm-symbolizer-14
# A target that needs the per-user key makes a throwaway one, never touching the real one.
export XDG_DATA_HOME="$scratch/data"
artifacts=build/fuzz/artifacts
mkdir -p "$artifacts"
fuzzed=0
for binary in build/fuzz/fuzz/fuzz_*; do
  [[ -f $binary && -x $binary ]] || continue
  target=$(basename "$binary")
  seeds=fuzz/corpus/$target
  echo "-- $target"
  mkdir -p "$scratch/$target"
  if [[ -d $seeds ]]; then
    "$binary" -runs=0 -artifact_prefix="$artifacts/$target-" "$seeds" >"$scratch/$target.log" 2>&1 \
      || { cat "$scratch/$target.log"; exit 1; }
    cp -r "$seeds/." "$scratch/$target"
  fi
  "$binary" -max_total_time="${FUZZ_SECONDS:-10}" -max_len=40000 -rss_limit_mb=2048 -artifact_prefix="$artifacts/$target-" \
    "$scratch/$target" >"$scratch/$target.log" 2>&1 || { tail -n 60 "$scratch/$target.log"; exit 1; }
  grep '^Done' "$scratch/$target.log"
  fuzzed=$((fuzzed + 1))
done
((fuzzed > 0)) || { echo "no fuzz target was built"; exit 1; }
echo "== all tests passed"
