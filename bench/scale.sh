#!/usr/bin/env bash
# Calendar with large agendas, beside the floor program (the bare calendar plus the day
# text in a QPlainTextEdit), under Xvfb and openbox in zh_CN.UTF-8. For each size it
# writes the realistic agenda of bench/scale-events.py, takes it in with the program's
# own --import into a home of its own, starts the program on it and prints, per size:
#
#   the longest stall of the GUI thread after the first paint, and how many exceeded a
#     frame (16 ms): xwatch --probe pings the main window (_NET_WM_PING, answered by Qt on
#     its event loop like a key) from the moment its windows are seen painted until none
#     has drawn for 1.5 s; the longest round trip is the longest time input waited
#   the time from the first paint to the main window's last drawing then (the month's
#     marks and the day's events shown)
#   Right key p50/p99 and Page Down p50/p99, press to the last damage (keylatency)
#   CPU per Right key over a burst (utime + stime of all threads)
#   resident memory once start-up has settled
#   the --import of the calendar file, wall time
#
# Every start has a session bus of its own and every measurement a display the X server
# picked itself. With --runs N each figure is the median of N runs, with the spread.
# It prints figures and never fails on them; it exits 1 only when it cannot measure.
#
# Usage: scale.sh [--sizes 0,1000,10000,50000] [--runs N] [--keys N] BIN_DIR [WORK_DIR]
#   BIN_DIR holds chengxing-calendar, floor_calendar, xwatch and keylatency (build/ci/bin).
#   Size 0 is the empty agenda, the reference for "as at no events".
set -u
export LC_ALL=C.UTF-8 LANG=C.UTF-8

sizes=0,1000,10000,50000
runs=1
keys=100
while [ $# -gt 0 ]; do
    case $1 in
    --sizes) sizes=${2:?--sizes needs a list}; shift ;;
    --runs) runs=${2:?--runs needs a number}; shift ;;
    --keys) keys=${2:?--keys needs a number}; shift ;;
    *) break ;;
    esac
    shift
done
bin=${1:?usage: scale.sh [--sizes LIST] [--runs N] [--keys N] BIN_DIR [WORK_DIR]}
work=${2:-$(mktemp -d)}
mkdir -p "$work"
work=$(cd "$work" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
ours=$bin/chengxing-calendar
floor=$bin/floor_calendar
xwatch=$bin/xwatch
keylatency=$bin/keylatency
page_keys=$((keys / 2))
key_delay=12 # ms between the keys of a burst, xdotool's default
quiet=1500   # ms without drawing that ends the probe after the first paint

harness_error() {
    echo "scale: $*" >&2
    exit 1
}
for f in "$ours" "$floor" "$xwatch" "$keylatency"; do
    [ -x "$f" ] || harness_error "$f is not built"
done
for tool in Xvfb openbox xdotool xwininfo dbus-daemon python3; do
    command -v "$tool" >/dev/null 2>&1 || harness_error "$tool is not installed"
done
# The programs' locale; made in the work folder when the system has not got it.
if ! locale -a 2>/dev/null | grep -qix 'zh_CN.utf-\?8'; then
    mkdir -p "$work/locale"
    localedef -i zh_CN -f UTF-8 "$work/locale/zh_CN.UTF-8" >/dev/null 2>&1 ||
        harness_error "the zh_CN.UTF-8 locale is missing and localedef cannot make it"
    export LOCPATH=$work/locale
fi

. "$here/display.sh"
own_display 1920x1080
own_window_manager
tick=$(getconf CLK_TCK)
year=$(date +%Y)

cpu_ticks() { sed 's/.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'; } # utime + stime
rss_kb() { awk '$1 == "VmRSS:" {print $2}' "/proc/$1/status"; }
now_ms() { date +%s%3N; }
# Waits until the process has used at most one clock tick in each of five tenths of a
# second in a row (at most 20 s).
settle() {
    local pid=$1 last now i quiet_tenths=0
    last=$(cpu_ticks "$pid")
    for ((i = 0; i < 200 && quiet_tenths < 5; i++)); do
        sleep 0.1
        now=$(cpu_ticks "$pid")
        if [ $((now - last)) -le 1 ]; then quiet_tenths=$((quiet_tenths + 1)); else quiet_tenths=0; fi
        last=$now
    done
}
window_of() { # PID TITLE-PREFIX
    local id
    for id in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
        case "$(xdotool getwindowname "$id" 2>/dev/null)" in "$2"*) echo "$id"; return 0 ;; esac
    done
    return 1
}

