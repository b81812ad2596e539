#!/usr/bin/env python3
"""The month grid as a user sees it, under zh_CN.UTF-8 (whose default face is a CJK one
with a taller line) and under C.UTF-8, today fixed at 14 February 2024. In February,
September and October 2024 and June 2023 no text lies on a grid line; on the 10th of
February (春节) three separate lines of text show: its day, 春节 and its Gregorian
festival. The same holds with the window enlarged by the window manager, where the text
is larger. The screenshots of these crowded months stay in the work directory for a
person to look at."""

import numpy as np

from e2e import Grid, Rect, Run, Shot, tool, wait_until

run = Run(__doc__)
palette = run.palette
line = np.array(palette["gridLine"])
# The 10th is a day off; its text is told from the others' by these inks.
tenth_inks = palette.pick("dayOffText", "saturdayText", "todayText", "weekdayText")


def month_shot(app, name: str, year: int, month: int) -> tuple[Shot, Grid]:
    shown = app.month_shot(name, year, month)
    if shown is None:
        run.abort(f"{name}: no complete grid of {year}-{month:02} on a settled screen: {app.grid(run.shot())}")
    return shown


def check_lines(shot: Shot, grid: Grid, what: str) -> None:
    """Every pixel of every grid line below the header is the line colour: no text
    crosses one. The vertical lines are read from the header's rule down."""
    g = grid.rect
    top = grid.hlines[0]
    lines = [Rect(g.x + x, g.y + top, 1, g.h - top) for x in grid.vlines]
    lines += [Rect(g.x, g.y + y, g.w, 1) for y in grid.hlines]
    bad = sum(int((shot.area(r).reshape(-1, 3) != line).any(axis=1).sum()) for r in lines)
    run.check(bad == 0, f"{what}: no text on the grid lines ({grid})",
              f"{what}: {bad} pixels of the grid lines are not the line colour ({grid})")


def check_tenth(shot: Shot, grid: Grid, what: str) -> None:
    """The 10th of February 2024 (column 6, row 1) shows its day, 春节 and its festival
    as separate bands of rows in the day-off colour, left of the mark in its corner."""
    area = grid.cell(6, 1).inset(2).part(0, 0.72, 0, 1)
    rows = shot.rows_with(area, "dayOffText", palette, tenth_inks)
    bands = sum(1 for i, y in enumerate(rows) if i == 0 or rows[i - 1] != y - 1)
    run.check(bands >= 3, f"{what}: the 10th shows {bands} lines of text (day, 春节, festival)",
              f"{what}: the 10th shows {bands} lines of text in the day-off colour, expected 3")


def run_locale(lang: str, short: str) -> None:
    app = run.start_shown(lang=lang, clock="2024-02-14 10:00:00", label=short, log=f"program-{short}")
    app.expect_title("2024年2月14日 星期三  甲辰(龙) 正月初五", "start-up", seconds=30)
    # Where the whole grid is on the screen, wherever the window manager put it first.
    run.check(app.move(0, 0), f"{short}: the main window moved to the screen's corner",
              f"{short}: the main window is at {app.main.frame()}, not moved to 0, 0")
    shot, grid = month_shot(app, f"grid-{short}-2024-02", 2024, 2)
    check_lines(shot, grid, f"{short}, February 2024")
    check_tenth(shot, grid, f"{short}, February 2024")
    band = grid.band

    app.activate()
    for keys, repeat, day, (year, month) in [
            ("Next", 7, "2024年9月1日 星期日  甲辰(龙) 七月廿九", (2024, 9)),
            ("Next", 1, "2024年10月1日 星期二  甲辰(龙) 八月廿九", (2024, 10)),
            ("Prior", 16, "2023年6月1日 星期四  癸卯(兔) 四月十四", (2023, 6))]:
        app.key(keys, repeat=repeat)
        app.expect_title(day, f"{keys} x{repeat}", seconds=30)
        shot, grid = month_shot(app, f"grid-{short}-{year}-{month:02}", year, month)
        check_lines(shot, grid, f"{short}, {month:02}/{year}")

    # Enlarged by the window manager: the text grows with the cells.
    tool("wmctrl", "-i", "-r", hex(app.main.id), "-e", "0,0,0,700,620")
    resized = wait_until(lambda: (c := app.main.client()) and (c.w, c.h) == (700, 620), 20)
    run.check(resized, f"{short}: the window manager enlarged the window to 700x620",
              f"{short}: the window is {app.main.client()} after the resize to 700x620")
    app.key("Next", repeat=8)
    app.expect_title("2024年2月1日 星期四  癸卯(兔) 腊月廿二", "Next x8 enlarged", seconds=30)
    shot, grid = month_shot(app, f"grid-{short}-2024-02-enlarged", 2024, 2)
    check_lines(shot, grid, f"{short}, February 2024 enlarged")
    check_tenth(shot, grid, f"{short}, February 2024 enlarged")
    run.check(grid.band > band, f"{short}: the text grows with the window (header band {band} -> {grid.band})",
              f"{short}: the text did not grow with the window (header band {band} -> {grid.band})")
    app.close()


run_locale("zh_CN.UTF-8", "zh")
run_locale("C.UTF-8", "c")
print(f"screenshots: {run.work}/grid-*.png")
run.finish()
