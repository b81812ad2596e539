#!/usr/bin/env python3
"""The program as a screen reader sees it, through the AT-SPI bus of a session bus of its
own (dbus-run-session), today fixed at 9 February 2024 (除夕), zh_CN.UTF-8: the grid is a
table of 6 x 7 cells whose names hold each day's date, lunar day and festivals, the 9th
selected, focused and said to be today; Right, Page Down and a click on a cell (aimed
from the cell's own extents) each move the selection and send a focus event for the new
day's cell, and so does the day the date dialog goes to; the five toolbar pictures and
the two window buttons have names and a press action that does what a click does; no menu
item's name holds a tab, and the month moves carry Page Up and Page Down as key bindings;
the day information is named and has a keyboard caret."""

import calendar
import os
import re
import sys
import time

# The script runs under a session bus of its own, which ends with it (and with it the
# accessibility bus it starts); the program is given the same bus.
from accessible_tree import descendants, program_node  # noqa: E402
from e2e import own_session_bus  # noqa: E402

own_session_bus()

try:
    import pyatspi
    from gi.repository import GLib
except ImportError as missing:  # the test command installs python3-pyatspi
    print(f"FAIL: a Python module the accessibility test needs is missing: {missing}")
    sys.exit(1)

from e2e import Run, tool, wait_until

TODAY = (2024, 2, 9)

run = Run(__doc__)
app = run.start_shown(lang="zh_CN.UTF-8", clock="2024-02-09 10:00:00", env={
    "DBUS_SESSION_BUS_ADDRESS": os.environ["DBUS_SESSION_BUS_ADDRESS"],
    "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
})
app.expect_title("2024年2月9日 星期五  癸卯(兔) 腊月三十", "start-up", seconds=30)


# --- the accessible tree ------------------------------------------------------------------


program = wait_until(lambda: program_node(app.pid), 30, 0.2)
if program is None:
    run.abort("the program does not appear on the accessibility bus")
run.pass_(f"the program is on the accessibility bus as '{program.name}'")




def states(node) -> set[str]:
    return {pyatspi.stateToString(s) for s in node.getState().getStates()}


tables = descendants(program, "table")
if len(tables) != 1:
    run.abort(f"{len(tables)} tables in the tree, expected the grid alone")
grid = tables[0]
table = grid.queryTable()
run.check((table.nRows, table.nColumns, grid.childCount) == (6, 7, 42),
          "the grid is a table of 6 rows, 7 columns, 42 cells",
          f"the grid has {table.nRows} rows, {table.nColumns} columns, {grid.childCount} cells")
run.check(grid.name == "2024年2月", f"the grid is named '{grid.name}'",
          f"the grid is named '{grid.name}', expected 2024年2月")


def first_column(year: int, month: int) -> int:
    return (calendar.weekday(year, month, 1) + 1) % 7  # Sunday first


def cell_of(year: int, month: int, day: int):
    return grid.getChildAtIndex(first_column(year, month) + day - 1)


