#!/usr/bin/env bash
# Start-up with an empty agenda and with 1,000 events in it (100 lunar rules, 300
# Gregorian rules, 600 single days), under Xvfb and openbox in zh_CN.UTF-8: the time to
# both windows mapped and painted and the program's CPU by then (xwatch), as medians of a
# few starts each, the first start of each left out. The events are read after the first
# paint, so the two should not differ.
#
# Usage: agenda-startup.sh BIN_DIR [WORK_DIR]
#   BIN_DIR holds chengxing-calendar and xwatch (build/ci/bin).
set -u
export LC_ALL=C.UTF-8 LANG=C.UTF-8

bin=${1:?usage: agenda-startup.sh BIN_DIR [WORK_DIR]}
work=${2:-$(mktemp -d)}
mkdir -p "$work"
ours=$bin/chengxing-calendar
xwatch=$bin/xwatch
starts=5
for f in "$ours" "$xwatch"; do
    [ -x "$f" ] || { echo "agenda-startup: $f is not built" >&2; exit 1; }
done
for tool in Xvfb openbox python3; do
    command -v "$tool" >/dev/null 2>&1 || { echo "agenda-startup: $tool is not installed" >&2; exit 1; }
done

. "$(dirname "$0")/display.sh"
own_display 1024x768
own_window_manager

# One home per agenda; the full one gets its events through the program's own import.
python3 "$(dirname "$0")/thousand-events.py" "$work/thousand.ics"
for agenda in empty full; do
    rm -rf "${work:?}/$agenda"
    mkdir -p "$work/$agenda/data" "$work/$agenda/config"
    mkdir -m 700 -p "$work/$agenda/runtime"
done
HOME=$work/full XDG_DATA_HOME=$work/full/data "$ours" --import "$work/thousand.ics" >/dev/null ||
    { echo "agenda-startup: the import failed" >&2; exit 1; }

export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
rm -f "$work"/*.starts
for ((r = 0; r <= starts; r++)); do
    for agenda in empty full; do
        out=$work/$agenda.start
        HOME=$work/$agenda XDG_DATA_HOME=$work/$agenda/data XDG_CONFIG_HOME=$work/$agenda/config \
            XDG_RUNTIME_DIR=$work/$agenda/runtime DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-bus \
            "$xwatch" 2 --title '↓ 日程信息' --timeout 60000 -- "$ours" >"$out" 2>/dev/null
        pid=$(awk '/^pid/ {print $2}' "$out")
        [ -n "$pid" ] && started+=("$pid")
        [ "$r" -gt 0 ] && awk '/painted_ms|painted_cpu_ms/ {printf "%s ", $2} END {print ""}' "$out" >>"$work/$agenda.starts"
        [ -n "$pid" ] && kill "$pid" && wait_until 50 test ! -e "/proc/$pid"
    done
done

median() { sort -n | awk '{a[NR] = $1} END {if (NR) print (NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2)}'; }
echo "== start-up to both windows painted, median of $starts starts (ms; CPU ms) =="
for agenda in empty full; do
    printf '%-6s painted %s ms, CPU %s ms\n' "$agenda" \
        "$(awk '{print $1}' "$work/$agenda.starts" | median)" "$(awk '{print $2}' "$work/$agenda.starts" | median)"
done
