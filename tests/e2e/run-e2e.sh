#!/usr/bin/env bash
# End-to-end test of the built program: runs it under Xvfb with the openbox window
# manager, today fixed by faketime at 14 February 2024, and drives it with xdotool.
# Checks the main window's title after start-up, keys and clicks; that the information
# window sits at the main window's right edge with the same top and height; that
# minimizing hides it and restoring brings it back; that the user cannot close it; the
# colours of a Sunday, a Saturday, today and a day off in a screenshot; and that closing
# the main window ends the program with status 0.
#
# Usage: run-e2e.sh PROGRAM [WORK_DIR]. Exits 77 (skipped) only when Xvfb is missing.
set -u

program=${1:?usage: run-e2e.sh PROGRAM [WORK_DIR]}
work=${2:-$(mktemp -d)}
mkdir -p "$work"

. "$(dirname "$0")/lib.sh"
e2e_require openbox faketime xdotool xprop xwininfo wmctrl convert import
e2e_display
e2e_window_manager

# --- the program ----------------------------------------------------------------------
FAKETIME_DONT_FAKE_MONOTONIC=1 LANG=C.UTF-8 \
    faketime -f '@2024-02-14 10:00:00' "$program" >"$work/program.log" 2>&1 &
runner=$!
started+=($runner)

main_found() { main=$(find_window '^澄星万年历') && [ -n "$main" ]; }
wait_until 150 main_found || { echo "FAIL: the main window did not appear"; cat "$work/program.log"; exit 1; }
app_pid=$(xdotool getwindowpid "$main" 2>/dev/null) && started+=($app_pid)

info_ready() { info=$(find_window '^↓ 日程信息$') && [ -n "$info" ]; }
wait_until 300 info_ready || { echo "FAIL: the font listing did not finish"; exit 1; }
pass "both windows shown, font listing finished"

title() { xdotool getwindowname "$main"; }
expect_title() { # expected day text, what caused it
    local expected="澄星万年历 - [$1]"
    title_is() { [ "$(title)" = "$expected" ]; }
    if wait_until 50 title_is; then pass "title after $2: $1"; else fail "title after $2: '$(title)', expected '$expected'"; fi
}

