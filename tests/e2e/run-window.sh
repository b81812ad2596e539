#!/usr/bin/env bash
# End-to-end test of how the windows sit on the screen and what they keep, with the built
# program under Xvfb and openbox:
#  - at QT_SCALE_FACTOR=2 on a 1024 x 768 screen the main window is whole on the screen and
#    the information window docked beside it, starting on the screen;
#  - "←" and "↗" on a maximized main window restore it first, then act;
#  - the information window offers no maximize;
#  - whether the information window is shown survives a restart, and the enlarged state
#    with its size;
#  - the idle program's wake-ups per second over a while (printed; E2E_IDLE_SECONDS, default 10).
# Runs under zh_CN.UTF-8 (generated when missing and possible) and C.UTF-8; screenshots
# are left in the work directory.
#
# Usage: run-window.sh PROGRAM [WORK_DIR]. Exits 77 (skipped) only when Xvfb is missing.
set -u

program=${1:?usage: run-window.sh PROGRAM [WORK_DIR]}
work=${2:-$(mktemp -d)}
mkdir -p "$work"

. "$(dirname "$0")/lib.sh"
e2e_require openbox faketime xdotool xprop xwininfo wmctrl import
e2e_display 1024x768
e2e_window_manager

have_locale() { locale -a 2>/dev/null | grep -qix "$(echo "$1" | sed 's/UTF-8/utf8/')"; }
if ! have_locale zh_CN.UTF-8 && command -v localedef >/dev/null 2>&1 && [ "$(id -u)" -eq 0 ]; then
    localedef -i zh_CN -f UTF-8 zh_CN.UTF-8 >/dev/null 2>&1
fi

