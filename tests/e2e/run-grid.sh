#!/usr/bin/env bash
# End-to-end test of the month grid as a user sees it, under zh_CN.UTF-8 (whose default
# font is a CJK face with a taller line) and C.UTF-8: the program runs under Xvfb and
# openbox with today fixed at 14 February 2024. In a screenshot of February 2024 no text
# lies on a grid line, and the 10th (春节) shows three separate lines of text: its day,
# 春节 and its Gregorian festival. The same holds with the window enlarged, where the text
# is larger. Screenshots of the crowded months February, September and October 2024 and
# June 2023 are left in the work directory for a person to look at.
#
# Usage: run-grid.sh PROGRAM [WORK_DIR]. Exits 77 (skipped) only when Xvfb is missing.
set -u

program=${1:?usage: run-grid.sh PROGRAM [WORK_DIR]}
work=${2:-$(mktemp -d)}
mkdir -p "$work"

. "$(dirname "$0")/lib.sh"
e2e_require openbox faketime xdotool xprop xwininfo wmctrl convert import

# The users' own locale; generated here when missing (as root, as in CI).
if ! locale -a 2>/dev/null | grep -qix 'zh_CN.utf-\?8'; then
    localedef -i zh_CN -f UTF-8 zh_CN.UTF-8 2>/dev/null ||
        { echo "FAIL: the locale zh_CN.UTF-8 is missing and cannot be generated"; exit 1; }
fi

e2e_display
e2e_window_manager

line_colour='#B6BDD2' # the grid lines, (182, 189, 210)

pixel() { convert "$shot" -format "%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]" -crop "1x1+$1+$2" info:; }
# The pixels of a rectangle as "x y #RRGGBB r g b" lines, relative to its corner.
pixels() { # w h x y
    convert "$shot" -crop "$1x$2+$3+$4" +repage -alpha off -depth 8 txt:- |
        awk 'NR > 1 { split($1, p, /[,:]/); c = $2; gsub(/[()]/, "", c); split(c, v, ",")
                      print p[1], p[2], $3, v[1], v[2], v[3] }'
}

# Finds picMain in the screenshot: the client area from the top of the header band down.
# Sets grid_x, grid_y, grid_w, grid_h, H, the vertical lines vlines and horizontal hlines.
read_grid() {
    local cx cy cw ch
    cx=$(xwininfo -id "$main" | awk '/Absolute upper-left X/ {print $4}')
    cy=$(xwininfo -id "$main" | awk '/Absolute upper-left Y/ {print $4}')
    cw=$(xwininfo -id "$main" | awk '/Width:/ {print $2}')
    ch=$(xwininfo -id "$main" | awk '/Height:/ {print $2}')
    grid_x=$cx
    grid_y=$cy
    while [ "$(pixel $((grid_x + 2)) $grid_y)" != "236 233 216" ] && [ $grid_y -lt $((cy + ch)) ]; do
        grid_y=$((grid_y + 1))
    done
    grid_w=$cw
    grid_h=$((cy + ch - grid_y))
    local band=0
    while [ "$(pixel $((grid_x + 2)) $((grid_y + band)))" = "236 233 216" ] && [ $band -lt 200 ]; do
        band=$((band + 1))
    done
    H=$((band - 4))
    # Vertical lines cross the header band; horizontal lines start at x = 0, where no
    # cell draws anything.
    vlines=($(pixels "$grid_w" 1 "$grid_x" $((grid_y + 1)) | awk -v c="$line_colour" '$3 == c {print $1}'))
    hlines=($(pixels 1 $((grid_h - H - 6)) "$grid_x" $((grid_y + H + 6)) |
        awk -v c="$line_colour" -v o=$((H + 6)) '$3 == c {print $2 + o}'))
}

