#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test: engine, text
# collections, windows (offscreen), the real program under Xvfb; then the engine tests
# again under AddressSanitizer and UndefinedBehaviorSanitizer, and for Windows under Wine;
# and prints the benchmarks.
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

scripts/test-windows-engine.sh build/windows

echo "== benchmarks (figures only; targets are checked by reading them) =="
build/ci/bench/engine_bench --benchmark_min_time=0.2
if [ -x build/ci/bench/dayinfo_bench ]; then
  QT_QPA_PLATFORM=offscreen build/ci/bench/dayinfo_bench --benchmark_min_time=0.2
fi