docked() {
    local m i
    m=($(frame_rect "$main"))
    i=($(frame_rect "$info"))
    [ ${#m[@]} -eq 4 ] && [ ${#i[@]} -eq 4 ] &&
        [ "${i[0]}" -eq $((m[0] + m[2])) ] && [ "${i[1]}" -eq "${m[1]}" ] && [ "${i[3]}" -eq "${m[3]}" ]
}
check_docked() {
    if wait_until 30 docked; then
        pass "information window docked ($1)"
    else
        fail "information window not docked ($1): main $(frame_rect "$main"), info $(frame_rect "$info")"
    fi
}

expect_title "2024年2月14日 星期三  甲辰(龙) 正月初五" "start-up"
check_docked "after start-up"

# Centred as a pair on the 1024 x 768 screen (to a pixel of rounding).
centred() {
    local m i
    m=($(frame_rect "$main"))
    i=($(frame_rect "$info"))
    local dx=$((m[0] - (1024 - m[2] - i[2]) / 2)) dy=$((m[1] - (768 - m[3]) / 2))
    [ ${dx#-} -le 1 ] && [ ${dy#-} -le 1 ]
}
if wait_until 30 centred; then pass "the pair is centred"; else fail "the pair is not centred: main $(frame_rect "$main"), info $(frame_rect "$info")"; fi

# --- colours from a screenshot --------------------------------------------------------
# The grid fills the client area below 1200/1440 inch; at start-up the window has its
# default size (the design size, grown where the grid font needs taller cells), so picMain
# is the client area from the top of its header band down.
client_x=$(xwininfo -id "$main" | awk '/Absolute upper-left X/ {print $4}')
client_y=$(xwininfo -id "$main" | awk '/Absolute upper-left Y/ {print $4}')
client_h=$(xwininfo -id "$main" | awk '/Height:/ {print $2}')
client_w=$(xwininfo -id "$main" | awk '/Width:/ {print $2}')
grid_x=$client_x

shot=$work/screenshot.png
import -window root "$shot"

pixel() { convert "$shot" -format "%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]" -crop "1x1+$1+$2" info:; }
grid_y=$client_y
while [ "$(pixel $((grid_x + 2)) $grid_y)" != "236 233 216" ] && [ $grid_y -lt $((client_y + client_h)) ]; do
    grid_y=$((grid_y + 1))
done
grid_w=$client_w
grid_h=$((client_y + client_h - grid_y))
menu_h=$((grid_y - client_y - 80))
# The header band is H + 4 rows of (236, 233, 216); the rule below it is (182, 189, 210).
band=0
while [ "$(pixel $((grid_x + 2)) $((grid_y + band)))" = "236 233 216" ] && [ $band -lt 60 ]; do
    band=$((band + 1))
done
H=$((band - 4))
if [ $H -gt 4 ] && [ "$(pixel $((grid_x + 2)) $((grid_y + H + 5)))" = "182 189 210" ]; then
    pass "header band $band rows, rule at H + 5 (H = $H)"
else
    fail "header band of $band rows, rule pixel $(pixel $((grid_x + 2)) $((grid_y + H + 5)))"
fi

# Counts the strongly coloured text pixels of one day cell: "red green blue black".
cell_colours() { # column row
    local area
    area=($(awk -v c="$1" -v r="$2" -v H="$H" -v gw="$grid_w" -v gh="$grid_h" 'BEGIN {
        w = gw / 7; h = (gh - H - 4) / 6
        x = int(c * w + 1 + 0.5); y = int(H + 6 + r * h + 0.5)
        printf "%d %d %d %d", x + 4, y + 4, w - 10, h - 10 }'))
    local x=$((grid_x + area[0])) y=$((grid_y + area[1]))
    convert "$shot" -crop "${area[2]}x${area[3]}+$x+$y" +repage -alpha off -depth 8 txt:- |
        awk -F'[(),]' 'NR > 1 {
            r = $3 + 0; g = $4 + 0; b = $5 + 0
            if (r >= 200 && g <= 120 && b <= 120 && (g - b) * (g - b) <= 1600) red++
            else if (g >= 90 && r <= 110 && b <= 110 && g - r >= 40 && (r - b) * (r - b) <= 1600) green++
            else if (b >= 200 && r <= 120 && g <= 120 && (r - g) * (r - g) <= 1600) blue++
            else if (r <= 90 && g <= 90 && b <= 90) black++
        } END { printf "%d %d %d %d\n", red, green, blue, black }'
}
expect_colour() { # column row colour what
    local counts
    counts=($(cell_colours "$1" "$2"))
    local red=${counts[0]} green=${counts[1]} blue=${counts[2]} black=${counts[3]} ok=1
    case $3 in
    red) [ "$red" -gt 5 ] && [ "$green" -eq 0 ] && [ "$blue" -eq 0 ] && [ "$black" -eq 0 ] || ok=0 ;;
    green) [ "$green" -gt 5 ] && [ "$red" -eq 0 ] && [ "$blue" -eq 0 ] && [ "$black" -eq 0 ] || ok=0 ;;
    blue) [ "$blue" -gt 5 ] && [ "$red" -eq 0 ] && [ "$green" -eq 0 ] && [ "$black" -eq 0 ] || ok=0 ;;
    black) [ "$black" -gt 5 ] && [ "$red" -eq 0 ] && [ "$green" -eq 0 ] && [ "$blue" -eq 0 ] || ok=0 ;;
    esac
    if [ $ok -eq 1 ]; then
        pass "$4 is $3 (red $red, green $green, blue $blue, black $black)"
    else
        fail "$4 should be $3: red $red, green $green, blue $blue, black $black"
    fi
}
# February 2024 starts on a Thursday (column 4). The holiday schedule colours 4 to 18
# February (run-holidays.sh checks those), so the weekend colours are read after them.
expect_colour 0 4 red "Sunday 25 February"
expect_colour 6 3 green "Saturday 24 February"
expect_colour 3 2 red "today, 14 February (a day off of 春节)"
expect_colour 6 1 red "10 February (春节, a day off on a Saturday)"
expect_colour 2 3 black "Tuesday 20 February"

