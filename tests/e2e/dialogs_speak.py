#!/usr/bin/env python3
"""What a screen reader hears from the event editor and the accounts dialog, through the
AT-SPI bus of a session bus of its own, zh_CN.UTF-8, today fixed at 9 February 2024: in the
editor (Ctrl+N) Alt+R takes the keys to the repeat drop-down, named with its label and its
value and labelled by its label; Down on the closed box shows a notification with the label
and the new value; Enter with no title shows the notification "请填写标题。". In the
accounts dialog (日程 → 同步账户…) the keys start in the server address; a plain-http
address shows the warning as a notification; Enter searches, the failure shows as a
notification, the dialog stays open and the keys come back to the address. Orca reads a
notification when it shows (its default script's showing handler)."""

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

events: list[tuple[str, str, str, int, object]] = []


def heard(event) -> None:
    try:
        events.append((event.type, event.source.getRoleName(), event.source.name, event.detail1,
                       event.source))
    except Exception as error:  # a source gone meanwhile
        events.append((event.type, "?", str(error), 0, None))


pyatspi.Registry.registerEventListener(heard, "focus:", "object:state-changed:showing")


def pump() -> None:
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def settle(seconds: float = 0.5) -> None:
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        pump()
        time.sleep(0.02)


def notified(test, seconds: float = 10) -> str | None:
    """The name of a notification that showed and passes the test, once one did."""
    def found():
        pump()
        return next((name for kind, role, name, on, _ in events
                     if kind == "object:state-changed:showing" and role == "notification"
                     and on == 1 and test(name)), None)
    return wait_until(found, seconds)


def focused(test, seconds: float = 10):
    """The node a focus event came for that passes test(role, name), once one did."""
    def found():
        pump()
        return next((node for kind, role, name, _, node in events
                     if kind.startswith("focus:") and test(role, name)), None)
    return wait_until(found, seconds)


def labelled_by(node) -> list[str]:
    names = []
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            names += [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return names


# --- the editor ----------------------------------------------------------------------------
app.activate()
settle()
events.clear()
app.key("ctrl+n")
if not app.wait_active("新建日程"):
    run.abort("Ctrl+N opened no editor")
settle()
app.key("alt+r")
repeat = focused(lambda role, name: role == "combo box" and name.startswith("重复"))
run.check(repeat is not None and repeat.name == "重复 不重复",
          f"Alt+R: the repeat drop-down has the keys, named '{repeat.name if repeat else ''}'",
          f"Alt+R: no focus on a drop-down named 重复: {[e[:3] for e in events if e[0].startswith('focus')]}")
if repeat is not None:
    run.check("重复(R)：" in labelled_by(repeat), "the repeat drop-down is labelled by 重复(R)：",
              f"the repeat drop-down is labelled by {labelled_by(repeat)}")
events.clear()
app.key("Down")
said = notified(lambda name: name.startswith("重复"))
run.check(said == "重复 每天", f"Down on the closed box: a notification '{said}'",
          f"Down: no notification of the new value: {[e[:4] for e in events]}")
events.clear()
app.key("Return")
said = notified(lambda name: True)
run.check(said == "请填写标题。", f"Enter without a title: a notification '{said}'",
          f"Enter without a title: {[e[:4] for e in events]}")
app.key("Escape")
run.check(wait_until(lambda: app.wait_active("新建日程", 0.2) is None, 10), "Escape closed the editor",
          "the editor is still open after Escape")

# --- the accounts dialog -------------------------------------------------------------------
app.activate()
settle()
events.clear()
app.key("alt+e")
settle(0.3)
app.key("s")
if not app.wait_active("同步账户"):
    run.abort("日程 → 同步账户… opened no dialog")
address = focused(lambda role, name: role == "text" and "服务器地址" in name)
run.check(address is not None, f"the keys start in the server address '{address.name if address else ''}'",
          f"the first focus: {[e[:3] for e in events if e[0].startswith('focus')]}")
events.clear()
app.type("http://127.0.0.1:9/")
said = notified(lambda name: "http" in name)
run.check(said is not None, f"a plain-http address: a notification '{said}'",
          f"no notification for a plain-http address: {[e[:4] for e in events]}")
events.clear()
app.key("Return")
warning = said
said = notified(lambda name: name and name != warning, 60)
told = [name for kind, role, name, on, _ in events
        if kind == "object:state-changed:showing" and role == "notification" and on == 1]
run.check(said is not None and told.count(said) == 1,
          f"the search failed: one notification '{said}'",
          f"no notification of the search's failure: {[e[:4] for e in events]}")
back = focused(lambda role, name: role == "text" and "服务器地址" in name, 10)
passed_by = [name for kind, role, name, _, _ in events if kind.startswith("focus:") and "关闭" in name]
run.check(back is not None and not passed_by, "the keys came back to the server address, not by 关闭",
          f"the keys went to {[e[:3] for e in events if e[0].startswith('focus')]}")
run.check(app.wait_active("同步账户", 2) is not None, "the dialog is still open",
          "the dialog closed")
app.key("Escape")
run.check(app.close() == 0, "closed with status 0", "did not end with status 0")
run.finish()
