#!/usr/bin/env bash
# The real program started on odd system dates (through faketime): at the ends of the
# lunar tables, of the years the window holds (1901-2049), of the engine's years
# (100-9999) and beyond them up to and past the 16-bit year. For each date: the program
# starts, the title names the expected day (with the lunar part exactly when the day lies
# in the tables), Right moves as the navigation rules say, and closing the main window
# ends the program with status 0 and no sanitizer report.
#
# Usage: run-dates.sh PROGRAM [WORK_DIR]. Exits 77 (skipped) only when Xvfb is missing.
set -u

program=${1:?usage: run-dates.sh PROGRAM [WORK_DIR]}
work=${2:-$(mktemp -d)}
mkdir -p "$work"

# libfaketime preloaded directly: the faketime wrapper keeps a named semaphore per process
# id in /dev/shm, and one left behind by a killed wrapper makes a later wrapper that gets
# the same id fail to start ("sem_open: File exists").
faketime_lib=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -n1)
[ -n "$faketime_lib" ] || { echo "FAIL: libfaketime.so.1 not found"; exit 1; }

. "$(dirname "$0")/lib.sh"
e2e_require openbox xdotool xprop xwininfo wmctrl python3
e2e_display
e2e_window_manager

# faketime's options for noon (UTC) on a date. Its absolute form parses four-digit years
# only; later years go as seconds since 1970 through FAKETIME_FMT=%s (which in turn does
# not take the negative seconds of years before 1970).
fake_noon() { # YYYY-MM-DD
    if [ ${#1} -le 10 ]; then
        printf '%s\n' "@$1 12:00:00"
    else
        printf '%s\n' "@$(epoch_noon "$1")"
    fi
}
fake_format() { [ ${#1} -le 10 ] && echo '%Y-%m-%d %T' || echo '%s'; }
# Seconds since 1970 of noon (UTC) on a proleptic Gregorian date of any year.
epoch_noon() {
    python3 -c '
import sys
def days(y, m, d):
    p = y - 1
    leap = (y % 4 == 0 and y % 100 != 0) or y % 400 == 0
    months = [31, 29 if leap else 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31]
    return 365 * p + p // 4 - p // 100 + p // 400 + sum(months[:m - 1]) + d - 1
y, m, d = map(int, sys.argv[1].split("-"))
print((days(y, m, d) - days(1970, 1, 1)) * 86400 + 12 * 3600)' "$1"
}

# Stem-branch(animal) month-name day-name, as the title writes a lunar date.
lunar_pattern='[甲乙丙丁戊己庚辛壬癸][子丑寅卯辰巳午未申酉戌亥]\([鼠牛虎兔龙蛇马羊猴鸡狗猪]\) 闰?[^ ]+月(初[一二三四五六七八九十]|十[一二三四五六七八九]|二十|廿[一二三四五六七八九]|三十)'

# System date | title at start | lunar year there ("" = no lunar part) | title after Right | its lunar year
cases=(
    "0001-01-01|100年1月1日 星期五||100年1月2日 星期六|"
    "1899-12-31|1899年12月31日 星期日||1900年1月1日 星期一|"
    "1900-01-30|1900年1月30日 星期二||1900年1月31日 星期三|庚子(鼠)"
    "1900-01-31|1900年1月31日 星期三|庚子(鼠)|1900年2月1日 星期四|庚子(鼠)"
    "1901-01-01|1901年1月1日 星期二|庚子(鼠)|1901年1月2日 星期三|庚子(鼠)"
    "2049-12-31|2049年12月31日 星期五|己巳(蛇)|2049年1月1日 星期五|戊辰(龙)"
    "2050-01-22|2050年1月22日 星期六|己巳(蛇)|2050年1月23日 星期日|"
    "2050-01-23|2050年1月23日 星期日||2050年1月24日 星期一|"
    "2100-02-28|2100年2月28日 星期日||2100年3月1日 星期一|"
    "9999-12-31|9999年12月31日 星期五||9999年1月1日 星期五|"
    "10000-01-01|9999年1月1日 星期五||9999年1月2日 星期六|"
    "32767-12-31|9999年12月31日 星期五||9999年1月1日 星期五|"
    "40000-06-01|9999年6月1日 星期二||9999年6月2日 星期三|"
)

# The title matches a day text and, when a lunar year is given, that year's lunar part.
title_matches() { # title day-text lunar-year
    local rest
    case $1 in
    "澄星万年历 - [$2"*"]") rest=${1#"澄星万年历 - [$2"}; rest=${rest%]} ;;
    *) return 1 ;;
    esac
    if [ -z "$3" ]; then
        [ -z "$rest" ]
    else
        [[ ${rest#  } == "$3"* ]] && printf '%s' "${rest#  }" | grep -Eqx "$lunar_pattern"
    fi
}

for case in "${cases[@]}"; do
    IFS='|' read -r date start start_lunar right right_lunar <<<"$case"
    log=$work/program-$date.log
    LD_PRELOAD=$faketime_lib FAKETIME=$(fake_noon "$date") FAKETIME_FMT=$(fake_format "$date") \
        FAKETIME_DONT_FAKE_MONOTONIC=1 TZ=UTC LANG=zh_CN.UTF-8 "$program" >"$log" 2>&1 &
    runner=$!
    started+=($runner)

    main=
    main_found() { main=$(find_window '^澄星万年历') && [ -n "$main" ]; }
    if ! wait_until 150 main_found; then
        fail "$date: the main window did not appear"
        cat "$log"
        kill "$runner" 2>/dev/null
        continue
    fi
    title() { xdotool getwindowname "$main" 2>/dev/null; }
    started_ok() { title_matches "$(title)" "$start" "$start_lunar"; }
    if wait_until 50 started_ok; then pass "$date: starts as '$(title)'"; else fail "$date: title '$(title)', expected '$start' ${start_lunar:+with $start_lunar}"; fi

    xdotool windowactivate --sync "$main" >/dev/null 2>&1
    xdotool key --clearmodifiers Right
    moved_ok() { title_matches "$(title)" "$right" "$right_lunar"; }
    if wait_until 50 moved_ok; then pass "$date: Right gives '$(title)'"; else fail "$date: after Right '$(title)', expected '$right' ${right_lunar:+with $right_lunar}"; fi

    wmctrl -i -c "$main"
    exited() { ! kill -0 "$runner" 2>/dev/null; }
    if wait_until 100 exited; then
        wait "$runner"
        status=$?
        if [ $status -eq 0 ]; then pass "$date: closing ends the program with status 0"; else fail "$date: exit status $status"; fi
    else
        fail "$date: the program did not end after its main window was closed"
        kill "$runner" 2>/dev/null
    fi
    if sanitizer_report "$log" >/dev/null; then fail "$date: sanitizer report in $log"; sed -n 1,40p "$log"; fi
done

e2e_finish