# --- keys and clicks ------------------------------------------------------------------
xdotool windowactivate --sync "$main" >/dev/null 2>&1
xdotool key --clearmodifiers Right
expect_title "2024年2月15日 星期四  甲辰(龙) 正月初六" "Right"
xdotool key --clearmodifiers Next
expect_title "2024年3月1日 星期五  甲辰(龙) 正月廿一" "Page Down"
xdotool key --clearmodifiers Prior
expect_title "2024年2月1日 星期四  癸卯(兔) 腊月廿二" "Page Up"
xdotool key --clearmodifiers Up
expect_title "2024年1月31日 星期三  癸卯(兔) 腊月廿一" "Up"

# Back to February, then a click on the cell of the 20th (column 2, row 3).
xdotool key --clearmodifiers Next
click_cell() { # column row
    local at
    at=$(awk -v c="$1" -v r="$2" -v H="$H" -v gw="$grid_w" -v gh="$grid_h" 'BEGIN {
        w = gw / 7; h = (gh - H - 4) / 6; printf "%d %d", (c + 0.5) * w, H + 6 + (r + 0.5) * h }')
    set -- $at
    xdotool mousemove "$((grid_x + $1))" "$((grid_y + $2))" click 1
}
click_cell 2 3
expect_title "2024年2月20日 星期二  甲辰(龙) 正月十一" "a click on the 20th"
click_cell 0 0
expect_title "2024年2月20日 星期二  甲辰(龙) 正月十一" "a click on a blank cell"

# The "today" picture: fifth of the toolbar, right after the four green arrows. The toolbar
# stands left of the font box, whose width follows the longest font name, so the arrows
# are found on the screen: the last green pixel of the toolbar's middle row.
toolbar_y=$((client_y + menu_h + 56 + 8))
arrows_end=$(convert "$shot" -crop "${client_w}x1+$client_x+$toolbar_y" +repage -depth 8 txt:- |
    awk -F'[(),:]' 'NR > 1 { r = $4 + 0; g = $5 + 0; b = $6 + 0; if (g >= 120 && r <= 100 && b <= 100) last = $1 } END { print last }')
if [ -n "$arrows_end" ]; then
    xdotool mousemove "$((client_x + arrows_end + 1 + 8))" "$toolbar_y" click 1
else
    fail "no toolbar arrows found in row $toolbar_y"
fi
expect_title "2024年2月14日 星期三  甲辰(龙) 正月初五" "the today picture"

# --- minimize, restore, close ---------------------------------------------------------
xdotool windowminimize "$main"
if wait_until 50 unmapped "$info"; then pass "minimizing hides the information window"; else fail "information window visible while minimized"; fi
wmctrl -i -a "$main"
if wait_until 50 mapped "$info"; then pass "restoring shows the information window"; else fail "information window not back after restore"; fi
check_docked "after restore"

wmctrl -i -c "$info"
sleep 1
if mapped "$info"; then pass "the user cannot close the information window"; else fail "the information window closed on the user's request"; fi

# Minimizing the information window through the window manager never parts the pair:
# either it comes straight back, or (openbox iconifies a window with its owner) both
# are minimized, and restoring the main window brings both back.
xdotool windowminimize "$info"
sleep 0.5
as_pair() { { mapped "$info" && mapped "$main"; } || { unmapped "$info" && unmapped "$main"; }; }
if wait_until 50 as_pair; then pass "minimizing the information window keeps the pair together"; else fail "the information window was minimized on its own"; fi
wmctrl -i -a "$main"
if wait_until 50 mapped "$info"; then pass "restoring brings the information window back"; else fail "the information window stayed minimized"; fi
check_docked "after minimizing the information window"

# Moving the main window: the information window follows.
xdotool windowmove "$main" 40 60
check_docked "after moving the main window"

wmctrl -i -c "$main"
exited() { ! kill -0 "$runner" 2>/dev/null; }
if wait_until 100 exited; then
    wait "$runner"
    status=$?
    if [ $status -eq 0 ]; then pass "closing the main window ends the program with status 0"; else fail "exit status $status"; fi
else
    fail "the program did not end after its main window was closed"
fi

echo "screenshot: $shot"
e2e_finish
