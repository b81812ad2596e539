#!/usr/bin/env bash
# Measures Calendar side by side with a bare QCalendarWidget program on the same Qt, in
# the same run, and with the floor program (the bare calendar plus a QPlainTextEdit given
# the same day text on every selection: what showing that text costs in plain Qt), under Xvfb and openbox in zh_CN.UTF-8, with the same input, and prints:
# idle wake-ups and CPU with the grid focused, CPU per arrow key (and for Calendar with
# its window enlarged by its "↗" button), start-up to mapped and painted windows, CPU
# until start-up settles, resident memory and page faults after start, memory after the keys, and the
# ratios against the bare program, and the time from a key's press to the last damage
# of the program's windows (keylatency: XTest and XDamage, one key at a time) as
# p50/p95/p99. CPU is utime + stime of all threads from /proc/PID/stat; wake-ups are the
# voluntary and involuntary context switches of every thread in /proc/PID/task/*/status.
# Start-up figures are medians over the starts. Every start of every program has a
# session bus of its own, ended with it, so none is autolaunched and left behind. The
# floor's windows are given the sizes of Calendar's main and information windows.
#
# Usage: side-by-side.sh [--full] [--agenda FILE.ics] BIN_DIR [WORK_DIR]
#   BIN_DIR holds chengxing-calendar, bare_calendar, floor_calendar, xwatch and
#   keylatency (build/ci/bin). Short by default (100 keys, 1 s idle, 11 starts, 100 timed
#   keys: under a minute); --full uses 1,000 keys, 30 s idle, 21 starts, 500 timed keys
#   and adds a 10,000-key run for memory growth. --agenda gives Calendar the events of
#   a calendar file (imported into its home first; bench/thousand-events.py writes the
#   1,000-event agenda the benchmarks use).
# It prints figures and never fails on them; it exits 1 only when it cannot measure
# (a program does not start, a key burst stalls: no progress for a few seconds).
set -u
# Its own text handling in UTF-8 whatever the caller's; the programs' locale is set below.
export LC_ALL=C.UTF-8 LANG=C.UTF-8

full=0
agenda=
while [ $# -gt 0 ]; do
    case $1 in
    --full) full=1 ;;
    --agenda) agenda=${2:?--agenda needs a calendar file}; shift ;;
    *) break ;;
    esac
    shift
done
bin=${1:?usage: side-by-side.sh [--full] [--agenda FILE.ics] BIN_DIR [WORK_DIR]}
work=${2:-$(mktemp -d)}
mkdir -p "$work"
ours=$bin/chengxing-calendar
bare=$bin/bare_calendar
floor=$bin/floor_calendar
xwatch=$bin/xwatch
keylatency=$bin/keylatency

if [ $full -eq 1 ]; then
    keys=1000 idle=30 starts=21 long_keys=10000 timed_keys=500
else
    keys=100 idle=1 starts=11 long_keys=0 timed_keys=100
fi
key_delay=12 # ms between keys, xdotool's default; the same for both programs

harness_error() {
    echo "side-by-side: $*" >&2
    exit 1
}
for f in "$ours" "$bare" "$floor" "$xwatch" "$keylatency"; do
    [ -x "$f" ] || harness_error "$f is not built"
done
for tool in Xvfb openbox xdotool xwininfo dbus-daemon; do
    command -v "$tool" >/dev/null 2>&1 || harness_error "$tool is not installed"
done
if ! locale -a 2>/dev/null | grep -qix 'zh_CN.utf-\?8'; then
    if [ "$(id -u)" -eq 0 ] && command -v localedef >/dev/null 2>&1; then
        localedef -i zh_CN -f UTF-8 zh_CN.UTF-8 || harness_error "cannot generate zh_CN.UTF-8"
    else
        harness_error "the zh_CN.UTF-8 locale is not installed (localedef -i zh_CN -f UTF-8 zh_CN.UTF-8)"
    fi
fi

. "$(dirname "$0")/display.sh"
own_display 1920x1080 # a common desktop screen; the enlarged window is 17/20 of it
own_window_manager

