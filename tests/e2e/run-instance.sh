#!/usr/bin/env bash
# End-to-end test of the one-instance rule: with the program running and its main window
# minimized, a second start restores the pair, makes the main window active and ends with
# status 0 without a window of its own; after the first instance is killed with SIGKILL,
# its socket is left behind and the next start still runs; closing that one ends it with 0.
#
# Usage: run-instance.sh PROGRAM APP_ID [WORK_DIR]. Exits 77 (skipped) only when Xvfb is
# missing.
set -u

program=${1:?usage: run-instance.sh PROGRAM APP_ID [WORK_DIR]}
app_id=${2:?}
work=${3:-$(mktemp -d)}
rm -rf "$work"
mkdir -p "$work"

. "$(dirname "$0")/lib.sh"
e2e_require openbox xdotool xprop xwininfo wmctrl
e2e_display
e2e_window_manager
socket=$XDG_RUNTIME_DIR/$app_id.instance

# Main windows of the program, whatever their state: wmctrl lists mapped and unmapped ones.
main_windows() { wmctrl -l | awk '$4 ~ /^澄星万年历/ {print $1}'; }
count_main() { main_windows | wc -l; }
start() { # log name; sets $pid
    LANG=C.UTF-8 "$program" >"$work/$1.log" 2>&1 &
    pid=$!
    started+=($pid)
}
wait_for_pair() {
    pair_shown() {
        main=$(find_window '^澄星万年历') && [ -n "$main" ] &&
            info=$(find_window '日程信息$') && [ -n "$info" ]
    }
    wait_until 300 pair_shown
}
active_is() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
ended() { ! kill -0 "$1" 2>/dev/null; }

# --- a second start while the first runs minimized ------------------------------------
start first
first=$pid
if ! wait_for_pair; then
    echo "FAIL: the first instance's windows did not appear"
    if ended "$first"; then wait "$first"; echo "(it ended with status $?)"; else echo "(it is running)"; fi
    wmctrl -l
    cat "$work/first.log"
    exit 1
fi
pass "first instance shown"
[ -S "$socket" ] && pass "it listens on $socket" || fail "no socket at $socket"

xdotool windowminimize "$main"
wait_until 50 unmapped "$main" && wait_until 50 unmapped "$info" && pass "pair minimized" ||
    fail "the pair did not hide on minimize"

start second
second=$pid
if wait_until 100 ended "$second"; then
    wait "$second"
    status=$?
    [ $status -eq 0 ] && pass "second start ended with status 0" || fail "second start ended with status $status"
else
    fail "second start is still running"
fi
[ "$(count_main)" -eq 1 ] && pass "still one main window" || fail "$(count_main) main windows"
wait_until 50 mapped "$main" && pass "main window restored" || fail "main window still minimized"
wait_until 50 mapped "$info" && pass "information window back" || fail "information window still hidden"
wait_until 50 active_is "$main" && pass "main window active" ||
    fail "active window $(xdotool getactivewindow 2>/dev/null), not the main window $main"

# Behind another window: cover it with the information window, then start again.
wmctrl -i -a "$info"
wait_until 30 active_is "$info"
start third
wait_until 100 ended "$pid" && wait "$pid" && pass "third start ended with status 0" ||
    fail "third start did not end with status 0"
wait_until 50 active_is "$main" && pass "main window brought to the front again" ||
    fail "the main window was not activated by the third start"

# --- a killed instance leaves its socket behind ---------------------------------------
{ kill -9 "$first" && wait "$first"; } 2>/dev/null
wait_until 50 test "$(count_main)" -eq 0 || fail "the killed instance's window stayed"
[ -S "$socket" ] && pass "killed instance left its socket" || fail "no stale socket to start over"

start after-kill
fresh=$pid
if wait_for_pair; then
    pass "a new start after the kill shows its windows"
else
    fail "no window after the kill"
    cat "$work/after-kill.log"
fi
ended "$fresh" && fail "the new start ended instead of running"

# The new instance answers later starts itself.
start again
wait_until 100 ended "$pid" && wait "$pid" && pass "a start after that hands over and ends with 0" ||
    fail "the start after the new instance did not hand over"
[ "$(count_main)" -eq 1 ] && pass "one main window" || fail "$(count_main) main windows"

wmctrl -i -c "$main"
if wait_until 100 ended "$fresh"; then
    wait "$fresh"
    status=$?
    [ $status -eq 0 ] && pass "closed with status 0" || fail "closed with status $status"
else
    fail "the program did not end on close"
fi

e2e_finish
