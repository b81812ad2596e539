#!/usr/bin/env bash
# The benchmark command: builds the optimised tree and prints the figures the speed and
# memory targets are read from: the engine, holiday, agenda, day-information, information-window
# and grid benchmarks, then the side-by-side measurement of the running program against
# a bare QCalendarWidget and the floor program (short: about a minute; --full: about ten),
# then the instructions both run from exec until start-up is over (callgrind).
# --scale instead measures the program with agendas of 1,000 to 50,000 events beside the
# floor (bench/scale.sh; its options follow, e.g. --runs 3 or --sizes 0,1000).
#   scripts/bench.sh [--full]
#   scripts/bench.sh --scale [--runs N] [--sizes LIST]
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C.UTF-8 LANG=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY
scripts/deps.sh test
cmake --preset ci >/dev/null
cmake --build --preset ci -j"$(nproc)"

if [ "${1:-}" = --scale ]; then
  shift
  exec bench/scale.sh "$@" build/ci/bin build/ci/bench/scale
fi

export QT_QPA_PLATFORM=offscreen
for bench in engine_bench holidays_bench agenda_bench dayinfo_bench info_bench grid_bench; do
  build/ci/bench/$bench --benchmark_min_time=0.2
done
unset QT_QPA_PLATFORM
bench/side-by-side.sh "$@" build/ci/bin build/ci/bench/side-by-side
bench/startup-profile.sh build/ci/bin build/ci/bench/startup-profile
