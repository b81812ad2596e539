#!/usr/bin/env python3
"""The running window follows its agenda folder, zh_CN.UTF-8, with a session bus of its own
for the accessibility tree. Started on 17 September 2024 (八月十五) with no agenda folder at
all, the test then changes the folder as other programs do: it writes a yearly birthday on
the 20th from 1964 (the folder made for it), then a lunar yearly one on 八月十五 from 1950; a
second run of the program imports a calendar file from a terminal (--import); khal adds an
event with the folder as its calendar. Each shows within a second in the day's accessible
name, the birthdays with which one they are ("（第 60 个）", "（农历，第 74 个）"); the 20th
gets the events' mark, the tooltip over it and the day information of the 17th list them.
The first file removed, the 20th's name loses its line within a second too."""

import calendar
import os
import subprocess
import sys
import time
from pathlib import Path

from accessible_tree import program_node, table_of, tooltip_text  # noqa: E402
from e2e import own_session_bus  # noqa: E402

own_session_bus()

try:
    import pyatspi  # noqa: F401  (the tree's nodes come through it)
except ImportError as missing:  # the test command installs python3-pyatspi
    print(f"FAIL: a Python module the folder test needs is missing: {missing}")
    sys.exit(1)

from e2e import Run, tool, wait_until  # noqa: E402