export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
# A home of its own, so no saved settings or user files of a real user change the run.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_RUNTIME_DIR=$work/runtime
rm -rf "$HOME" "$XDG_RUNTIME_DIR"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
if [ -n "$agenda" ]; then
    "$ours" --import "$agenda" >"$work/agenda-import.log" 2>&1 || harness_error "the import of $agenda failed"
fi
tick=$(getconf CLK_TCK)

# --- reading a process ----------------------------------------------------------------
cpu_ticks() { sed 's/.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'; } # utime + stime
# Context switches per thread, "TID COUNT" lines; a thread may end between two readings.
switches() {
    local task
    for task in /proc/"$1"/task/*; do
        awk -v tid="${task##*/}" '/ctxt_switches/ {n += $2} END {if (n != "") print tid, n}' "$task/status" 2>/dev/null
    done
}
# Wake-ups between two readings: the growth of every thread seen at the second reading
# (a thread started between them counts from zero; one that ended is lost).
wakeups_between() {
    awk 'NR == FNR {before[$1] = $2; next} {n += $2 - before[$1]} END {print n + 0}' "$1" "$2"
}
rss_kb() { awk -v f="${2:-VmRSS}:" '$1 == f {print $2}' "/proc/$1/status"; } # PID [VmRSS|RssAnon|RssFile]
ms_of_ticks() { awk -v t="$1" -v hz="$tick" 'BEGIN {printf "%.0f", t * 1000 / hz}'; }

# Waits until the process has used at most one clock tick in each of five tenths of a
# second in a row; the samples go to $work/settle.log.
settle() {
    local pid=$1 last now i quiet=0
    last=$(cpu_ticks "$pid")
    printf '%s:' "$pid" >>"$work/settle.log"
    for ((i = 0; i < 100 && quiet < 5; i++)); do
        sleep 0.1
        now=$(cpu_ticks "$pid")
        printf ' %s' "$now" >>"$work/settle.log"
        if [ $((now - last)) -le 1 ]; then quiet=$((quiet + 1)); else quiet=0; fi
        last=$now
    done
    echo >>"$work/settle.log"
}

# The visible window of a process whose title starts with a prefix.
window_of() {
    local pid=$1 prefix=$2 id
    for id in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
        case "$(xdotool getwindowname "$id" 2>/dev/null)" in
            "$prefix"*) echo "$id"; return 0 ;;
        esac
    done
    return 1
}

median() { sort -n | awk '{a[NR] = $1} END {if (NR) print (NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2)}'; }

# --- start-up -------------------------------------------------------------------------
# A session bus for the next start, ended with the program by stop: sets bus_pid and
# exports its address.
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
# launch NAME WINDOWS [--title TEXT] -- PROGRAM: starts it through xwatch; sets pid and
# appends the watcher's figures to $work/NAME.starts.
launch() {
    local name=$1 out=$work/$1.start
    shift
    own_bus
    "$xwatch" "$@" >"$out" 2>"$work/$name.xwatch.log"
    local status=$?
    pid=$(awk '/^pid/ {print $2}' "$out")
    [ -n "$pid" ] && started+=("$pid")
    [ $status -eq 0 ] || harness_error "$name did not show its windows: $(tr '\n' ' ' <"$out")"
    awk '{printf "%s ", $2} END {print ""}' "$out" >>"$work/$name.starts"
}
# Ended: gone, or a zombie its new parent has not reaped yet (xwatch leaves it running).
ended() { [ ! -e "/proc/$1" ] || [ "$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1)" = Z ]; }
stop() {
    kill "$1" 2>/dev/null
    wait_until 50 ended "$1"
    kill "$bus_pid" 2>/dev/null
    wait "$bus_pid" 2>/dev/null
}

floor_size= floor_text_size=
start_bare() { launch bare 1 --timeout 60000 -- "$bare"; }
start_floor() {
    launch floor 2 --timeout 60000 -- "$floor" ${floor_size:+--size "$floor_size"} \
        ${floor_text_size:+--text-size "$floor_text_size"}
}
start_ours() { launch ours 2 --title '↓ 日程信息' --timeout 60000 -- "$ours"; }