# A home of its own for one agenda: sets HOME and the XDG folders.
use_home() {
    export HOME=$work/home-$1 XDG_CONFIG_HOME=$work/home-$1/.config XDG_DATA_HOME=$work/home-$1/.local/share
    export XDG_RUNTIME_DIR=$work/home-$1/runtime
}
bus_pid=
own_bus() {
    local address_file=$work/bus.address
    : >"$address_file"
    dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$address_file" >/dev/null 2>&1 &
    bus_pid=$!
    started+=("$bus_pid")
    wait_until 100 test -s "$address_file" || harness_error "the session bus did not start"
    DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$address_file")
    export DBUS_SESSION_BUS_ADDRESS
}
ended() { [ ! -e "/proc/$1" ] || [ "$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1)" = Z ]; }
end_bus() {
    kill "$bus_pid" 2>/dev/null
    wait "$bus_pid" 2>/dev/null
}
stop() {
    kill "$1" 2>/dev/null
    wait_until 100 ended "$1"
    end_bus
}

# Results, one "RUN COLUMN FIGURE VALUE" a line.
results=$work/results
record() { echo "$run $column $1 $2" >>"$results"; }

# The agenda of N events: OUT/agenda/ and OUT/calendar.ics, written again only when the
# year or the generator has changed since.
generate() {
    local out=$work/events-$1 made
    made="$year $(sha1sum <"$here/scale-events.py")"
    [ -s "$out/calendar.ics" ] && [ "$(cat "$out/made" 2>/dev/null)" = "$made" ] && return 0
    rm -rf "$out"
    python3 "$here/scale-events.py" "$1" "$out" --year "$year" || harness_error "the agenda of $1 events was not written"
    echo "$made" >"$out/made"
}

# Takes the agenda of N events into a fresh home through --import; records its wall time.
import_agenda() {
    local n=$1 t0 t1 files
    rm -rf "$HOME"
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
    mkdir -m 700 -p "$XDG_RUNTIME_DIR"
    [ "$n" -gt 0 ] || return 0
    own_bus
    t0=$(now_ms)
    "$ours" --import "$work/events-$n/calendar.ics" >"$work/import-$n.log" 2>&1 ||
        harness_error "the import of $n events failed: $(tail -n 3 "$work/import-$n.log")"
    t1=$(now_ms)
    end_bus
    files=$(find "$XDG_DATA_HOME" -name '*.ics' | wc -l)
    [ "$files" -eq "$n" ] || harness_error "the import of $n events left $files event files"
    record import_s "$(awk -v ms=$((t1 - t0)) 'BEGIN {printf "%.2f", ms / 1000}')"
}

# title_for NAME OFFSET: the title (or its start) that shows today + OFFSET days.
title_for() {
    local when y m d
    when=$(date -d "$today + $2 days" +%Y-%m-%d)
    if [ "$1" = floor ]; then echo "$when"; return; fi
    IFS=- read -r y m d <<<"$when"
    echo "澄星万年历 - [${y}年$((10#$m))月$((10#$d))日 "
}

# CPU per key over a burst of Right keys; waits until the title shows the day they lead to.
cpu_per_key() {
    local name=$1 window=$2 before after expected title previous="" still=0 k
    local -a burst=()
    expected=$(title_for "$name" "$keys")
    timeout 5 xdotool windowactivate --sync "$window" 2>/dev/null
    sleep 0.3
    before=$(cpu_ticks "$pid")
    for ((k = 0; k < keys; k++)); do burst+=(Right); done
    xdotool key --delay "$key_delay" "${burst[@]}"
    for (( ; ; )); do
        title=$(xdotool getwindowname "$window" 2>/dev/null)
        case "$title" in "$expected"*) break ;; esac
        if [ "$title" = "$previous" ]; then still=$((still + 1)); else still=0; fi
        [ $still -lt 50 ] || harness_error "$name: stalled after $keys Right keys at '$title', expected '$expected'"
        previous=$title
        sleep 0.1
    done
    settle "$pid"
    after=$(cpu_ticks "$pid")
    record cpu_right_ms "$(awk -v t=$((after - before)) -v hz="$tick" -v n="$keys" 'BEGIN {printf "%.2f", t * 1000 / hz / n}')"
}

# Press-to-screen times of KEY, one key at a time; records FIGURE_p50 and FIGURE_p99.
time_keys() {
    local figure=$1 key=$2 count=$3 window=$4 out
    out=$work/$column.$figure.latency
    timeout 5 xdotool windowactivate --sync "$window" 2>/dev/null
    sleep 0.3
    "$keylatency" --pid "$pid" --keys "$count" --key "$key" >"$out" 2>"$out.log" ||
        harness_error "$column: the timed $key keys stalled: $(cat "$out.log")"
    record "${figure}_p50" "$(awk '$1 == "p50_ms" {print $2}' "$out")"
    record "${figure}_p99" "$(awk '$1 == "p99_ms" {print $2}' "$out")"
    settle "$pid"
}

