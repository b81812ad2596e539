#!/usr/bin/env python3
"""The program as a screen reader sees it, through the AT-SPI bus of a session bus of its
own (dbus-run-session), today fixed at 9 February 2024 (除夕), zh_CN.UTF-8: the grid is a
table of 6 x 7 cells whose names hold each day's date, lunar day and festivals, the 9th
selected, focused and said to be today; Right, Page Down and a click on a cell (aimed
from the cell's own extents) each move the selection and send a focus event for the new
day's cell, and so does the day the date dialog goes to; the five toolbar pictures and
the two window buttons have names and a press action that does what a click does; no menu
item's name holds a tab, and the month moves carry Page Up and Page Down as key bindings;
the day information is named and has a keyboard caret, is read by whole lines, its "=" rules
as 分隔线, and its window is a frame; the program is named 澄星万年历, the title is one
label, the logo is named, the weekdays are the table's column headers and the cells around
the month are named as the neighbouring months' days; F11 says the window's new size; the
Menu key opens the day's menu on the grid and on the day text, 日程 → 编辑日程/删除日程 hold
the day's two events, and a deletion from the day text leaves the keys there."""

import calendar
import datetime
import os
from pathlib import Path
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
# Two all-day events on today, in the store the program reads.
store = Path(run.program_env("zh_CN.UTF-8")["XDG_DATA_HOME"]) / "Calendar/Calendar/agenda"
store.mkdir(parents=True, exist_ok=True)
for uid, title in (("morning", "晨会"), ("noon", "午会")):
    (store / f"{uid}.ics").write_text(
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//e2e//EN\r\nBEGIN:VEVENT\r\n"
        f"UID:{uid}\r\nDTSTAMP:20240101T000000Z\r\nDTSTART;VALUE=DATE:20240209\r\n"
        f"DTEND;VALUE=DATE:20240210\r\nSUMMARY:{title}\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
        encoding="utf-8")
app = run.start_shown(lang="zh_CN.UTF-8", clock="2024-02-09 10:00:00", env={
    "DBUS_SESSION_BUS_ADDRESS": os.environ["DBUS_SESSION_BUS_ADDRESS"],
    "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
})
app.expect_title("2024年2月9日 星期五  癸卯(兔) 腊月三十", "start-up", seconds=30)


# --- the accessible tree ------------------------------------------------------------------


program = wait_until(lambda: program_node(app.pid), 30, 0.2)
if program is None:
    run.abort("the program does not appear on the accessibility bus")
