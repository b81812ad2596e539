#!/usr/bin/env bash
# Checks that xwatch --probe sees a stall of the GUI thread where there is one, and none
# where there is none: stall_window blocks for 400 ms shortly after its first paint, then
# for 0 ms. Exits 1 when a figure is off.
#
# Usage: probe-check.sh BIN_DIR [WORK_DIR]   (BIN_DIR holds xwatch and stall_window)
set -u
export LC_ALL=C.UTF-8 LANG=C.UTF-8
bin=${1:?usage: probe-check.sh BIN_DIR [WORK_DIR]}
work=${2:-$(mktemp -d)}
mkdir -p "$work"
. "$(dirname "$0")/../display.sh"
own_display 800x600
own_window_manager

failed=0
figure() { awk -v f="$1" '$1 == f {print $2}' "$2"; }
# check STALL_MS LOW HIGH: the longest stall the probe reports lies in [LOW, HIGH] ms
check() {
    local out=$work/probe-$1.txt stall last
    "$bin/xwatch" 1 --timeout 20000 --probe 500 --main 'stall window' -- "$bin/stall_window" "$1" >"$out" 2>&1
    local status=$?
    pid=$(awk '/^pid/ {print $2}' "$out")
    [ -n "$pid" ] && started+=("$pid")
    stall=$(figure stall_max_ms "$out") last=$(figure last_damage_ms "$out")
    if [ $status -ne 0 ] || ! awk -v s="$stall" -v lo="$2" -v hi="$3" 'BEGIN {exit !(s >= lo && s <= hi)}'; then
        echo "FAIL: a $1 ms stall: the probe said $(tr '\n' ' ' <"$out")(want the longest stall in $2-$3 ms)"
        failed=1
    else
        echo "ok: a $1 ms stall measured as $stall ms, last drawing $last ms after the first paint"
    fi
    # The window draws once more when the stall is over: its last drawing comes after it.
    if [ "$1" -gt 0 ] && ! awk -v l="$last" -v s="$1" 'BEGIN {exit !(l >= s)}'; then
        echo "FAIL: the last drawing at $last ms, before the $1 ms stall was over"
        failed=1
    fi
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
}
check 400 350 1500
check 0 0 150
exit $failed
