#!/usr/bin/env bash
# Builds the calendar program (release: no tests, no benchmarks) with the sync program it
# runs for 日程 → 同步账户… and --sync, and starts it. Arguments go to the program:
#   scripts/run.sh                  the windows (needs a graphical session)
#   scripts/run.sh --help           the command line, without a window
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh run
cmake --preset release >/dev/null
cmake --build --preset release --target Calendar chengxing-calendar-sync
exec build/release/bin/chengxing-calendar "$@"
