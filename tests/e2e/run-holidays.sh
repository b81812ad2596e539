#!/usr/bin/env bash
# End-to-end check of the official holiday schedule on the month grid: the real program
# under Xvfb and openbox, today fixed by faketime. On February 2024 the days off of the
# schedule are drawn in the day-off colour with a "休" mark in the cell's upper right
# corner and the working weekend days in black with a "班" mark, where the festival
# flags alone would colour them otherwise. Then, with a user holidays.txt in a scratch
# data location that adds days of 2027 (and holds a bad line), those days are marked
# and the bad line is reported on standard error.
#
# Usage: run-holidays.sh PROGRAM [WORK_DIR]. Exits 77 (skipped) only when Xvfb is missing.
set -u

program=${1:?usage: run-holidays.sh PROGRAM [WORK_DIR]}
work=${2:-$(mktemp -d)}
mkdir -p "$work"

. "$(dirname "$0")/lib.sh"
e2e_require openbox faketime xdotool xprop xwininfo wmctrl convert import
e2e_display
e2e_window_manager

# A home and data location of the run's own, so the user's own holidays.txt never counts.
home=$work/home
rm -rf "$home"
mkdir -p "$home/data"

# Starts the program on a day with a fixed clock, takes a screenshot once it has drawn,
# and sets main, grid_x, grid_y, H (the header band height) and shot.
run_program() { # day label
    FAKETIME_DONT_FAKE_MONOTONIC=1 LANG=C.UTF-8 HOME=$home XDG_DATA_HOME=$home/data \
        faketime -f "@$1 10:00:00" "$program" >"$work/program-$2.log" 2>&1 &
    runner=$!
    started+=($runner)
    main_found() { main=$(find_window '^澄星万年历') && [ -n "$main" ]; }
    wait_until 150 main_found || { echo "FAIL: the main window did not appear"; cat "$work/program-$2.log"; exit 1; }
    app_pid=$(xdotool getwindowpid "$main" 2>/dev/null) && started+=($app_pid)
    info_ready() { find_window '^↓ 日程信息$' >/dev/null && [ -n "$(find_window '^↓ 日程信息$')" ]; }
    wait_until 300 info_ready || { echo "FAIL: the font listing did not finish"; exit 1; }

    local client_x client_y client_h client_w
    client_x=$(xwininfo -id "$main" | awk '/Absolute upper-left X/ {print $4}')
    client_y=$(xwininfo -id "$main" | awk '/Absolute upper-left Y/ {print $4}')
    client_h=$(xwininfo -id "$main" | awk '/Height:/ {print $2}')
    client_w=$(xwininfo -id "$main" | awk '/Width:/ {print $2}')
    grid_x=$client_x
    sleep 0.5
    shot=$work/screenshot-$2.png
    import -window root "$shot"

    # picMain is the client area from the top of its header band down; the band is
    # H + 4 rows of (236, 233, 216).
    grid_y=$client_y
    while [ "$(pixel $((grid_x + 2)) $grid_y)" != "236 233 216" ] && [ $grid_y -lt $((client_y + client_h)) ]; do
        grid_y=$((grid_y + 1))
    done
    grid_w=$client_w
    grid_h=$((client_y + client_h - grid_y))
    local band=0
    while [ "$(pixel $((grid_x + 2)) $((grid_y + band)))" = "236 233 216" ] && [ $band -lt 60 ]; do
        band=$((band + 1))
    done
    H=$((band - 4))
    [ $H -gt 4 ] || { echo "FAIL: no header band found in $shot"; exit 1; }
}

stop_program() {
    wmctrl -i -c "$main"
    exited() { ! kill -0 "$runner" 2>/dev/null; }
    if wait_until 50 exited; then
        wait "$runner"
        local status=$?
        [ $status -eq 0 ] || fail "the program ended with status $status"
    else
        fail "the program did not end on close"
    fi
}

pixel() { convert "$shot" -format "%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]" -crop "1x1+$1+$2" info:; }

