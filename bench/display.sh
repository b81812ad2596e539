# The screen of a measurement: an X server of its own on a number it picked itself, openbox
# with a scratch home, and every process started from here ended on exit. Source it with
# $work set, then call own_display [WIDTHxHEIGHT] and own_window_manager; add the id of
# each process started afterwards to `started`.

started=()  # process ids started here, ended in reverse order on exit
# Whether a process id still names a process started from this script. The id of one that
# has ended comes round again on a busy machine, and is then another run's: left alone.
ours() {
    local p=$1
    while [ "$p" -gt 1 ] 2>/dev/null; do
        [ "$p" -eq $$ ] && return 0
        p=$(ps -o ppid= -p "$p" 2>/dev/null) || return 1
        p=${p// /}
    done
    return 1
}
end_started() {
    local i
    for ((i = ${#started[@]} - 1; i >= 0; i--)); do
        ours "${started[i]}" && kill "${started[i]}" 2>/dev/null
    done
    wait 2>/dev/null
}
trap end_started EXIT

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

# Starts Xvfb (default screen 1024x768) and exports DISPLAY. The server picks a number no
# other server holds (-displayfd), so no other run's windows are ever touched.
own_display() {
    local size=${1:-1024x768} display_file=$work/display
    : >"$display_file"
    Xvfb -displayfd 5 -screen 0 "${size}x24" -nolisten tcp 5>"$display_file" >"$work/xvfb.txt" 2>&1 &
    started+=($!)
    wait_until 300 test -s "$display_file" || { echo "Xvfb did not start: $(cat "$work/xvfb.txt")" >&2; exit 1; }
    export DISPLAY=:$(head -n1 "$display_file")
}

# Starts openbox with a scratch home of its own, so nothing it does reaches the user's
# configuration, and waits until it manages the screen: it announces itself before it has
# loaded its theme, and a window mapped in between is never managed; the work area is set
# once it can.
own_window_manager() {
    local home=$work/wm-home
    mkdir -p "$home/.config" "$home/.cache" "$home/.local/share"
    HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache \
        XDG_DATA_HOME=$home/.local/share openbox >"$work/openbox.txt" 2>&1 &
    started+=($!)
    wm_ready() {
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' &&
            xprop -root _NET_WORKAREA 2>/dev/null | grep -q ' = '
    }
    wait_until 300 wm_ready || { echo "openbox did not start" >&2; exit 1; }
}