floor_size= floor_text_size=
size_of() { xwininfo -id "$1" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}'; }

# One start of the program (or the floor) and every figure of it.
measure() {
    local name=$1 out=$work/$column.start window prefix
    today=$(date +%Y-%m-%d)
    own_bus
    if [ "$name" = floor ]; then
        prefix=$today
        "$xwatch" 2 --timeout 120000 --probe "$quiet" --main "$prefix" -- "$floor" \
            --size "$floor_size" --text-size "$floor_text_size" >"$out" 2>"$out.log"
    else
        prefix=澄星万年历
        "$xwatch" 2 --timeout 120000 --probe "$quiet" --main "$prefix" -- "$ours" >"$out" 2>"$out.log"
    fi
    local status=$?
    pid=$(awk '/^pid/ {print $2}' "$out")
    [ -n "$pid" ] && started+=("$pid")
    [ $status -eq 0 ] || harness_error "$column: not measured after its first paint: $(tr '\n' ' ' <"$out") $(cat "$out.log")"
    local field
    for field in main_painted_ms stall_max_ms stalls_over_16ms last_damage_ms last_damage_any_ms; do
        record "$field" "$(awk -v f="$field" '$1 == f {print $2}' "$out")"
    done
    settle "$pid"
    record rss_mb "$(awk -v k="$(rss_kb "$pid")" 'BEGIN {printf "%.1f", k / 1024}')"
    window=$(window_of "$pid" "$prefix") || harness_error "$column: no window titled '$prefix'"
    if [ "$name" = ours ] && [ -z "$floor_size" ]; then
        floor_size=$(size_of "$window")
        floor_text_size=$(size_of "$(window_of "$pid" '↓')") || harness_error "no information window"
    fi
    cpu_per_key "$name" "$window"
    time_keys right Right "$keys" "$window"
    time_keys pagedown Next "$page_keys" "$window"
    stop "$pid"
}

export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
IFS=, read -r -a size_list <<<"$sizes"
for n in "${size_list[@]}"; do generate "$n"; done
: >"$results"
for ((run = 1; run <= runs; run++)); do
    for n in "${size_list[@]}"; do
        column=$n
        use_home "$n"
        import_agenda "$n"
        measure ours
    done
    column=floor
    use_home floor
    import_agenda 0
    measure floor
done

# --- the table ------------------------------------------------------------------------
# cell COLUMN FIGURE: the median over the runs, with the spread when there are several.
cell() {
    awk -v c="$1" -v f="$2" '$2 == c && $3 == f {v[++n] = $4}
        END {
            if (!n) { print "-"; exit }
            for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
            m = n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
            if (n == 1) print m; else printf "%s (%s-%s)\n", m, v[1], v[n]
        }' "$results"
}
columns=(floor "${size_list[@]}")
width=$((runs > 1 ? 22 : 11))
line() { # LABEL FIGURE [GOAL]
    local c
    printf '%-50s' "$1"
    for c in "${columns[@]}"; do printf " %${width}s" "$(cell "$c" "$2")"; done
    printf '  %s\n' "${3:-}"
}
echo "== Calendar with large agendas beside the floor, Xvfb + openbox, $LANG, $keys Right keys, $page_keys Page Down keys =="
echo "   (median of $runs run(s)$([ "$runs" -gt 1 ] && echo ', min-max in brackets'); columns: the floor, then the number of events)"
printf '%-50s' ""
for c in "${columns[@]}"; do printf " %${width}s" "$c"; done
printf '  %s\n' "goal at 50,000 events"
line "longest GUI stall after the first paint, ms" stall_max_ms "<= 16"
line "  stalls over 16 ms" stalls_over_16ms "0"
line "first paint to the main window's last drawing, ms" last_damage_ms "<= 100"
line "  to any window's last drawing, ms" last_damage_any_ms
line "exec to the main window painted, ms" main_painted_ms
line "Right key p50, ms" right_p50
line "Right key p99, ms" right_p99 "<= 4"
line "Page Down p50, ms" pagedown_p50
line "Page Down p99, ms" pagedown_p99 "<= 5"
line "CPU per Right key, ms" cpu_right_ms "<= 1.2x the empty agenda's"
line "resident memory after start, MB" rss_mb "<= 70"
line "--import, s" import_s "<= 5"
exit 0
