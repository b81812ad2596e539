#!/usr/bin/env bash
# A seeded random-event run (tests/e2e/monkey.py) against the real program under Xvfb and
# openbox. Fails when the program stops answering (the title must follow Right within a
# second at every probe), ends early, exits with a status other than 0 when its main
# window is closed, or writes a sanitizer report. Meant for the sanitizer build.
#
# Usage: run-monkey.sh PROGRAM [WORK_DIR [SEED [EVENTS]]]
#   SEED defaults to $MONKEY_SEED or a fresh one (printed), EVENTS to $MONKEY_EVENTS or 3000.
#   A failing run is replayed with the seed and event count it printed.
# Exits 77 (skipped) only when Xvfb is missing.
set -u

program=${1:?usage: run-monkey.sh PROGRAM [WORK_DIR [SEED [EVENTS]]]}
work=${2:-$(mktemp -d)}
seed=${3:-${MONKEY_SEED:-$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')}}
events=${4:-${MONKEY_EVENTS:-3000}}
mkdir -p "$work"

. "$(dirname "$0")/lib.sh"
e2e_require openbox xdotool xwininfo wmctrl import python3

# The asan test preset's options, for a replay started by hand.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:verify_asan_link_order=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$(cd "$(dirname "$0")/.." && pwd)/sanitizers.supp}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# Random clicks reach the desktop: openbox's root menu gets harmless entries only, so no
# click can end the window manager or start a program.
mkdir -p "$work/wm-home/.config/openbox"
cat >"$work/wm-home/.config/openbox/menu.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_menu xmlns="http://openbox.org/">
  <menu id="root-menu" label="monkey">
    <separator label="monkey run"/>
    <item label="nothing"/>
  </menu>
</openbox_menu>
EOF
e2e_display 1280x1024
e2e_window_manager

# Web links go to a browser that does nothing.
BROWSER=true DEFAULT_BROWSER=true LANG=zh_CN.UTF-8 "$program" >"$work/program.log" 2>&1 &
app=$!
started+=($app)

ready() { wmctrl -l -p | awk -v p="$app" '$3 == p' | grep -q '↓ 日程信息'; }
wait_until 300 ready || { echo "FAIL: the program did not finish starting"; cat "$work/program.log"; exit 1; }
pass "program started (pid $app)"

if python3 "$(dirname "$0")/monkey.py" "$app" "$seed" "$events" "$work/events.log"; then
    pass "$events random events, the program answered every probe"
else
    import -window root "$work/failure.png" 2>/dev/null
    fail "monkey run (seed $seed, $events events; full log $work/events.log, screen $work/failure.png)"
    kill -0 "$wm_pid" 2>/dev/null || echo "note: openbox had ended by then: $(tail -n 3 "$work/openbox.log")"
fi

if kill -0 "$app" 2>/dev/null; then
    main=$(wmctrl -l -p | awk -v p="$app" '$3 == p && /澄星万年历/ {print $1}' | head -n1)
    [ -n "$main" ] && wmctrl -i -c "$main"
    exited() { ! kill -0 "$app" 2>/dev/null; }
    if wait_until 200 exited; then
        wait "$app"
        status=$?
        if [ $status -eq 0 ]; then pass "closing the main window ends the program with status 0"; else fail "exit status $status"; fi
    else
        fail "the program did not end after its main window was closed"
    fi
else
    wait "$app"
    fail "the program ended by itself with status $?"
fi

if grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: UndefinedBehaviorSanitizer' "$work/program.log"; then
    fail "sanitizer report:"
    sed -n 1,60p "$work/program.log"
else
    pass "no sanitizer report"
fi
echo "seed $seed, events $events"
e2e_finish
