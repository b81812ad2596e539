#!/usr/bin/env python3
"""The official holiday schedule on the month grid (C.UTF-8, today fixed). On February
2024 the days off of the built-in schedule are drawn in the day-off colour with a 休
mark in the cell's upper right corner, and the working weekend days in the weekday
colour with a 班 mark, where the festival flags alone would colour them otherwise.
Then, with a user holidays.txt in the run's own data location that adds days of 2027
and holds a bad line, those days are marked and the bad line is reported on standard
error with its line number."""

from pathlib import Path

from e2e import Run, Shot

run = Run(__doc__)
palette = run.palette
# A day's text and its mark are told apart by the colours the grid gives them.
text_inks = palette.pick("dayOffText", "saturdayText", "todayText", "weekdayText")
mark_inks = palette.pick("offMark", "workMark")


def show(day: str, title: str | None, year: int, month: int, log: str):
    """Starts the program on a day and returns it with the screen once its grid shows
    the month and has stopped changing."""
    app = run.start_shown(lang="C.UTF-8", clock=f"{day} 10:00:00", label=str(year),
                          log=log, errors=f"{log}-errors")
    if title:
        app.expect_title(title, "start-up", seconds=30)
    # Where the whole grid is on the screen, wherever the window manager put it first.
    run.check(app.move(0, 0), f"{year}: the main window moved to the screen's corner",
              f"{year}: the main window is at {app.main.frame()}, not moved to 0, 0")
    shown = app.month_shot(f"screenshot-{year}", year, month)
    if shown is None:
        run.abort(f"{year}: no complete grid of {year}-{month:02} on a settled screen: {app.grid(run.shot())}")
    return (app, *shown)


def expect_day(shot: Shot, grid, column: int, row: int, ink: str, mark: str | None, what: str) -> None:
    """The cell's text, left of its corner, is in one ink only; the right quarter of its
    upper half holds the mark (休 in the day-off mark's colour, 班 in the working day's)
    or nothing at all."""
    cell = grid.cell(column, row).inset(2)
    text = shot.ink(cell.part(0, 0.72, 0, 1), palette, text_inks)
    corner = shot.ink(cell.part(0.74, 1, 0, 0.5), palette, mark_inks)
    ok = text[ink] > 5 and not any(text[n] for n in text_inks if n != ink)
    drawn = sum(corner.values())
    if mark is None:
        ok = ok and drawn == 0
    else:
        own, other = ("offMark", "workMark") if mark == "休" else ("workMark", "offMark")
        ok = ok and drawn > 8 and corner[own] > 3 and corner[other] == 0
    seen = f"text {text}; corner {corner}"
    run.check(ok, f"{what}: {ink}, mark {mark or 'none'} ({seen})",
              f"{what} should be {ink} with mark {mark or 'none'}: {seen}")


# --- February 2024, the built-in schedule -----------------------------------------------
# February 2024 starts on a Thursday (column 4); today, the 14th, is drawn in its own ink.
app, shot, grid = show("2024-02-14", "2024年2月14日 星期三  甲辰(龙) 正月初五", 2024, 2, "program-2024")
for column, row, ink, mark, what in [
        (0, 1, "weekdayText", "班", "Sunday 4 February (a working day of 春节)"),
        (0, 3, "weekdayText", "班", "Sunday 18 February (a working day of 春节)"),
        (4, 2, "dayOffText", "休", "Thursday 15 February (初六, a day off of 春节)"),
        (6, 2, "dayOffText", "休", "Saturday 17 February (a day off of 春节)"),
        (6, 1, "dayOffText", "休", "Saturday 10 February (春节)"),
        (2, 3, "weekdayText", None, "Tuesday 20 February (an ordinary day)"),
        (5, 1, "weekdayText", None, "Friday 9 February (除夕, not a day off in 2024)")]:
    expect_day(shot, grid, column, row, ink, mark, what)
app.close()

# --- a user file adds 2027 ------------------------------------------------------------
# The data location: organization and application are both named Calendar.
data = run.program_env("C.UTF-8")["XDG_DATA_HOME"]
user_file = f"{data}/Calendar/Calendar/holidays.txt"
Path(user_file).parent.mkdir(parents=True, exist_ok=True)
Path(user_file).write_text("# 2027, a test file\n2027-02-10 休 春节\n2027-02-20 班 春节\n"
                           "2027-02-30 休 春节\n", encoding="utf-8")
# February 2027 starts on a Monday (column 1); today is the 1st.
app, shot, grid = show("2027-02-01", None, 2027, 2, "program-2027")
for column, row, ink, mark, what in [
        (3, 1, "dayOffText", "休", "Wednesday 10 February 2027 (a day off of the user's file)"),
        (6, 2, "weekdayText", "班", "Saturday 20 February 2027 (a working day of the user's file)"),
        (4, 1, "weekdayText", None, "Thursday 11 February 2027 (not in the file)")]:
    expect_day(shot, grid, column, row, ink, mark, what)
errors = app.errors.read_text(encoding="utf-8", errors="replace")
run.check(f"{user_file}:4: 日期无效" in errors,
          "the bad line of the user's file is reported on standard error with its number",
          f"no report of line 4 on standard error: {errors!r}")
app.close()
run.finish()