rm -f "$work"/*.starts "$work/settle.log"
# One unmeasured start of each first, so none pays for a cold file cache; Calendar's
# first, for the sizes of its windows, which the floor's are given: the information
# window is docked at the main window's height and shows as many lines as it holds.
start_ours
size_of() { xwininfo -id "$1" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}'; }
main_window=$(window_of "$pid" '澄星万年历') || harness_error "ours: no main window"
info_window=$(window_of "$pid" '↓ 日程信息') || harness_error "ours: no information window"
floor_size=$(size_of "$main_window") floor_text_size=$(size_of "$info_window")
stop "$pid"
for name in bare floor; do
    "start_$name" && stop "$pid"
done
for name in bare floor ours; do
    : >"$work/$name.starts"
    : >"$work/$name.memory"
done
# Resident memory after each start of Calendar and the floor, once start-up has settled
# (one reading moves with the machine's page cache by a few hundred KB).
# The fourth column: page faults from exec until then (minor and major, all threads).
faults_of() { sed 's/.*) //' "/proc/$1/stat" | awk '{print $8 + $10}'; }
memory_of() { echo "$(rss_kb "$1") $(rss_kb "$1" RssAnon) $(rss_kb "$1" RssFile) $(faults_of "$1")"; }
for ((r = 0; r < starts; r++)); do
    for name in bare floor ours; do
        "start_$name"
        if [ "$name" != bare ]; then
            settle "$pid"
            memory_of "$pid" >>"$work/$name.memory"
        fi
        stop "$pid"
    done
done

# --- one program, start to finish -----------------------------------------------------
# Sets the figures as variables prefixed with the program's name.
# title_for NAME OFFSET: the title (or its start) that shows today + OFFSET days.
title_for() {
    local when
    when=$(date -d "$today + $2 days" +%Y-%m-%d)
    if [ "$1" != ours ]; then
        echo "$when"
    else
        local y m d
        IFS=- read -r y m d <<<"$when"
        echo "澄星万年历 - [${y}年$((10#$m))月$((10#$d))日 "
    fi
}

# send_keys NAME WINDOW KEY COUNT: sends the keys, waits until the title shows the day
# they lead to, and sets per_key to the CPU milliseconds per key.
offset=0
send_keys() {
    local name=$1 window=$2 key=$3 count=$4 before after expected step=1
    [ "$key" = Left ] && step=-1
    offset=$((offset + step * count))
    expected=$(title_for "$name" "$offset")
    timeout 5 xdotool windowactivate --sync "$window" 2>/dev/null
    sleep 0.3
    before=$(cpu_ticks "$pid")
    local -a burst
    for ((k = 0; k < count; k++)); do burst+=("$key"); done
    xdotool key --delay "$key_delay" "${burst[@]}"
    # Handled when the title shows the day the keys lead to; stalled when the title has
    # not changed for three seconds before that.
    local title previous="" still=0
    for (( ; ; )); do
        title=$(xdotool getwindowname "$window" 2>/dev/null)
        case "$title" in "$expected"*) break ;; esac
        if [ "$title" = "$previous" ]; then still=$((still + 1)); else still=0; fi
        [ $still -lt 30 ] ||
            harness_error "$name: stalled after $count $key keys: the title has stayed '$title' for 3 s, expected '$expected'"
        previous=$title
        sleep 0.1
    done
    settle "$pid"
    after=$(cpu_ticks "$pid")
    per_key=$(awk -v t=$((after - before)) -v hz="$tick" -v n="$count" 'BEGIN {printf "%.2f", t * 1000 / hz / n}')
}

# time_keys NAME WINDOW: times keys one at a time from press to the last damage of the
# program's windows; sets NAME_p50, NAME_p95, NAME_p99 and NAME_latency_note.
time_keys() {
    local name=$1 window=$2 out=$work/$1.latency status
    timeout 5 xdotool windowactivate --sync "$window" 2>/dev/null
    sleep 0.3
    "$keylatency" --pid "$pid" --keys "$timed_keys" --key Right >"$out" 2>"$work/$name.latency.log"
    status=$?
    offset=$((offset + $(awk '/^keys/ {print $2}' "$out")))
    local field
    for field in p50 p95 p99; do
        eval "${name}_$field=$(awk -v f="${field}_ms" '$1 == f {print $2}' "$out")"
    done
    eval "${name}_latency_note='$(awk '/^keys/ {k = $2} /^every_window/ {e = $2} /^stalled/ {s = $2} END {printf "%s keys, %s all windows, %s stalled", k, e, s}' "$out")'"
    [ $status -ne 2 ] || harness_error "$name: keys not timed: $(cat "$work/$name.latency.log")"
    [ $status -eq 0 ] || harness_error "$name: the timed keys stalled: $(cat "$work/$name.latency.log") ($(tr '\n' ' ' <"$out"))"
    settle "$pid"
}

measure() {
    local name=$1 window title_prefix
    today=$(date +%Y-%m-%d)
    offset=0
    "start_$name"
    local p=$pid
    settle "$p"
    eval "${name}_settle_cpu=$(ms_of_ticks "$(cpu_ticks "$p")")"
    eval "${name}_rss_start=$(rss_kb "$p")"
    eval "${name}_anon_start=$(rss_kb "$p" RssAnon)"
    eval "${name}_file_start=$(rss_kb "$p" RssFile)"
    cat "/proc/$p/smaps" >"$work/$name.smaps"
    if [ "$name" != ours ]; then title_prefix=$(title_for "$name" 0); else title_prefix='澄星万年历'; fi
    window=$(window_of "$p" "$title_prefix") || harness_error "$name: no window titled '$title_prefix'"

    # Idle, with the grid focused (both programs give it the focus at start).
    timeout 5 xdotool windowactivate --sync "$window" 2>/dev/null
    sleep 0.5
    local c0 c1 woken
    switches "$p" >"$work/$name.switches.0"
    c0=$(cpu_ticks "$p")
    sleep "$idle"
    switches "$p" >"$work/$name.switches.1"
    c1=$(cpu_ticks "$p")
    woken=$(wakeups_between "$work/$name.switches.0" "$work/$name.switches.1")
    eval "${name}_idle_wakeups=$(awk -v n="$woken" -v s="$idle" 'BEGIN {printf "%.1f", n / s}')"
    eval "${name}_idle_cpu=$(awk -v t=$((c1 - c0)) -v hz="$tick" -v s="$idle" 'BEGIN {printf "%.2f", t / hz / s * 100}')"

    send_keys "$name" "$window" Right "$keys"
    eval "${name}_key=$per_key"
    time_keys "$name" "$window"
    eval "${name}_rss_keys=$(rss_kb "$p")"
    eval "${name}_anon_keys=$(rss_kb "$p" RssAnon)"
    eval "${name}_file_keys=$(rss_kb "$p" RssFile)"

    if [ "$long_keys" -gt 0 ]; then
        local r0 a0
        r0=$(rss_kb "$p") a0=$(rss_kb "$p" RssAnon)
        send_keys "$name" "$window" Left "$long_keys"
        eval "${name}_growth=$(( $(rss_kb "$p") - r0 ))"
        eval "${name}_anon_growth=$(( $(rss_kb "$p" RssAnon) - a0 ))"
    fi

    if [ "$name" = ours ]; then
        # The "↗" button sits left of the "←" button at the top-right corner under the
        # menu bar, whose height follows the font: try downwards from the top until the
        # window grows (the strip right of the menus and above the toolbar is empty).
        local width0 width1 y
        width0=$(xwininfo -id "$window" | awk '/Width:/ {print $2}')
        grown() { width1=$(xwininfo -id "$window" | awk '/Width:/ {print $2}'); [ "$width1" -gt "$width0" ]; }
        for ((y = 4; y <= 60; y += 4)); do
            xdotool mousemove --window "$window" $((width0 - 26)) "$y" click 1
            wait_until 3 grown && break
        done
        grown || harness_error "ours: the window did not enlarge (width $width0)"
        settle "$p"
        ours_enlarged_size="$(xwininfo -id "$window" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}')"
        send_keys ours "$window" Right "$keys"
        ours_key_enlarged=$per_key
    fi
    stop "$p"
}

# How long each part took, for keeping the short form short.
echo "starts: ${SECONDS} s" >"$work/stages.log"
measure bare
echo "bare: ${SECONDS} s" >>"$work/stages.log"
measure floor
echo "floor: ${SECONDS} s" >>"$work/stages.log"
measure ours
echo "ours: ${SECONDS} s" >>"$work/stages.log"

# --- the figures ----------------------------------------------------------------------
starts_of() { # NAME FIELD (2 mapped, 3 painted, 4 CPU when painted, 5 font list filled)
    awk -v f="$2" '{print $f}' "$work/$1.starts" | median
}
spread_of() { # NAME FIELD: "min-max" over the starts
    awk -v f="$2" 'NR == 1 || $f < lo {lo = $f} NR == 1 || $f > hi {hi = $f} END {printf "%s-%s", lo, hi}' "$work/$1.starts"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.2fx", a / b; else print "-"}'; }
mb() { awk -v k="$1" 'BEGIN {printf "%.1f", k / 1024}'; }

for name in bare floor ours; do
    eval "${name}_mapped=$(starts_of $name 2) ${name}_painted=$(starts_of $name 3) ${name}_painted_cpu=$(starts_of $name 4)"
done
ours_fonts=$(starts_of ours 5)

# row LABEL OURS BARE FLOOR TARGET [RATIOS]: with RATIOS "yes", Calendar's and the floor's
# figures are also given as multiples of the bare program's.
row() {
    local r1="" r2=""
    if [ "${6:-}" = yes ]; then
        r1=$(ratio "$2" "$3") r2=$(ratio "$4" "$3")
    fi
    printf '%-44s %10s %10s %8s %10s %8s  %s\n' "$1" "$2" "$3" "$r1" "$4" "$r2" "$5"
}
echo "== side by side: Calendar, a bare QCalendarWidget and the floor (bare + the day text in a QPlainTextEdit), Xvfb + openbox, $LANG =="
echo "   ($keys keys ${key_delay} ms apart, $timed_keys timed keys, $idle s idle, median of $(wc -l <"$work/ours.starts") starts; CPU = utime+stime of all threads; floor windows $floor_size and $floor_text_size)"
printf '%-44s %10s %10s %8s %10s %8s  %s\n' "" Calendar bare ratio floor ratio target
row "idle wake-ups per second" "$ours_idle_wakeups" "$bare_idle_wakeups" "$floor_idle_wakeups" "< 0.5"
row "idle CPU, % of a core" "$ours_idle_cpu" "$bare_idle_cpu" "$floor_idle_cpu" ""
row "CPU per arrow key, ms" "$ours_key" "$bare_key" "$floor_key" "<= 1.1x floor" yes
row "key to last damage, p50 ms" "$ours_p50" "$bare_p50" "$floor_p50" "" yes
row "key to last damage, p95 ms" "$ours_p95" "$bare_p95" "$floor_p95" "" yes
row "key to last damage, p99 ms" "$ours_p99" "$bare_p99" "$floor_p99" "<= 6 ms" yes
echo "  timed keys: Calendar $ours_latency_note; bare $bare_latency_note; floor $floor_latency_note"
row "CPU per arrow key enlarged ($ours_enlarged_size), ms" "$ours_key_enlarged" "-" "-" "<= 3 ms"
row "exec to windows mapped, ms" "$ours_mapped" "$bare_mapped" "$floor_mapped" "" yes
row "exec to windows painted, ms" "$ours_painted" "$bare_painted" "$floor_painted" "<= 1.1x floor" yes
row "  spread over the starts, ms" "$(spread_of ours 3)" "$(spread_of bare 3)" "$(spread_of floor 3)" ""
row "exec to font list filled, ms" "$ours_fonts" "-" "-" "painted + 30 ms"
row "CPU until the windows are painted, ms" "$ours_painted_cpu" "$bare_painted_cpu" "$floor_painted_cpu" "" yes
row "  spread over the starts, ms" "$(spread_of ours 4)" "$(spread_of bare 4)" "$(spread_of floor 4)" ""
row "CPU until start-up settles, ms" "$ours_settle_cpu" "$bare_settle_cpu" "$floor_settle_cpu" "" yes
# memory_row LABEL FIELD NAME TARGET: Calendar's and the floor's medians over the settled
# starts (FIELD 1 resident, 2 anonymous, 3 file-backed), with the bare program's one
# reading (NAME: rss, anon, file); Calendar's as a multiple of the floor's after the
# target; then the spreads.
memory_row() {
    local ours_kb floor_kb bare_kb
    ours_kb=$(awk -v f="$2" '{print $f}' "$work/ours.memory" | median)
    floor_kb=$(awk -v f="$2" '{print $f}' "$work/floor.memory" | median)
    bare_kb=$(eval echo "\$bare_$3_start")
    row "$1" "$(mb "$ours_kb")" "$(mb "$bare_kb")" "$(mb "$floor_kb")" \
        "${4:+$4: }$(ratio "$ours_kb" "$floor_kb") floor" yes
    spread_mb() { awk -v f="$2" 'NR == 1 || $f < lo {lo = $f} NR == 1 || $f > hi {hi = $f} END {printf "%.1f-%.1f", lo / 1024, hi / 1024}' "$1"; }
    row "  spread over the starts, MB" "$(spread_mb "$work/ours.memory" "$2")" "-" "$(spread_mb "$work/floor.memory" "$2")" ""
}
memory_row "resident memory after start, MB" 1 rss "<= 1.1x floor"
memory_row "  anonymous (heap and the like), MB" 2 anon "<= 1.1x floor"
memory_row "  file-backed (libraries, mapped fonts), MB" 3 file ""
ours_faults=$(awk '{print $4}' "$work/ours.memory" | median)
floor_faults=$(awk '{print $4}' "$work/floor.memory" | median)
row "page faults, exec until start-up settles" "$ours_faults" "-" "$floor_faults" \
    "$(ratio "$ours_faults" "$floor_faults") floor"
row "resident memory after $keys keys, MB" "$(mb "$ours_rss_keys")" "$(mb "$bare_rss_keys")" "$(mb "$floor_rss_keys")" "" yes
row "  anonymous, MB" "$(mb "$ours_anon_keys")" "$(mb "$bare_anon_keys")" "$(mb "$floor_anon_keys")" ""
row "  file-backed, MB" "$(mb "$ours_file_keys")" "$(mb "$bare_file_keys")" "$(mb "$floor_file_keys")" ""
if [ "$long_keys" -gt 0 ]; then
    row "memory growth over $long_keys more keys, MB" "$(mb "$ours_growth")" "$(mb "$bare_growth")" "$(mb "$floor_growth")" "<= 2 MB"
    row "  anonymous, MB" "$(mb "$ours_anon_growth")" "$(mb "$bare_anon_growth")" "$(mb "$floor_anon_growth")" ""
fi
# Where the resident memory after start differs, mapping by mapping (one start of each).
echo "  resident memory after start by mapping, Calendar - floor (KB: difference, Calendar, floor; anonymous in brackets):"
mappings() {
    awk '/^[0-9a-f]+-[0-9a-f]+ / {name = NF >= 6 ? $6 : "[anonymous]"; if (name ~ /\/(chengxing-calendar|floor_calendar)$/) name = "[program]"}
         $1 == "Rss:" {rss[name] += $2} $1 == "Anonymous:" {anon[name] += $2}
         END {for (n in rss) print n, rss[n], anon[n]}' "$1"
}
awk 'NR == FNR {rss[$1] = $2; anon[$1] = $3; next} {frss[$1] = $2; fanon[$1] = $3}
     END {for (n in rss) seen[n]; for (n in frss) seen[n]
          for (n in seen) printf "%d %d %d %d %d %s\n", rss[n] - frss[n], rss[n], frss[n], anon[n], fanon[n], n}' \
    <(mappings "$work/ours.smaps") <(mappings "$work/floor.smaps") |
    awk '{print ($1 < 0 ? -$1 : $1), $0}' | sort -k1,1nr | cut -d' ' -f2- |
    awk '$1 >= 64 || $1 <= -64 {printf "    %+7d %7d %7d  (%d, %d)  %s\n", $1, $2, $3, $4, $5, $6}' | head -n 12
exit 0
