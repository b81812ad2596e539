#!/usr/bin/env python3
"""What a screen reader hears from the date dialog, through the AT-SPI bus of a session bus
of its own, zh_CN.UTF-8, today fixed at 9 February 2024: Ctrl+G gives the keys to the date;
Alt+Down opens a month to pick from and Escape gives the keys back to the date; then Up,
and a year typed, each show one notification of the new day in both calendars once the
entry rests, and nothing from a calendar table takes the focus meanwhile."""

import os
import sys
import time

from accessible_tree import program_node  # noqa: E402
from e2e import own_session_bus  # noqa: E402

own_session_bus()

try:
    import pyatspi
    from gi.repository import GLib
except ImportError as missing:  # the test command installs python3-pyatspi
    print(f"FAIL: a Python module the accessibility test needs is missing: {missing}")
    sys.exit(1)

from e2e import Run, wait_until

run = Run(__doc__)
app = run.start_shown(lang="zh_CN.UTF-8", clock="2024-02-09 10:00:00", env={
    "DBUS_SESSION_BUS_ADDRESS": os.environ["DBUS_SESSION_BUS_ADDRESS"],
    "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
})
if wait_until(lambda: program_node(app.pid), 30, 0.2) is None:
    run.abort("the program does not appear on the accessibility bus")

events: list[tuple[str, str, str, int]] = []


def heard(event) -> None:
    try:
        events.append((event.type, event.source.getRoleName(), event.source.name, event.detail1))
    except Exception as error:  # a source gone meanwhile
        events.append((event.type, "?", str(error), 0))


pyatspi.Registry.registerEventListener(heard, "focus:", "object:state-changed:showing",
                                       "object:state-changed:focused")


def settle(seconds: float) -> None:
    end = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        time.sleep(0.02)


def notifications() -> list[str]:
    return [name for kind, role, name, on in events
            if kind == "object:state-changed:showing" and role == "notification" and on == 1]


def table_focus() -> list[tuple]:
    return [e for e in events if "focus" in e[0] and e[1] in ("table", "table cell")]


def told_after(keys, said: str, what: str) -> None:
    """Sends the keys; then exactly one notification, `said`, and no table focused."""
    events.clear()
    for key in keys:
        key()
    settle(2.0)
    heard_now = notifications()
    run.check(heard_now == [said], f"{what}: one notification '{said}'",
              f"{what}: notifications {heard_now}, expected ['{said}']")
    run.check(not table_focus(), f"{what}: no calendar table took the focus",
              f"{what}: focus events from a table: {table_focus()}")


app.activate()
settle(0.5)
events.clear()
app.key("ctrl+g")
if not app.wait_active("转到日期"):
    run.abort("Ctrl+G opened no date dialog")
settle(1.0)
run.check(any("focus" in e[0] and e[2] == "公历日期" for e in events),
          "Ctrl+G: the keys are in the date 公历日期",
          f"Ctrl+G: focus events {[e for e in events if 'focus' in e[0]]}")

# The month to pick from, opened and left: the keys are the date's again.
events.clear()
app.key("alt+Down")
settle(1.0)
run.check(table_focus(), "Alt+Down: the month to pick from has the keys",
          f"Alt+Down: focus events {[e for e in events if 'focus' in e[0]]}")
app.key("Escape")
settle(0.5)

told_after([lambda: app.key("Up")], "公历 2025年2月9日，农历 乙巳(蛇)年 正月十二 星期日", "Up in the year")
told_after([lambda: app.type("2031")], "公历 2031年2月9日，农历 辛亥(猪)年 正月十八 星期日",
           "the year 2031 typed")
app.key("Escape")
run.check(wait_until(lambda: app.wait_active("转到日期", 0.2) is None, 10),
          "Escape closed the date dialog", "the date dialog is still open after Escape")
run.check(app.close() == 0, "closed with status 0", "did not end with status 0")
run.finish()
