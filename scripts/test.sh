#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test: engine, text
# collections, windows (offscreen), the real program under Xvfb; then all of them again,
# the end-to-end runs included, under AddressSanitizer and UndefinedBehaviorSanitizer
# (system-library noise in tests/sanitizers.supp); runs the engine's fuzz target for a
# minute when clang is there, runs the engine tests built for Windows under Wine, and
# prints the benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
jobs=$(nproc)

cmake --preset ci
cmake --build --preset ci -j"$jobs"
ctest --preset ci -j"$jobs"

cmake --preset asan
cmake --build --preset asan -j"$jobs"
ctest --preset asan -j"$jobs"

# The engine's fuzz target for a bounded time (CALENDAR_FUZZ_SECONDS, 60 by default).
if command -v clang++ >/dev/null 2>&1; then
  cmake --preset fuzz
  cmake --build --preset fuzz -j"$jobs"
  ctest --preset fuzz -j"$jobs"
fi

scripts/test-windows-engine.sh build/windows

echo "== benchmarks (figures only; targets are checked by reading them) =="
build/ci/bench/engine_bench --benchmark_min_time=0.2
build/ci/bench/holidays_bench --benchmark_min_time=0.2
if [ -x build/ci/bench/dayinfo_bench ]; then
  QT_QPA_PLATFORM=offscreen build/ci/bench/dayinfo_bench --benchmark_min_time=0.2
fi
if [ -x build/ci/bench/info_bench ]; then
  QT_QPA_PLATFORM=offscreen build/ci/bench/info_bench --benchmark_min_time=0.2
fi
if [ -x build/ci/bench/grid_bench ]; then
  QT_QPA_PLATFORM=offscreen build/ci/bench/grid_bench --benchmark_min_time=0.2
fi
if [ -x build/ci/bin/xwatch ]; then
  bench/side-by-side.sh build/ci/bin build/ci/bench/side-by-side
fi