# --- helpers --------------------------------------------------------------------------
app=
start_program() { # locale, then extra environment assignments
    local lang=$1
    shift
    env "$@" LANG="$lang" LC_ALL="$lang" FAKETIME_DONT_FAKE_MONOTONIC=1 \
        faketime -f "@${start_time:-2024-02-14 10:00:00}" "$program" >>"$work/program.log" 2>&1 &
    runner=$!
    started+=($runner)
    # One program at a time: its windows are found by their names (wmctrl, see lib.sh).
    main_up() { main=$(wmctrl -lp 2>/dev/null | awk '$0 ~ /澄星万年历/ {print $1; exit}') && [ -n "$main" ]; }
    wait_until 150 main_up || { fail "the main window did not appear ($lang)"; return 1; }
    app=$(wmctrl -lp | awk '$0 ~ /澄星万年历/ {print $3; exit}')
    # The information window by its caption, once the font listing is over. A kept
    # setting may hide it from the start: then it has no window yet, and info stays empty.
    info=
    if [ "${expect_info:-yes}" = yes ]; then
        wait_until 300 info_done || fail "no information window ($lang)"
    else
        sleep 2
        info_done
    fi
    sleep 0.5
}
info_done() { info=$(wmctrl -lp 2>/dev/null | awk '$0 ~ /↓ 日程信息/ {print $1; exit}') && [ -n "$info" ]; }
stop_program() {
    wmctrl -i -c "$main"
    gone() { ! kill -0 "$app" 2>/dev/null && ! kill -0 "$runner" 2>/dev/null; }
    if wait_until 100 gone; then
        wait "$runner"
        local status=$?
        [ $status -eq 0 ] || fail "the program ended with status $status"
    else
        fail "the program did not end"
    fi
}
frame_of() { frame_rect "$1"; }
on_screen() { # x y w h: whole within 1024 x 768
    [ "$1" -ge 0 ] && [ "$2" -ge 0 ] && [ $(($1 + $3)) -le 1024 ] && [ $(($2 + $4)) -le 768 ]
}
docked() {
    local m i
    m=($(frame_of "$main"))
    i=($(frame_of "$info"))
    [ ${#m[@]} -eq 4 ] && [ ${#i[@]} -eq 4 ] &&
        [ "${i[0]}" -eq $((m[0] + m[2])) ] && [ "${i[1]}" -eq "${m[1]}" ] && [ "${i[3]}" -eq "${m[3]}" ]
}
maximized() { xprop -id "$main" _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_HORZ; }
not_maximized() { ! maximized; }
client() { xwininfo -id "$main" | awk -v k="$1" '$0 ~ k {print $NF}'; }
# Clicks the top-right buttons: Command2 ("←") is the rightmost, Command1 ("↗") left of it.
# Their height on the window is read from the screen: the first dark row of the button's
# column below the client's top, above which only the plain menu bar lies. (The window's
# default height follows its fonts, so no fixed height above the grid tells it.)
click_button() { # 1 or 2
    local x y w column top
    x=$(client 'Absolute upper-left X')
    y=$(client 'Absolute upper-left Y')
    w=$(client 'Width:')
    column=$((x + w - 9))
    [ "$1" -eq 1 ] && column=$((x + w - 26))
    top=$(import -window root -crop "1x80+$column+$y" +repage -colorspace gray -depth 8 txt:- |
        sed 1d | sed 's/^0,\([0-9]*\):.*gray(\([0-9.]*\).*/\1 \2/' | awk '$2 < 200 {print $1; exit}')
    [ -n "$top" ] || { fail "no button found in column $column"; return 1; }
    xdotool mousemove "$column" "$((y + top + 8))" click 1
}

# --- scale factor 2 on 1024 x 768 -------------------------------------------------------
rm -rf "$XDG_CONFIG_HOME"
start_program zh_CN.UTF-8 QT_SCALE_FACTOR=2
main_frame=($(frame_of "$main"))
info_frame=($(frame_of "$info"))
if wait_until 30 on_screen ${main_frame[@]} && on_screen $(frame_of "$main"); then
    pass "scale 2: the main window is whole on the screen ($(frame_of "$main"))"
else
    fail "scale 2: the main window leaves the screen ($(frame_of "$main"))"
fi
# Docked up to the rounding of the one-pixel frame borders, which are half a pixel in
# Qt's scaled coordinates: the gap is printed, at most one scaled pixel.
m=($(frame_of "$main"))
i=($(frame_of "$info"))
gap=$((i[0] - m[0] - m[2]))
if [ "$gap" -ge 0 ] && [ "$gap" -le 2 ] && [ "${i[1]}" -eq "${m[1]}" ] && [ "${i[3]}" -eq "${m[3]}" ] &&
    [ "${i[0]}" -lt 1024 ] && [ "${i[1]}" -ge 0 ] && [ $((i[1] + i[3])) -le 768 ]; then
    pass "scale 2: the information window is beside the main window (gap $gap device pixels) and starts on the screen ($(frame_of "$info"))"
else
    fail "scale 2: information window at $(frame_of "$info"), main window at $(frame_of "$main")"
fi
import -window root "$work/scale2.png"
stop_program

# --- the buttons from a maximized window, both locales ----------------------------------
for lang in zh_CN.UTF-8 C.UTF-8; do
    if [ "$lang" = zh_CN.UTF-8 ] && ! have_locale zh_CN.UTF-8; then
        echo "note: zh_CN.UTF-8 is not installed; its run uses the C library's fallback"
    fi
    rm -rf "$XDG_CONFIG_HOME"
    start_program "$lang"
    tag=${lang%%.*}
    normal_width=$(client 'Width:') # the default width follows the grid's fonts

    xprop -id "$info" _NET_WM_ALLOWED_ACTIONS >"$work/info-actions-$tag.txt"
    if grep -q 'MAXIMIZE' "$work/info-actions-$tag.txt"; then
        fail "$tag: the information window can be maximized: $(cat "$work/info-actions-$tag.txt")"
    else
        pass "$tag: the information window offers no maximize"
    fi
    # openbox may still draw a maximize button that does nothing: the title bar is read
    # back. Along its middle row, left of the frame's border, the buttons stand at the
    # right end, each a box about 16 pixels wide that differs from the bar's background:
    # how far from the right end the first such pixel lies tells how many there are.
    i=($(frame_of "$info"))
    import -window root -crop "80x1+$((i[0] + i[2] - 83))+$((i[1] + 10))" +repage -colorspace gray \
        -depth 8 txt:- | sed 1d | sed 's/.*gray(\([0-9.]*\).*/\1/' >"$work/info-title-row-$tag.txt"
    buttons_width=$(awk 'NR == 1 {bg = $1} $1 != bg && !first {first = NR} END {print first ? NR - first + 1 : 0}' \
        "$work/info-title-row-$tag.txt")
    if [ "$buttons_width" -gt 0 ] && [ "$buttons_width" -le 24 ]; then
        pass "$tag: the information window's title bar has one button, the close ($buttons_width px of buttons)"
    else
        fail "$tag: the information window's title bar has $buttons_width px of buttons, more than a close button"
    fi
    import -window root "$work/info-title-$tag.png"

    wmctrl -i -r "$main" -b add,maximized_vert,maximized_horz
    wait_until 50 maximized || fail "$tag: the window manager did not maximize the main window"
    import -window root "$work/maximized-$tag.png"
    click_button 2
    if wait_until 50 not_maximized && wait_until 30 unmapped "$info"; then
        m=($(frame_of "$main"))
        dx=$((m[0] - (1024 - m[2]) / 2))
        if on_screen "${m[@]}" && [ ${dx#-} -le 1 ]; then
            pass "$tag: ← on a maximized window restores it, hides the information window, centres it ($(frame_of "$main"))"
        else
            fail "$tag: after ← from maximized the main window is at $(frame_of "$main")"
        fi
    else
        fail "$tag: ← on a maximized window: state $(xprop -id "$main" _NET_WM_STATE), info mapped: $(mapped "$info" && echo yes || echo no)"
    fi
    import -window root "$work/after-left-$tag.png"

    click_button 2 # the information window back
    wait_until 30 mapped "$info" || fail "$tag: → did not bring the information window back"
    wmctrl -i -r "$main" -b add,maximized_vert,maximized_horz
    wait_until 50 maximized
    click_button 1
    pair_on_screen() {
        local m i
        m=($(frame_of "$main"))
        i=($(frame_of "$info"))
        [ "${m[2]}" -gt 500 ] && on_screen "${m[@]}" && on_screen "${i[@]}" && docked
    }
    if wait_until 50 not_maximized && wait_until 30 mapped "$info" && wait_until 30 pair_on_screen; then
        pass "$tag: ↗ on a maximized window restores it, then enlarges the pair on the screen ($(frame_of "$main") + $(frame_of "$info"))"
    else
        fail "$tag: after ↗ from maximized: main $(frame_of "$main"), info $(frame_of "$info"), $(xprop -id "$main" _NET_WM_STATE)"
    fi
    import -window root "$work/after-enlarge-$tag.png"
    click_button 1 # back to the normal size
    normal_size() { [ "$(client 'Width:')" -eq "$normal_width" ]; }
    wait_until 30 normal_size || fail "$tag: ↙ did not give back the normal size ($normal_width wide)"
    sleep 0.5

    # Kept for the next start: the information window hidden.
    click_button 2
    wait_until 30 unmapped "$info" || fail "$tag: ← did not hide the information window"
    stop_program
    cp "$XDG_CONFIG_HOME/Calendar/Calendar.conf" "$work/kept-$tag.conf" 2>/dev/null
    expect_info=no start_program "$lang"
    if [ -z "$info" ] || unmapped "$info"; then
        pass "$tag: the hidden information window stays hidden after a restart"
    else
        fail "$tag: the information window is shown again after a restart"
    fi
    click_button 2
    shown() { info_done && mapped "$info"; }
    if wait_until 30 shown; then pass "$tag: and → shows it again"; else fail "$tag: → did not show it"; fi

    # --- idle: wake-ups of the whole process with the grid focused ----------------------
    if [ "$lang" = zh_CN.UTF-8 ]; then
        xdotool windowactivate --sync "$main" >/dev/null 2>&1
        sleep 2
        switches() {
            local total=0 n
            for status in /proc/"$app"/task/*/status; do
                n=$(awk '/ctxt_switches/ {s += $2} END {print s + 0}' "$status" 2>/dev/null)
                total=$((total + n))
            done
            echo "$total"
        }
        seconds=${E2E_IDLE_SECONDS:-10}
        before=$(switches)
        sleep "$seconds"
        after=$(switches)
        echo "figure: idle wake-ups $((after - before)) in ${seconds} s = $(awk -v d=$((after - before)) -v s="$seconds" 'BEGIN {printf "%.2f", d / s}') per second (target < 0.5)"
    fi
    stop_program
done

# --- the enlarged state kept: the same size after a restart, and ↙ the normal size -----
rm -rf "$XDG_CONFIG_HOME"
start_program zh_CN.UTF-8
normal=($(frame_of "$main"))
click_button 1
grown() { local f=($(frame_of "$main")); [ "${f[2]}" -gt "${normal[2]}" ]; }
wait_until 30 grown || fail "↗ did not enlarge the window"
sleep 0.5
enlarged=($(frame_of "$main"))
stop_program
start_program zh_CN.UTF-8
size_is() { local f=($(frame_of "$main")); [ "${f[2]}" -eq "$1" ] && [ "${f[3]}" -eq "$2" ]; }
if wait_until 30 size_is "${enlarged[2]}" "${enlarged[3]}"; then
    pass "the enlarged window has the same size after a restart (${enlarged[*]})"
else
    fail "enlarged ${enlarged[*]} before the restart, $(frame_of "$main") after it"
fi
click_button 1
if wait_until 30 size_is "${normal[2]}" "${normal[3]}"; then
    pass "and ↙ gives back the normal size (${normal[*]})"
else
    fail "↙ after the restart gave $(frame_of "$main"), the normal size is ${normal[*]}"
fi
stop_program

# --- midnight: started a few seconds before it, left alone ------------------------------
rm -rf "$XDG_CONFIG_HOME"
start_time='2024-02-29 23:59:55' start_program zh_CN.UTF-8
main_title() { xprop -id "$main" _NET_WM_NAME | sed 's/^[^"]*"//; s/"$//'; }
before=$(main_title)
next_day() { main_title | grep -q '2024年3月1日'; }
if wait_until 150 next_day; then
    pass "midnight moves today on without any input: '$before' became '$(main_title)'"
else
    fail "at midnight the title stayed '$(main_title)'"
fi
stop_program

e2e_finish