run = Run(__doc__)
palette = run.palette
bus = {"DBUS_SESSION_BUS_ADDRESS": os.environ["DBUS_SESSION_BUS_ADDRESS"],
       "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}
YEAR, MONTH = 2024, 9
FIRST = (calendar.weekday(YEAR, MONTH, 1) + 1) % 7  # Sunday first

BIRTHDAY = "妈妈生日"
LUNAR_BIRTHDAY = "奶奶生日"


def event_file(uid: str, title: str, start: str, rule: str) -> bytes:
    lines = ["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//another program//EN", "BEGIN:VEVENT",
             f"UID:{uid}", "DTSTAMP:20240101T000000Z", f"DTSTART;VALUE=DATE:{start}",
             f"RRULE:{rule}", f"SUMMARY:{title}", "END:VEVENT", "END:VCALENDAR", ""]
    return "\r\n".join(lines).encode("utf-8")


def write_as_another_program(path: Path, data: bytes) -> None:
    """A temporary name, then renamed into place, as khal and vdirsyncer write."""
    temporary = path.with_name(f".{path.name}.tmp")
    temporary.write_bytes(data)
    os.replace(temporary, path)


def mark_ink(shot, grid, index: int) -> int:
    cell = grid.cell(index % 7, index // 7)
    return shot.ink(cell.part(0.75, 1, 0.75, 1), palette, palette.pick("agendaMark"))["agendaMark"]


app = run.start_shown(lang="zh_CN.UTF-8", clock="2024-09-17 10:00:00", env=bus, log="program")
app.expect_title("2024年9月17日 星期二  甲辰(龙) 八月十五", "start-up", seconds=30)
run.check(app.move(0, 0), "the main window moved to the screen's corner")
store = Path(run.program_env("zh_CN.UTF-8")["XDG_DATA_HOME"]) / "Calendar/Calendar/agenda"
run.check(not store.exists(), "the program started with no agenda folder", f"{store} exists already")

program = wait_until(lambda: program_node(app.pid), 30, 0.2)
table = table_of(program) if program is not None else None
if table is None:
    run.abort("the grid's table is not in the accessibility tree")


def name_of(day: int) -> str:
    cell = table.getChildAtIndex(FIRST + day - 1)
    return cell.name if cell is not None else ""


def seen_within(what, seconds: float):
    """How long after now `what` held, polled; None when it did not within the time."""
    start = time.monotonic()
    if wait_until(what, seconds, 0.02):
        return time.monotonic() - start
    return None


run.check(f"{YEAR}年{MONTH}月20日 " in name_of(20) and "日程" not in name_of(20),
          f"the 20th has no events before: '{name_of(20)}'", f"the 20th before: '{name_of(20)}'")

# --- another program makes the folder and writes a birthday --------------------------------
birthday_line = f"日程：全天 {BIRTHDAY}（第 60 个）"
start = time.monotonic()
store.mkdir(parents=True)
write_as_another_program(store / "mum.ics", event_file("mum", BIRTHDAY, "19640920", "FREQ=YEARLY"))
wait_until(lambda: birthday_line in name_of(20), 5, 0.02)
took = time.monotonic() - start
run.check(birthday_line in name_of(20) and took <= 1.0,
          f"the file written into a folder made after the start showed in {took:.2f} s: '{name_of(20)}'",
          f"after {took:.2f} s the 20th is named '{name_of(20)}'")

# --- and a lunar one, on today ---------------------------------------------------------------
lunar_line = f"日程：全天 {LUNAR_BIRTHDAY}（农历，第 74 个）"
start = time.monotonic()
write_as_another_program(store / "grandma.ics", event_file(
    "grandma", LUNAR_BIRTHDAY, "19500926", "RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=8;BYMONTHDAY=15"))
wait_until(lambda: lunar_line in name_of(17), 5, 0.02)
took = time.monotonic() - start
run.check(lunar_line in name_of(17) and took <= 1.0,
          f"a second file showed in {took:.2f} s: '{name_of(17)}'",
          f"after {took:.2f} s the 17th is named '{name_of(17)}'")
info = app.info_text()
run.check(lunar_line in info.split("\n"), "the day information of the 17th lists the lunar birthday",
          f"the day information: {info.splitlines()[:6]}")

index = FIRST + 20 - 1
ready = lambda shot: (g := app.grid(shot)) is not None and g.complete() and mark_ink(shot, g, index) > 3
shot = run.settled_shot("marked", within=app.main.client(), ready=ready)
run.check(shot is not None, "the 20th has the events' mark", "no mark on the 20th on a settled screen")
if shot is not None:
    grid = app.grid(shot)
    x, y = grid.cell(index % 7, index // 7).centre()
    # Qt shows tooltips in the active window, after the pointer moved there.
    app.activate()
    tool("xdotool", "mousemove", str(x - 8), str(y))
    tool("xdotool", "mousemove", str(x), str(y))
    tip = wait_until(lambda: tooltip_text(program), 10, 0.2) or ""
    run.check(birthday_line in tip, f"the tooltip over the 20th lists the birthday: {tip!r}",
              f"the tooltip over the 20th: {tip!r}")
    run.settled_shot("tooltip")

# --- an import from a terminal, by a second run of the program --------------------------------
reunion = "同学聚会"
calendar_file = run.work / "reunion.ics"
calendar_file.write_bytes(event_file("reunion", reunion, "20240925", "COUNT=1;FREQ=DAILY"))
imported = subprocess.run([run.program, "--import", str(calendar_file)], env=run.program_env("zh_CN.UTF-8"),
                          capture_output=True, text=True, timeout=60)
start = time.monotonic()
run.check(imported.returncode == 0, "--import from a terminal ended with status 0",
          f"--import ended with {imported.returncode}: {imported.stderr.strip()}")
wait_until(lambda: f"日程：全天 {reunion}" in name_of(25), 5, 0.02)
took = time.monotonic() - start
run.check(f"日程：全天 {reunion}" in name_of(25) and took <= 1.0,
          f"the event imported from a terminal showed {took:.2f} s after the import ended: '{name_of(25)}'",
          f"{took:.2f} s after the import the 25th is named '{name_of(25)}'")

# --- khal, with the folder as its calendar ------------------------------------------------------
khal_config = run.work / "khal.conf"
khal_config.write_text(f"""[calendars]
[[agenda]]
path = {store}
type = calendar
[locale]
timeformat = %H:%M
dateformat = %Y-%m-%d
longdateformat = %Y-%m-%d
datetimeformat = %Y-%m-%d %H:%M
longdatetimeformat = %Y-%m-%d %H:%M
[sqlite]
path = {run.work / "khal.db"}
""", encoding="utf-8")
dinner = "聚餐"
written = subprocess.run(["khal", "-c", str(khal_config), "new", "-a", "agenda", "2024-09-26", dinner],
                         capture_output=True, text=True, timeout=60, env={**os.environ, "LC_ALL": "C.UTF-8"})
start = time.monotonic()
run.check(written.returncode == 0, "khal wrote an event into the folder",
          f"khal new ended with {written.returncode}: {written.stderr.strip()}")
wait_until(lambda: f"日程：全天 {dinner}" in name_of(26), 5, 0.02)
took = time.monotonic() - start
run.check(f"日程：全天 {dinner}" in name_of(26) and took <= 1.0,
          f"khal's event showed {took:.2f} s after khal ended: '{name_of(26)}'",
          f"{took:.2f} s after khal the 26th is named '{name_of(26)}'")

# --- the first file removed ------------------------------------------------------------------
start = time.monotonic()
(store / "mum.ics").unlink()
wait_until(lambda: "日程" not in name_of(20), 5, 0.02)
took = time.monotonic() - start
run.check("日程" not in name_of(20) and took <= 1.0, f"the removed file's event went in {took:.2f} s",
          f"after {took:.2f} s the 20th is named '{name_of(20)}'")
run.check(lunar_line in name_of(17), "the other file's event stays", f"the 17th: '{name_of(17)}'")

app.close()
run.finish()