# Counts "red green blue black other" pixels in a part of a day cell, given as the
# fractions x0 x1 y0 y1 of the cell; "other" is anything that is neither background
# (white) nor one of the four text colours, such as anti-aliased edges.
count_colours() { # column row x0 x1 y0 y1
    local area
    area=($(awk -v c="$1" -v r="$2" -v H="$H" -v gw="$grid_w" -v gh="$grid_h" \
        -v x0="$3" -v x1="$4" -v y0="$5" -v y1="$6" 'BEGIN {
        w = gw / 7; h = (gh - H - 4) / 6
        x = int(c * w + 1 + 0.5); y = int(H + 6 + r * h + 0.5)
        ax = int(x + 2 + x0 * (w - 4)); ay = int(y + 2 + y0 * (h - 4))
        printf "%d %d %d %d", ax, ay, int((x1 - x0) * (w - 4)), int((y1 - y0) * (h - 4)) }'))
    local x=$((grid_x + area[0])) y=$((grid_y + area[1]))
    convert "$shot" -crop "${area[2]}x${area[3]}+$x+$y" +repage -alpha off -depth 8 txt:- |
        awk -F'[(),]' 'NR > 1 {
            r = $3 + 0; g = $4 + 0; b = $5 + 0
            if (r >= 200 && g <= 120 && b <= 120 && (g - b) * (g - b) <= 1600) red++
            else if (g >= 90 && r <= 110 && b <= 110 && g - r >= 40 && (r - b) * (r - b) <= 1600) green++
            else if (b >= 200 && r <= 120 && g <= 120 && (r - g) * (r - g) <= 1600) blue++
            else if (r <= 90 && g <= 90 && b <= 90) black++
            else if (r < 235 || g < 235 || b < 235) other++
        } END { printf "%d %d %d %d %d\n", red, green, blue, black, other }'
}

# The cell's text, left of the corner, is in one colour; the corner holds a mark or not.
# The mark sits in the right quarter of the upper half, clear of the cell's text.
expect_day() { # column row colour mark(休|班|none) what
    local text corner ok=1
    text=($(count_colours "$1" "$2" 0 0.72 0 1))
    corner=($(count_colours "$1" "$2" 0.74 1 0 0.5))
    local red=${text[0]} green=${text[1]} blue=${text[2]} black=${text[3]}
    case $3 in
    red) [ "$red" -gt 5 ] && [ "$green" -eq 0 ] && [ "$blue" -eq 0 ] && [ "$black" -eq 0 ] || ok=0 ;;
    green) [ "$green" -gt 5 ] && [ "$red" -eq 0 ] && [ "$blue" -eq 0 ] && [ "$black" -eq 0 ] || ok=0 ;;
    black) [ "$black" -gt 5 ] && [ "$red" -eq 0 ] && [ "$green" -eq 0 ] && [ "$blue" -eq 0 ] || ok=0 ;;
    esac
    local ink=$((corner[0] + corner[1] + corner[2] + corner[3] + corner[4]))
    case $4 in
    none) [ "$ink" -eq 0 ] || ok=0 ;;
    休) [ "$ink" -gt 8 ] && [ "${corner[0]}" -gt 3 ] || ok=0 ;;  # a mark in the day-off colour
    班) [ "$ink" -gt 8 ] && [ "${corner[0]}" -eq 0 ] || ok=0 ;;  # a mark, not in the day-off colour
    esac
    local seen="text red ${text[0]} green ${text[1]} blue ${text[2]} black ${text[3]}; corner red ${corner[0]} green ${corner[1]} blue ${corner[2]} black ${corner[3]} other ${corner[4]}"
    if [ $ok -eq 1 ]; then pass "$5: $3, mark $4 ($seen)"; else fail "$5 should be $3 with mark $4: $seen"; fi
}

# --- February 2024, the built-in schedule -----------------------------------------------
# February 2024 starts on a Thursday (column 4); today, the 14th, is drawn blue.
run_program 2024-02-14 2024
expect_day 0 1 black 班 "Sunday 4 February (a working day of 春节)"
expect_day 0 3 black 班 "Sunday 18 February (a working day of 春节)"
expect_day 4 2 red 休 "Thursday 15 February (初六, a day off of 春节)"
expect_day 6 2 red 休 "Saturday 17 February (a day off of 春节)"
expect_day 6 1 red 休 "Saturday 10 February (春节)"
expect_day 2 3 black none "Tuesday 20 February (an ordinary day)"
expect_day 5 1 black none "Friday 9 February (除夕, not a day off in 2024)"
stop_program

# --- a user file adds 2027 ------------------------------------------------------------
# The data location: organization and application are both named Calendar.
mkdir -p "$home/data/Calendar/Calendar"
user_file=$home/data/Calendar/Calendar/holidays.txt
printf '%s\n' '# 2027, a test file' '2027-02-10 休 春节' '2027-02-20 班 春节' '2027-02-30 休 春节' >"$user_file"
# February 2027 starts on a Monday (column 1); today is the 1st.
run_program 2027-02-01 2027
expect_day 3 1 red 休 "Wednesday 10 February 2027 (a day off of the user's file)"
expect_day 6 2 black 班 "Saturday 20 February 2027 (a working day of the user's file)"
expect_day 4 1 black none "Thursday 11 February 2027 (not in the file)"
if grep -qF "$user_file:4: 日期无效" "$work/program-2027.log"; then
    pass "the bad line of the user's file is reported on standard error"
else
    fail "no report of line 4 on standard error: $(cat "$work/program-2027.log")"
fi
stop_program

e2e_finish
