#!/usr/bin/env bash
# Builds the calendar program alone (release: no tests, no benchmarks) and starts it.
# It needs a graphical session (a desktop, or DISPLAY / WAYLAND_DISPLAY set).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh run
cmake --preset release >/dev/null
cmake --build --preset release --target Calendar
exec build/release/bin/chengxing-calendar "$@"