run.check(program.name == "澄星万年历", f"the program is on the accessibility bus as '{program.name}'",
          f"the program is named '{program.name}' on the accessibility bus, expected 澄星万年历")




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
    """Each cell, row by row, is named with its own date: the month's days, and before and
    after them the neighbouring months' days, said to be of the month before or after."""
    start = first_column(year, month)
    first = datetime.date(year, month, 1)
    wrong = []
    for i in range(42):
        cell = grid.getChildAtIndex(i)
        day = first + datetime.timedelta(days=i - start)
        expected = f"{day.year}年{day.month}月{day.day}日 "
        ending = "" if day.month == month else ("，上个月" if day < first else "，下个月")
        row, column = table.getRowAtIndex(i), table.getColumnAtIndex(i)
        if (not cell.name.startswith(expected) or not cell.name.endswith(ending)
                or ("个月" in cell.name) != bool(ending)
                or cell.getRoleName() != "table cell" or (row, column) != (i // 7, i % 7)):
            wrong.append(f"{i}: {cell.getRoleName()} '{cell.name}' at {row},{column}")
    run.check(not wrong, f"{year}-{month:02}: the 42 cells are named with their dates in order",
              f"{year}-{month:02}: cells named wrongly: {wrong[:5]}")


check_month_names(2024, 2)
eve, new_year = cell_of(2024, 2, 9), cell_of(2024, 2, 10)
run.check(all(w in eve.name for w in ("腊月三十", "除夕", "今天", "晨会", "午会")),
          f"the 9th's cell: '{eve.name}'", f"the 9th's cell lacks 腊月三十, 除夕, 今天 or its events: '{eve.name}'")
run.check(all(w in new_year.name for w in ("正月初一", "春节")) and "今天" not in new_year.name,
          f"the 10th's cell: '{new_year.name}'",
          f"the 10th's cell lacks 正月初一 or 春节, or says 今天: '{new_year.name}'")
run.check(table.getColumnDescription(0) == "星期日" and table.getColumnDescription(6) == "星期六",
          "the columns are described by their weekdays, Sunday first",
          f"column descriptions: {[table.getColumnDescription(c) for c in range(7)]}")
headers = [table.getColumnHeader(c) for c in range(7)]
weekdays = ["星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"]
run.check([(h.name, h.getRoleName()) if h else None for h in headers]
          == [(w, "table column header") for w in weekdays],
          "the columns' headers are the weekday names, Sunday first",
          f"column headers: {[(h.name, h.getRoleName()) if h else None for h in headers]}")

# --- the other objects of the windows ------------------------------------------------------
title = "2024年2月9日 星期五  癸卯(兔) 腊月三十"
title_labels = [n for n in descendants(program, "label") if n.name == title]
run.check(len(title_labels) == 1, "the title is one label", f"{len(title_labels)} labels read the title")
logos = [n for n in descendants(program, "image") if n.name.startswith("澄星万年历")]
run.check(len(logos) == 1, f"the logo is an image named '{logos[0].name if logos else ''}'",
          f"images: {[n.name for n in descendants(program, 'image')]}")
frames = [program.getChildAtIndex(i) for i in range(program.childCount)]
info_frames = [f for f in frames if f.getRoleName() == "frame" and f.name.endswith("日程信息")]
run.check(len(info_frames) == 1, f"the information window is a frame named '{info_frames[0].name if info_frames else ''}'",
          f"the program's windows: {[(f.getRoleName(), f.name) for f in frames]}")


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

    # Read as logical lines, without the rules: each line of the text the user copies is
    # one line for the reader, from its start to its line break, whatever its wrapping.
    spoken = text.getText(0, -1)
    shown = app.info_text()
    lines = shown.split("\n")
    cut, offset = [], 0
    for line in lines[:-1]:
        at, start, end = text.getTextAtOffset(offset + len(line) // 2, pyatspi.TEXT_BOUNDARY_LINE_START)
        want = "分隔线" + " " * (len(line) - 3) if line and set(line) == {"="} else line
        if (at, start, end) != (want + "\n", offset, offset + len(line) + 1):
            cut.append((line[:20], at[:20], start, end))
        offset += len(line) + 1
    rules = sum(1 for line in lines if line and set(line) == {"="})
    run.check(len(spoken) == len(shown) and "=" not in spoken and rules >= 5 and not cut,
              f"the day information reads as its {len(lines)} lines, its {rules} rules as 分隔线",
              f"the day information as read: {len(spoken)} characters for {len(shown)}, "
              f"'=' in it: {'=' in spoken}, lines read otherwise: {cut[:4]}")

# --- F11 said ----------------------------------------------------------------------------------
shown_events: list[tuple[str, str]] = []


def showing(event) -> None:
    try:
        if event.detail1 == 1:
            shown_events.append((event.source.getRoleName(), event.source.name))
    except Exception:
        pass


pyatspi.Registry.registerEventListener(showing, "object:state-changed:showing")
app.key("Escape")  # the keys back to the grid
app.activate()
for state in ("放大窗口", "恢复窗口"):
    shown_events.clear()
    app.key("F11")
    said = wait_until(lambda: (pump(), ("notification", state) in shown_events)[1], 5)
    run.check(said, f"F11 shows the notification '{state}'",
              f"after F11 no notification '{state}': {shown_events[:6]}")

# --- the day's menus ---------------------------------------------------------------------------
# A popup menu is no child of the program's node: it is found from the item that takes the
# focus, as a screen reader finds it.
focused_items: list = []


def item_focused(event) -> None:
    try:
        if event.source.getRoleName() == "menu item" and (event.type.startswith("focus:") or event.detail1 == 1):
            focused_items.append(event.source)
    except Exception:
        pass


pyatspi.Registry.registerEventListener(item_focused, "focus:", "object:state-changed:focused")


def menu_after(*keys: str) -> list[str]:
    """The names of the items of the menu whose item has the focus after the keys."""
    focused_items.clear()
    app.key(*keys)
    item = wait_until(lambda: (pump(), focused_items[-1] if focused_items else None)[1], 5)
    if item is None:
        return []
    time.sleep(0.3)
    pump()
    item = focused_items[-1]
    menu = item.parent
    return [menu.getChildAtIndex(i).name for i in range(menu.childCount)
            if menu.getChildAtIndex(i).getRoleName() in ("menu item", "menu")]


app.key("Home")
app.expect_title(title, "Home")
grid_menu = menu_after("Menu", "Down")
run.settled_shot("grid-menu")
run.check(grid_menu == ["新建日程(N)…", "编辑日程(E)", "删除日程(D)"],
          f"the Menu key on the grid opens the day's menu: {grid_menu}",
          f"the Menu key on the grid: menu items {grid_menu}")
app.key("Escape")

agenda_items = menu_after("alt+e")
run.settled_shot("agenda-menu")
run.check(agenda_items[:3] == ["新建(N)…", "编辑日程(E)", "删除日程(D)"],
          f"日程 holds the day's events: {agenda_items}", f"日程's items: {agenda_items}")
events_items = menu_after("Down", "Right")
run.check(events_items == ["1 全天 午会…", "2 全天 晨会…"],
          f"日程 → 编辑日程 lists the day's events: {events_items}",
          f"日程 → 编辑日程: {events_items}")
app.key("Escape", "Escape", "Escape")
time.sleep(0.3)

# From the day text: the menu's 删除日程, its second event, Yes; the keys stay in the text.
app.key("F6")
day_text = next((t for t in descendants(program, "text") if "日程：" in t.queryText().getText(0, -1)), None)
if day_text is None or not wait_until(lambda: "focused" in states(day_text), 5):
    run.fail("F6 did not give the day information the keys")
else:
    text_menu = menu_after("Menu", "Down")
    run.settled_shot("text-menu")
    run.check(text_menu[:2] == ["编辑日程(E)", "删除日程(D)"],
              f"the Menu key on the day text offers the day's events: {text_menu}",
              f"the Menu key on the day text: {text_menu}")
    victims = menu_after("Down", "Right")
    app.key("Down", "Return")
    if not app.wait_active("删除日程"):
        run.fail(f"no question before the deletion (events offered: {victims})")
    else:
        run.settled_shot("delete-question")
        app.key("alt+y")
        run.check(wait_until(lambda: len(list(store.glob("*.ics"))) == 1, 10),
                  f"Yes deleted the second of {victims}", f"the store holds {list(store.glob('*.ics'))}")
        run.check(wait_until(lambda: "focused" in states(day_text), 5),
                  "after the deletion the day information still has the keys",
                  f"after the deletion the day text's states: {sorted(states(day_text))}")

run.finish()