def check_month_names(year: int, month: int) -> None:
    """Each day's cell, row by row, is named with its own date; the others with nothing."""
    days = calendar.monthrange(year, month)[1]
    start = first_column(year, month)
    wrong = []
    for i in range(42):
        cell = grid.getChildAtIndex(i)
        day = i - start + 1
        expected = f"{year}年{month}月{day}日 " if 1 <= day <= days else ""
        row, column = table.getRowAtIndex(i), table.getColumnAtIndex(i)
        if (not cell.name.startswith(expected) or bool(expected) != bool(cell.name)
                or cell.getRoleName() != "table cell" or (row, column) != (i // 7, i % 7)):
            wrong.append(f"{i}: {cell.getRoleName()} '{cell.name}' at {row},{column}")
    run.check(not wrong, f"{year}-{month:02}: the {days} day cells are named with their dates in order",
              f"{year}-{month:02}: cells named wrongly: {wrong[:5]}")


check_month_names(2024, 2)
eve, new_year = cell_of(2024, 2, 9), cell_of(2024, 2, 10)
run.check(all(w in eve.name for w in ("腊月三十", "除夕", "今天")),
          f"the 9th's cell: '{eve.name}'", f"the 9th's cell lacks 腊月三十, 除夕 or 今天: '{eve.name}'")
run.check(all(w in new_year.name for w in ("正月初一", "春节")) and "今天" not in new_year.name,
          f"the 10th's cell: '{new_year.name}'",
          f"the 10th's cell lacks 正月初一 or 春节, or says 今天: '{new_year.name}'")
run.check(table.getColumnDescription(0) == "星期日" and table.getColumnDescription(6) == "星期六",
          "the columns are described by their weekdays, Sunday first",
          f"column descriptions: {[table.getColumnDescription(c) for c in range(7)]}")


def selected_cells() -> list[str]:
    return [grid.getChildAtIndex(i).name for i in range(42)
            if "selected" in states(grid.getChildAtIndex(i))]


run.check(selected_cells() == [eve.name] and "focused" in states(eve),
          "at start the 9th alone is selected and has the focus",
          f"at start selected: {selected_cells()}, the 9th's states {sorted(states(eve))}")

# --- the selection moving, with its events -----------------------------------------------
events: list[tuple[str, str, int]] = []


def heard(event) -> None:
    try:
        events.append((event.type, event.source.name, event.detail1))
    except Exception as error:  # a source gone meanwhile
        events.append((event.type, f"? {error}", 0))


pyatspi.Registry.registerEventListener(heard, "focus:", "object:state-changed:focused",
                                       "object:state-changed:selected")


def pump() -> None:
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def settle(seconds: float = 0.5) -> None:
    """Takes in what the program still has to say."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        pump()
        time.sleep(0.02)


def focus_heard(prefix: str, seconds: float = 10):
    """The name of the cell a focus event (or a focused state) came for, once one came for
    a cell named with that date."""
    def found():
        pump()
        return next((name for kind, name, on in events
                     if name.startswith(prefix) and (kind.startswith("focus:") or on == 1)
                     and kind != "object:state-changed:selected"), None)
    return wait_until(found, seconds)


def check_move(what: str, act, year: int, month: int, day: int, title: str) -> None:
    events.clear()
    act()
    prefix = f"{year}年{month}月{day}日 "
    name = focus_heard(prefix)
    run.check(name, f"{what}: a focus event for '{name}'",
              f"{what}: no focus event for {prefix}; heard {events[:8]}")
    settle()
    # The dialog's controls had the focus before; the day's cell ends with it, told once.
    focused = [name for kind, name, _ in events if kind.startswith("focus:")]
    days = [name for name in focused if re.match(r"\d+年\d+月\d+日", name)]
    run.check(days == [name] and focused[-1] == name,
              f"{what}: one focus event for a day, the last one",
              f"{what}: focus events for {focused}")
    app.expect_title(title, what)
    cell = cell_of(year, month, day)
    run.check(selected_cells() == [cell.name] and "focused" in states(cell),
              f"{what}: day {day} alone is selected and focused",
              f"{what}: selected {selected_cells()}, day {day}'s states {sorted(states(cell))}")


app.activate()
check_move("Right", lambda: app.key("Right"), 2024, 2, 10, "2024年2月10日 星期六  甲辰(龙) 正月初一")
check_move("Page Down", lambda: app.key("Next"), 2024, 3, 1, "2024年3月1日 星期五  甲辰(龙) 正月廿一")
check_month_names(2024, 3)


def click_cell(year: int, month: int, day: int) -> None:
    box = cell_of(year, month, day).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    app.click(box.x + box.width // 2, box.y + box.height // 2)


check_move("a click on the 15th's extents", lambda: click_cell(2024, 3, 15), 2024, 3, 15,
           "2024年3月15日 星期五  甲辰(龙) 二月初六")

# A redraw that moves nothing (a new size) tells nothing.
events.clear()
size = app.main.client()
tool("xdotool", "windowsize", str(app.main.id), str(size.w + 60), str(size.h + 40))
wait_until(lambda: (c := app.main.client()) and c.w != size.w, 5)
settle()
run.check(not events, "a new size of the window sends no focus or selection event",
          f"after a new size: {events[:6]}")

# --- the toolbar pictures and the window buttons -------------------------------------------
buttons = descendants(program, "push button")
# picToolbar holds the pictures and nothing else; the window buttons lie beside the grid.
pictures = [b for b in buttons if b.parent.getRoleName() == "filler" and b.parent.childCount == 5]
run.check(len(pictures) == 5 and all(p.name for p in pictures) and len({p.name for p in pictures}) == 5,
          f"the five toolbar pictures are buttons named {[p.name for p in pictures]}",
          f"toolbar buttons: {[p.name for p in pictures]}")


def press(node) -> bool:
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if "Press" not in names:
        run.fail(f"'{node.name}' has no press action: {names}")
        return False
    return action.doAction(names.index("Press"))


def year_month() -> tuple[int, int]:
    day = app.day_text()
    year, rest = day.split("年", 1)
    return int(year), int(rest.split("月", 1)[0])


# From 15 March 2024, each picture by its place: previous year, previous month, next
# month, next year, today.
if len(pictures) == 5:
    for picture, step in zip(pictures[:4], (-12, -1, 1, 12)):
        year, month = year_month()
        target = year * 12 + month - 1 + step
        want = (target // 12, target % 12 + 1)
        press(picture)
        run.check(wait_until(lambda: year_month() == want, 5),
                  f"pressing '{picture.name}' shows {want[0]}-{want[1]:02}",
                  f"pressing '{picture.name}' shows {app.day_text()}, expected {want[0]}-{want[1]:02}")
    press(pictures[4])
    app.expect_title("2024年2月9日 星期五  癸卯(兔) 腊月三十", f"pressing '{pictures[4].name}'")


def named(name: str):
    return next((b for b in descendants(program, "push button") if b.name == name), None)


enlarge = named("放大窗口")
hide = named("隐藏日程信息")
run.check(enlarge and hide, "the window buttons are named 放大窗口 and 隐藏日程信息",
          f"push buttons: {[b.name for b in descendants(program, 'push button')]}")
if enlarge:
    before = app.main.frame()
    press(enlarge)
    run.check(wait_until(lambda: (f := app.main.frame()) and f.w > before.w and named("恢复窗口大小"), 5),
              "pressing 放大窗口 enlarges the window and the button is then 恢复窗口大小",
              f"after pressing 放大窗口: frame {app.main.frame()} (was {before}), "
              f"buttons {[b.name for b in descendants(program, 'push button')]}")
    if named("恢复窗口大小"):
        press(named("恢复窗口大小"))
        run.check(wait_until(lambda: (f := app.main.frame()) and (f.w, f.h) == (before.w, before.h)
                             and named("放大窗口"), 5),
                  "pressing 恢复窗口大小 gives the size back",
                  f"after pressing 恢复窗口大小: frame {app.main.frame()}, was {before}")
if hide:
    press(hide)
    run.check(wait_until(lambda: not app.info.mapped() and named("显示日程信息"), 5),
              "pressing 隐藏日程信息 hides the information window; the button is then 显示日程信息",
              f"after pressing 隐藏日程信息: info mapped {app.info.mapped()}")
    if named("显示日程信息"):
        press(named("显示日程信息"))
        run.check(wait_until(lambda: app.info.mapped() and named("隐藏日程信息"), 5),
                  "pressing 显示日程信息 shows it again", "pressing 显示日程信息 did not show it again")



def go_to_lunar_2033() -> None:
    """Ctrl+G, the lunar way in, 2033 闰冬月初一 (the month list's End and Up), Enter."""
    app.key("ctrl+g")
    if not app.wait_active("转到日期"):
        run.fail("no date dialog after Ctrl+G")
        return
    app.key("alt+l")
    app.key("Tab")
    app.type("2033")
    for key in ("Tab", "End", "Up", "Tab", "Home", "Return"):
        app.key(key)


app.activate()
check_move("the date dialog", go_to_lunar_2033, 2033, 12, 22, "2033年12月22日 星期四  癸丑(牛) 闰冬月初一")

# --- the menus -----------------------------------------------------------------------------
items = descendants(program, "menu item") + descendants(program, "menu")
tabbed = [i.name for i in items if "\t" in i.name]
run.check(items and not tabbed, f"none of the {len(items)} menu items' names holds a tab",
          f"menu items with a tab: {tabbed}")


def binding(name: str) -> str:
    item = next((i for i in items if i.name == name), None)
    return item.queryAction().getKeyBinding(0) if item else "(no such item)"


run.check(binding("上个月(A)") == "PgUp" and binding("下个月(E)") == "PgDown",
          "上个月 and 下个月 are bound to Page Up and Page Down",
          f"bindings: 上个月 '{binding('上个月(A)')}', 下个月 '{binding('下个月(E)')}'")

# --- the day information, read with the keyboard ---------------------------------------------
texts = [t for t in descendants(program, "text") if "闰冬月初一" in t.queryText().getText(0, -1)]
if len(texts) != 1:
    run.fail(f"{len(texts)} text boxes hold the day information of 2033 闰冬月初一")
else:
    text = texts[0].queryText()
    frame = app.info.client()
    app.click(frame.x + frame.w // 2, frame.y + frame.h // 2)
    app.key("ctrl+Home")
    at_start = wait_until(lambda: text.caretOffset == 0, 5)
    app.key("Down", repeat=3)
    moved = wait_until(lambda: text.caretOffset > 0, 5)
    run.check(texts[0].name == "日程信息", "the day information is named 日程信息",
              f"the day information is named '{texts[0].name}'")
    run.check(at_start and moved,
              f"the day information has a caret: Ctrl+Home puts it at 0, Down moves it to {text.caretOffset}",
              f"the day information's caret: at {text.caretOffset} (Ctrl+Home reached 0: {bool(at_start)})")

run.finish()
