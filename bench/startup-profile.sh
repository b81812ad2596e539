#!/usr/bin/env bash
# Counts the instructions Calendar and the floor program run from exec until start-up is
# over, and then per Right key (callgrind), under Xvfb and openbox in zh_CN.UTF-8, each
# with a session bus of its own, and prints the totals with their ratio and, for
# Calendar, where start-up's go (inclusive counts of the program's own functions and of
# the library calls named below). Start-up is over when the process has used at most one
# clock tick in each of ten tenths of a second in a row; its profile is dumped then, and
# the keys' once they have been handled. Instruction counts hardly move from run to run,
# unlike times on a shared machine.
#
# Usage: startup-profile.sh [--agenda FILE.ics] BIN_DIR [WORK_DIR]
#   BIN_DIR holds chengxing-calendar and floor_calendar (build/ci/bin). WORK_DIR keeps
#   the profiles (ours.callgrind.1 and floor.callgrind.1 of start-up, .2 of the keys) for
#   callgrind_annotate. --agenda gives Calendar the events of a calendar file, imported
#   into its home before it starts, as side-by-side.sh does.
# Exits 1 only when it cannot measure.
set -u
export LC_ALL=C.UTF-8 LANG=C.UTF-8

agenda=
if [ "${1:-}" = --agenda ]; then
    agenda=${2:?--agenda needs a calendar file}
    shift 2
fi
bin=${1:?usage: startup-profile.sh [--agenda FILE.ics] BIN_DIR [WORK_DIR]}
work=${2:-$(mktemp -d)}
mkdir -p "$work"
for tool in valgrind callgrind_annotate callgrind_control Xvfb openbox dbus-daemon xdotool; do
    command -v "$tool" >/dev/null 2>&1 || { echo "startup-profile: $tool is not installed" >&2; exit 1; }
done
. "$(dirname "$0")/display.sh"
own_display 1920x1080
own_window_manager

export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_RUNTIME_DIR=$work/runtime

cpu_ticks() { sed 's/.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'; }

# Waits until the process has used at most one clock tick in each of ten tenths of a
# second in a row (valgrind's own start takes a second or so before the program's first
# instruction, so the first two seconds never count).
wait_quiet() {
    local pid=$1 last now quiet=0 i
    last=$(cpu_ticks "$pid")
    for ((i = 0; i < 1200 && quiet < 10; i++)); do
        sleep 0.1
        [ -e "/proc/$pid" ] || { echo "startup-profile: the program ended early" >&2; exit 1; }
        now=$(cpu_ticks "$pid")
        if [ $((now - last)) -le 1 ] && [ "$i" -ge 20 ]; then quiet=$((quiet + 1)); else quiet=0; fi
        last=$now
    done
}

# profile NAME PROGRAM: writes $work/NAME.callgrind.1 (start-up) and .2 (the keys).
profile() {
    local name=$1 program=$2 bus_file=$work/$1.bus bus pid part
    rm -rf "$HOME" "$XDG_RUNTIME_DIR"
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
    mkdir -m 700 -p "$XDG_RUNTIME_DIR"
    if [ "$name" = ours ] && [ -n "$agenda" ]; then
        "$program" --import "$agenda" >"$work/agenda-import.log" 2>&1 ||
            { echo "startup-profile: the import of $agenda failed" >&2; exit 1; }
    fi
    : >"$bus_file"
    dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$bus_file" >/dev/null 2>&1 &
    bus=$!
    started+=("$bus")
    wait_until 100 test -s "$bus_file" || { echo "startup-profile: no session bus" >&2; exit 1; }
    DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$bus_file") \
        valgrind --tool=callgrind --callgrind-out-file="$work/$name.callgrind" "$program" \
        2>"$work/$name.valgrind.log" &
    pid=$!
    started+=("$pid")
    wait_quiet "$pid"
    # Start-up's profile, then the keys' (callgrind zeroes its counts at each dump).
    callgrind_control --dump=start-up "$pid" >/dev/null 2>&1 ||
        { echo "startup-profile: callgrind_control cannot reach $name" >&2; exit 1; }
    xdotool key --delay 12 $(printf 'Right %.0s' $(seq "$keys")) 2>/dev/null
    wait_quiet "$pid"
    callgrind_control --dump=keys "$pid" >/dev/null 2>&1
    kill -TERM "$pid"
    wait "$pid" 2>/dev/null
    kill "$bus" 2>/dev/null
    wait "$bus" 2>/dev/null
    for part in 1 2; do
        [ -s "$work/$name.callgrind.$part" ] || { echo "startup-profile: no profile $part of $name" >&2; exit 1; }
    done
}
total() { awk '/^summary:|^totals:/ {print $2; exit}' "$1"; }

# A program that finds fontconfig's cache older than the font folders (fonts installed
# meanwhile, the cache being rebuilt) reads every font file itself: several times the
# instructions of a whole start. Such a profile is taken again, once.
rescanned() { callgrind_annotate --auto=no "$1" 2>/dev/null | grep -q FcFreeTypeQueryAll; }
profile_clean() {
    profile "$1" "$2"
    if rescanned "$work/$1.callgrind.1"; then
        echo "startup-profile: fontconfig read the font files during $1's start; again" >&2
        sleep 5
        profile "$1" "$2"
        ! rescanned "$work/$1.callgrind.1" ||
            { echo "startup-profile: fontconfig read the font files again; run fc-cache" >&2; exit 1; }
    fi
}

keys=100
profile_clean floor "$bin/floor_calendar"
profile_clean ours "$bin/chengxing-calendar"
ours=$(total "$work/ours.callgrind.1") floor=$(total "$work/floor.callgrind.1")
echo "== instructions from exec until start-up is over (callgrind), $LANG =="
printf '%-12s %14s\n' Calendar "$ours" floor "$floor"
awk -v a="$ours" -v b="$floor" 'BEGIN {printf "%-12s %13.3fx\n", "ratio", a / b}'
ours=$(total "$work/ours.callgrind.2") floor=$(total "$work/floor.callgrind.2")
echo "== instructions per Right key, warm caches (mean of $keys, after start-up) =="
awk -v a="$ours" -v b="$floor" -v n="$keys" 'BEGIN {printf "%-12s %14.0f\n%-12s %14.0f\n%-12s %13.3fx\n", "Calendar", a / n, "floor", b / n, "ratio", a / b}'
echo "== where Calendar's go at start-up (inclusive, millions) =="
# The program's own functions, the font and icon calls of start-up, and the text
# collections' decoding.
callgrind_annotate --inclusive=yes --auto=no "$work/ours.callgrind.1" 2>/dev/null |
    grep -E '^ *[0-9,]+ \(' |
    grep -E " (/[^ ]*/(ui|engine|holidays|agenda)/[^ :]*:|\?\?\?:)(main|frm|Font|installSongti|installChinese|fittingFont|WindowPair|PictureBox::paintEvent|loadTextCollections|buildMainControls|HolidaySource|QFontDatabase::(hasFamily|families|writingSystems)|FcConfigSubstitute[ (]|FcFontSort|FcFontList|QIcon::addFile|QXcbWindow::setWindowIcon|ucnv_toUnicode|QApplication::QApplication|QApplicationPrivate::init|QCoreApplication::exec)" |
    awk '{gsub(",", "", $1); n = $1; sub(/^ *[0-9,]+ +\( *[0-9.]+%\) +/, ""); sub(/ \[.*/, ""); sub(/^.*\/(ui|engine|holidays|agenda)\//, ""); printf "%8.1f  %s\n", n / 1e6, $0}' |
    head -40
exit 0
