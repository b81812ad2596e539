#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test: the engine, holiday,
# text-collection and window tests (offscreen) in the optimised build, with its Debian
# package; all of them again under AddressSanitizer and UndefinedBehaviorSanitizer
# (system-library noise in tests/sanitizers.supp) together with the end-to-end runs of the
# real program under Xvfb and openbox and a monkey; the fuzz targets of the engine, the
# holiday file's parser and the agenda's iCalendar reader for a minute each when clang is
# there; the engine tests built for Windows under Wine. The figures of the benchmarks are
# scripts/bench.sh's; here each benchmark only runs once, so a broken one fails.
#
# Nothing is taken from the caller's environment: the locale of the script's own text
# handling is set here, each end-to-end run sets the program's, and every display is one
# the run's own X server picked.
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C.UTF-8 LANG=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY
scripts/deps.sh test
jobs=$(nproc)

started=$SECONDS
stage() { echo "== $1 ($((SECONDS - started)) s so far)"; }

stage "optimised build"
cmake --preset ci
cmake --build --preset ci -j"$jobs"
stage "sanitizer build"
cmake --preset asan
cmake --build --preset asan -j"$jobs"

# The fuzz targets (the engine, the holiday file's parser, the agenda's iCalendar reader)
# run for a fixed time each (CALENDAR_FUZZ_SECONDS, 60 by default), side by side on three
# cores: beside the other tests rather than after them.
fuzz_pid=
if command -v clang++ >/dev/null 2>&1; then
  stage "fuzz build"
  cmake --preset fuzz
  cmake --build --preset fuzz -j"$jobs"
  ctest --preset fuzz -j3 >build/fuzz/ctest.log 2>&1 &
  fuzz_pid=$!
fi

stage "engine tests for Windows"
scripts/test-windows-engine.sh build/windows

stage "optimised tests"
ctest --preset ci -j"$jobs"
stage "sanitizer tests and end-to-end runs"
ctest --preset asan -j"$jobs"

if [ -n "$fuzz_pid" ]; then
  stage "fuzz run"
  status=0
  wait "$fuzz_pid" || status=$?
  cat build/fuzz/ctest.log
  [ $status -eq 0 ] || exit $status
fi
stage "all tests passed"
