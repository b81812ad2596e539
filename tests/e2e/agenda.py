#!/usr/bin/env python3
"""An event typed in with the keyboard alone and seen again after a restart, zh_CN.UTF-8,
each run with a session bus of its own for the accessibility tree: on 10 September 2024
(八月初八) Ctrl+N opens the editor on that day; a title, 重复 农历每年 (which turns the date
to the lunar calendar) and the day 十五 are chosen with keys, and Return saves it. The
store holds it as a lunar rule. Started again on 17 September 2024 (八月十五) and on 6
October 2025 (next year's 八月十五), the day's cell has the events' mark in its lower
right corner (and the day before has none), its accessible name and the tooltip shown
over it list the event, and the day information begins with its "日程：" line."""

import calendar
import os
import sys
from pathlib import Path

from accessible_tree import program_node, table_of, tooltip_text  # noqa: E402
from e2e import own_session_bus  # noqa: E402

own_session_bus()

try:
    import pyatspi
except ImportError as missing:  # the test command installs python3-pyatspi
    print(f"FAIL: a Python module the agenda test needs is missing: {missing}")
    sys.exit(1)

from e2e import Run, tool, wait_until

TITLE = "Mid-Autumn"
run = Run(__doc__)
palette = run.palette
bus = {"DBUS_SESSION_BUS_ADDRESS": os.environ["DBUS_SESSION_BUS_ADDRESS"],
       "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}


def start(day: str, title: str, log: str):
    app = run.start_shown(lang="zh_CN.UTF-8", clock=f"{day} 10:00:00", env=bus, label=day, log=log)
    app.expect_title(title, "start-up", seconds=30)
    return app


# --- typing the event in ----------------------------------------------------------------
app = start("2024-09-10", "2024年9月10日 星期二  甲辰(龙) 八月初八", "program-typing")
app.activate()
app.key("ctrl+n")
editor = app.wait_active("新建日程")
if editor is None:
    run.abort("Ctrl+N opened no editor")
run.pass_("Ctrl+N opened the editor")
app.key("alt+t")
app.type(TITLE)
# 重复: 不重复, 每天, 每周, 每月, 每年, 农历每年
app.key("alt+r")
app.key("Down", repeat=5)
# The date, now lunar (year, month, day): from 八月初八 seven days on to 十五.
app.key("alt+d")
app.key("Tab", repeat=3)
app.key("Down", repeat=7)
run.settled_shot("editor")
app.key("Return")
run.check(wait_until(lambda: app.wait_active("新建日程", 0.2) is None, 10), "Return saved and closed the editor",
          "the editor is still open after Return")
store = Path(run.program_env("zh_CN.UTF-8")["XDG_DATA_HOME"]) / "Calendar/Calendar/agenda"
files = wait_until(lambda: list(store.glob("*.ics")), 10) or []
text = files[0].read_text(encoding="utf-8") if len(files) == 1 else ""
run.check(f"SUMMARY:{TITLE}" in text and "RSCALE=CHINESE" in text and "BYMONTH=8;" in text
          and "BYMONTHDAY=15" in text and "DTSTART;VALUE=DATE:20240917" in text,
          "the store holds the event as a lunar yearly rule from 2024-09-17",
          f"the store holds {len(files)} file(s): {text!r}")
app.close()


# --- seen again ---------------------------------------------------------------------------


def mark_ink(shot, grid, column: int, row: int) -> int:
    """Pixels of the events' mark colour in the lower right eighth of a cell."""
    cell = grid.cell(column, row)
    return shot.ink(cell.part(0.75, 1, 0.75, 1), palette, palette.pick("agendaMark"))["agendaMark"]


# A year on, the line says which 八月十五 of the event it is.
for day, title, (year, month, number), which in [
        ("2024-09-17", "2024年9月17日 星期二  甲辰(龙) 八月十五", (2024, 9, 17), ""),
        ("2025-10-06", "2025年10月6日 星期一  乙巳(蛇) 八月十五", (2025, 10, 6), "（农历，第 1 个）")]:
    app = start(day, title, f"program-{day}")
    run.check(app.move(0, 0), f"{day}: the main window moved to the screen's corner")
    first = (calendar.weekday(year, month, 1) + 1) % 7  # Sunday first
    index = first + number - 1
    ready = lambda shot: (g := app.grid(shot)) is not None and g.complete() and mark_ink(shot, g, index % 7, index // 7) > 3
    shot = run.settled_shot(f"screenshot-{day}", within=app.main.client(), ready=ready)
    if shot is None:
        run.fail(f"{day}: no mark in the day's cell on a settled screen")
    else:
        grid = app.grid(shot)
        before = index - 1
        run.check(mark_ink(shot, grid, before % 7, before // 7) == 0, f"{day}: the day before has no mark",
                  f"{day}: the day before has the mark")
        run.pass_(f"{day}: the day's cell has the events' mark in its corner")
    program = wait_until(lambda: program_node(app.pid), 30, 0.2)
    table = table_of(program) if program is not None else None
    name = table.getChildAtIndex(index).name if table is not None else ""
    run.check(name.startswith(f"{year}年{month}月{number}日 ") and f"日程：全天 {TITLE}" in name,
              f"{day}: the cell's accessible name lists the event: '{name}'",
              f"{day}: the cell's accessible name: '{name}'")
    if shot is not None and program is not None:
        x, y = grid.cell(index % 7, index // 7).centre()
        tool("xdotool", "mousemove", str(x), str(y))
        tip = wait_until(lambda: tooltip_text(program), 10, 0.2) or ""
        run.check(f"日程：全天 {TITLE}" in tip and tip.startswith(f"{number} "),
                  f"{day}: the tooltip over the cell lists the event: {tip!r}",
                  f"{day}: the tooltip over the cell: {tip!r}")
    info = app.info_text()
    lines = info.split("\n")
    run.check(len(lines) > 3 and lines[3] == f"日程：全天 {TITLE}{which}",
              f"{day}: the day information begins with the event's line",
              f"{day}: the day information begins: {lines[:6]}")
    app.close()

run.finish()
