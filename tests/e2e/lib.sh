# Shared pieces of the end-to-end scripts: checks and their tally, processes ended on
# exit, polling, a display with a window manager, and reading windows back. Source it,
# then call e2e_require TOOL..., e2e_display [WIDTHxHEIGHT] and e2e_window_manager.

# Skips the run (status 77) without Xvfb, fails it when another tool it needs is missing.
e2e_require() {
    if ! command -v Xvfb >/dev/null 2>&1; then
        echo "SKIP: Xvfb is not installed"
        exit 77
    fi
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || { echo "FAIL: $tool is not installed"; exit 1; }
    done
}

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# The program keeps its settings under XDG_CONFIG_HOME: a scratch one per run, so no run
# sees the choices of another, nor the user's. Emptied here, since a work directory is
# used again by the next run (a monkey run that hid the information window would
# otherwise make the next one start without it).
export XDG_CONFIG_HOME=$work/config
[ -n "${work:-}" ] && rm -rf "$work/config"

# The logs of an earlier run in the same work directory are not this run's: e2e_finish
# reads every log left there.
[ -n "${work:-}" ] && rm -f "$work"/*.log

started=()  # process ids this script started, ended in reverse order on exit
# Whether a process id still names a process started from this script. The id of one
# that has ended comes round again within minutes on a busy machine (pid_max is often
# 32768), and is then another test's program, Xvfb or window manager: left alone.
ours() {
    local p=$1
    while [ "$p" -gt 1 ] 2>/dev/null; do
        [ "$p" -eq $$ ] && return 0
        p=$(ps -o ppid= -p "$p" 2>/dev/null) || return 1
        p=${p// /}
    done
    return 1
}
cleanup() {
    local i
    for ((i = ${#started[@]} - 1; i >= 0; i--)); do
        ours "${started[i]}" && kill "${started[i]}" 2>/dev/null
    done
    wait 2>/dev/null
    # faketime (its wrapper, and libfaketime itself in a program that does not run its
    # exit handlers) leaves a semaphore and a shared memory file named by process id in
    # /dev/shm; a later wrapper that gets the same id then cannot start ("sem_open: File
    # exists"). Those made since this script started, of processes that have ended, go.
    local file
    [ -e "$faketime_mark" ] &&
        for file in $(find /dev/shm -maxdepth 1 -newer "$faketime_mark" \
            \( -name 'faketime_shm_*' -o -name 'sem.faketime_sem_*' \) 2>/dev/null); do
            kill -0 "${file##*_}" 2>/dev/null || rm -f "$file"
        done
    rm -f "$faketime_mark"
}
faketime_mark=$(mktemp)
trap cleanup EXIT

# A runtime directory of the run's own: the program lets one instance run per user, and a
# program started here must not hand over to one started by another test or by the user.
if [ -n "${work:-}" ]; then
    mkdir -p -m 700 "$work/runtime"
    export XDG_RUNTIME_DIR=$work/runtime
fi

# Polls a command until it succeeds or the time (in tenths of a second) runs out.
wait_until() {
    local tenths=$1
    shift
    local i
    for ((i = 0; i < tenths; i++)); do
        "$@" && return 0
        sleep 0.1
    done
    "$@"
}

# --- display and window manager -------------------------------------------------------
# Starts Xvfb (default screen 1024x768) and exports DISPLAY. The server picks a number no
# other server holds (-displayfd), so no other run's windows are ever touched.
e2e_display() {
    local size=${1:-1024x768}
    local display_file=$work/display
    : >"$display_file"
    Xvfb -displayfd 5 -screen 0 "${size}x24" -nolisten tcp 5>"$display_file" >"$work/xvfb.log" 2>&1 &
    started+=($!)
    wait_until 100 test -s "$display_file" || { echo "FAIL: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
    export DISPLAY=:$(head -n1 "$display_file")
}

# Starts openbox with a scratch HOME of its own, so nothing it does reaches the user's
# configuration, and waits until it manages the screen. openbox finds its rc.xml and
# menu.xml through XDG_CONFIG_HOME, which for the program points elsewhere: a script's
# own openbox files go to $work/wm-home/.config/openbox.
e2e_window_manager() {
    mkdir -p "$work/wm-home/.config" "$work/wm-home/.cache" "$work/wm-home/.local/share"
    HOME=$work/wm-home XDG_CONFIG_HOME=$work/wm-home/.config XDG_CACHE_HOME=$work/wm-home/.cache \
        XDG_DATA_HOME=$work/wm-home/.local/share openbox >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    started+=($wm_pid)
    # openbox announces itself before it has loaded its theme and can manage windows, and
    # a window mapped in between is never managed; the work area is set once it can.
    wm_ready() {
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' &&
            xprop -root _NET_WORKAREA 2>/dev/null | grep -q ' = '
    }
    wait_until 100 wm_ready || { echo "FAIL: openbox did not start"; exit 1; }
}

# --- reading windows back -------------------------------------------------------------
find_window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1; }

# Outer rectangle "x y w h" from the client area and the frame extents.
frame_rect() {
    local x y w h
    x=$(xwininfo -id "$1" | awk '/Absolute upper-left X/ {print $4}')
    y=$(xwininfo -id "$1" | awk '/Absolute upper-left Y/ {print $4}')
    w=$(xwininfo -id "$1" | awk '/Width:/ {print $2}')
    h=$(xwininfo -id "$1" | awk '/Height:/ {print $2}')
    xprop -id "$1" _NET_FRAME_EXTENTS | tr -d ',' |
        awk -v x="$x" -v y="$y" -v w="$w" -v h="$h" \
            '/=/ {print x - $3, y - $5, w + $3 + $4, h + $5 + $6}'
}
mapped() { xwininfo -id "$1" | grep -q 'Map State: IsViewable'; }
unmapped() { ! mapped "$1"; }

# A report of AddressSanitizer, LeakSanitizer or UndefinedBehaviorSanitizer in a log.
sanitizer_report() { grep -E 'ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: UndefinedBehaviorSanitizer' "$1"; }

# Ends the script: the tally of failed checks decides the status. A sanitizer report in
# any program log of the run is a failure too, whether or not the script looked for one.
e2e_finish() {
    local log
    for log in "$work"/*.log; do
        [ -f "$log" ] || continue
        if sanitizer_report "$log" >/dev/null; then
            fail "sanitizer report in $log:"
            sed -n 1,60p "$log"
        fi
    done
    if [ $failures -ne 0 ]; then
        echo "$failures check(s) failed"
        exit 1
    fi
    echo "all checks passed"
    exit 0
}
