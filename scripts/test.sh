#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the test suites, the engine's suites
# again under AddressSanitizer and UndefinedBehaviorSanitizer, and a short run of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
mkdir -p build
jobs=$(nproc)

echo "== build and test"
bash scripts/build.sh build/ci
summary=$(mktemp)
ctest --test-dir build/ci -j "$jobs" --output-on-failure --timeout 600 | tee -a "$summary"

echo "== engine tests under AddressSanitizer and UndefinedBehaviorSanitizer"
bash scripts/build.sh build/asan -DCMAKE_BUILD_TYPE=Debug -DFENWA_SANITIZE=ON -DFENWA_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/asan -j "$jobs" --output-on-failure --timeout 900 | tee -a "$summary"

echo "== fuzz targets (short runs)"
CC=clang CXX=clang++ bash scripts/build.sh build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFENWA_FUZZ=ON -DFENWA_BENCH=OFF -DFENWA_TESTS=OFF
for target in build/fuzz/fuzz/*_fuzz; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus="fuzz/corpus/${name%_fuzz}"
  scratch=$(mktemp -d)  # new inputs go here, not into the repository's seed corpus
  args=(-max_total_time=5 -timeout=10 -rss_limit_mb=2048 "$scratch")
  [ -d "$corpus" ] && args+=("$corpus")
  echo "-- $name"
  LSAN_OPTIONS="suppressions=$(pwd)/cmake/lsan.supp" "$target" "${args[@]}" 2>&1 | tail -n 2
  rm -rf "$scratch"
done

# One closing line over both test runs (a failing run has already stopped the script).
passed=$(grep -oE 'tests passed, 0 tests failed out of [0-9]+' "$summary" | grep -oE '[0-9]+$' | awk '{s += $1} END {print s + 0}')
rm -f "$summary"
echo "tests: ${passed:-0} passed, 0 failed"