# Every pixel of every grid line below the header is the line colour: no text crosses one.
check_lines() { # what
    if [ ${#vlines[@]} -ne 6 ] || [ ${#hlines[@]} -ne 5 ]; then
        fail "$1: expected 6 vertical and 5 horizontal grid lines, found ${#vlines[@]} (${vlines[*]}) and ${#hlines[@]} (${hlines[*]})"
        return
    fi
    local x y bad=0 n
    for x in "${vlines[@]}"; do
        n=$(pixels 1 $((grid_h - H - 6)) $((grid_x + x)) $((grid_y + H + 6)) | awk -v c="$line_colour" '$3 != c' | wc -l)
        bad=$((bad + n))
    done
    for y in "${hlines[@]}"; do
        n=$(pixels "$grid_w" 1 "$grid_x" $((grid_y + y)) | awk -v c="$line_colour" '$3 != c' | wc -l)
        bad=$((bad + n))
    done
    if [ $bad -eq 0 ]; then
        pass "$1: no text on the grid lines (H = $H, lines at x ${vlines[*]} and y ${hlines[*]})"
    else
        fail "$1: $bad pixels of the grid lines are not the line colour"
    fi
}

# The 10th of February 2024 is column 6, row 1: between the sixth vertical line and the
# right edge, and the first two horizontal lines. Its text is red (a day off); counts the
# bands of rows holding red pixels, left of the cell's upper right corner.
check_tenth() { # what
    local left=$((vlines[5] + 1)) top=$((hlines[0] + 1))
    local w=$((grid_w - left)) h=$((hlines[1] - top))
    local bands
    bands=$(pixels "$w" "$h" $((grid_x + left)) $((grid_y + top)) |
        awk '{ if ($4 >= 180 && $5 <= 140 && $6 <= 140) red[$2] = 1 }
             END { n = 0; inside = 0
                   for (y = 0; y <= '"$h"'; y++) { if ((y in red) && !inside) n++; inside = (y in red) }
                   print n }')
    if [ "$bands" -ge 3 ]; then
        pass "$1: the 10th shows $bands lines of text (day, 春节, festival)"
    else
        fail "$1: the 10th shows $bands lines of text, expected 3"
    fi
}

title() { xdotool getwindowname "$main"; }
expect_title() { # expected day text
    local expected="澄星万年历 - [$1]"
    title_is() { [ "$(title)" = "$expected" ]; }
    wait_until 50 title_is || fail "title '$(title)', expected '$expected'"
}

run_locale() { # locale short-name
    FAKETIME_DONT_FAKE_MONOTONIC=1 LANG=$1 LC_ALL=$1 \
        faketime -f '@2024-02-14 10:00:00' "$program" >"$work/program-$2.log" 2>&1 &
    local runner=$!
    started+=($runner)
    main_found() { main=$(find_window '^澄星万年历') && [ -n "$main" ]; }
    wait_until 150 main_found || { fail "$2: the main window did not appear"; cat "$work/program-$2.log"; return; }
    info_ready() { info=$(find_window '^↓ 日程信息$') && [ -n "$info" ]; }
    wait_until 300 info_ready || { fail "$2: the font listing did not finish"; return; }
    expect_title "2024年2月14日 星期三  甲辰(龙) 正月初五"
    sleep 0.5

    shot=$work/grid-$2-2024-02.png
    import -window root "$shot"
    read_grid
    check_lines "$2, February 2024"
    check_tenth "$2, February 2024"
    local H_default=$H

    xdotool windowactivate --sync "$main" >/dev/null 2>&1
    local month
    for month in 09 10; do
        if [ "$month" = 09 ]; then xdotool key --clearmodifiers --repeat 7 --delay 30 Next; else xdotool key --clearmodifiers Next; fi
        expect_title "2024年${month#0}月1日 $( [ "$month" = 09 ] && echo 星期日 || echo 星期二)  甲辰(龙) $( [ "$month" = 09 ] && echo 七月廿九 || echo 八月廿九)"
        sleep 0.3
        shot=$work/grid-$2-2024-$month.png
        import -window root "$shot"
        read_grid
        check_lines "$2, $month/2024"
    done
    xdotool key --clearmodifiers --repeat 16 --delay 30 Prior
    expect_title "2023年6月1日 星期四  癸卯(兔) 四月十四"
    sleep 0.3
    shot=$work/grid-$2-2023-06.png
    import -window root "$shot"
    read_grid
    check_lines "$2, 06/2023"

    # Enlarged by the window manager: the text grows with the cells.
    xdotool key --clearmodifiers Home >/dev/null 2>&1
    wmctrl -i -r "$main" -e 0,0,0,700,620
    sleep 0.3
    xdotool key --clearmodifiers --repeat 8 --delay 30 Next
    expect_title "2024年2月1日 星期四  癸卯(兔) 腊月廿二"
    sleep 0.5
    shot=$work/grid-$2-2024-02-enlarged.png
    import -window root "$shot"
    read_grid
    check_lines "$2, February 2024 enlarged"
    check_tenth "$2, February 2024 enlarged"
    if [ "$H" -gt "$H_default" ]; then
        pass "$2: the text grows with the window (line height $H_default -> $H)"
    else
        fail "$2: the text did not grow with the window (line height $H_default -> $H)"
    fi

    wmctrl -i -c "$main"
    if wait_until 50 bash -c "! kill -0 $runner 2>/dev/null"; then
        wait "$runner"
        local status=$?
        [ $status -eq 0 ] || fail "$2: the program ended with status $status"
    else
        fail "$2: the program did not end after closing its window"
    fi
}

run_locale zh_CN.UTF-8 zh
run_locale C.UTF-8 c
echo "screenshots: $work/grid-*.png"
e2e_finish
