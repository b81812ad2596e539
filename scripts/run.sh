#!/usr/bin/env bash
# Builds the calendar program (release: no tests, no benchmarks) with the programs it runs
# beside it (the sync for 日程 → 同步账户… and --sync, the holiday update for 日历 →
# 更新节假日安排… and --update-holidays), and starts it. Arguments go to the program:
#   scripts/run.sh                  the windows (needs a graphical session)
#   scripts/run.sh --help           the command line, without a window
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh run
cmake --preset release >/dev/null
cmake --build --preset release --target Calendar chengxing-calendar-sync chengxing-calendar-holidays
exec build/release/bin/chengxing-calendar "$@"
