#!/usr/bin/env python3
"""One language in C.UTF-8 and zh_CN.UTF-8: the go-to dialog with its date popup, the
import file dialog, the message box it shows for a missing file and the about dialog name
their parts (buttons, labels, fields, columns, tooltips) in Chinese alone, as the
accessibility bus reads them. The file names listed in the file dialog and the paths it
shows are the user's own, not the program's words, and are not looked at."""

import os
import re
import sys

from accessible_tree import program_node  # noqa: E402
from e2e import own_session_bus  # noqa: E402

own_session_bus()

try:
    import pyatspi  # noqa: F401
except ImportError as missing:  # the test command installs python3-pyatspi
    print(f"FAIL: a Python module the language test needs is missing: {missing}")
    sys.exit(1)

from e2e import Run, tool, wait_until

# Words that are names, not English: the file format's, the font's, the licence's, and the
# file name typed below.
NAMES = {"ics", "iCalendar", "Noto", "Sans", "CJK", "SC", "GNU", "nosuchfile"}
WORD = re.compile(r"[A-Za-z]{2,}")
# Parts whose names are the user's data: the file list's entries, the paths shown.
DATA_ROLES = {"list item", "table cell", "tree item", "text", "page tab list"}

run = Run(__doc__)


def texts(node):
    """(role, name, description) of every node below `node` that is not the user's data."""
    found = []
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is None:
            continue
        role = child.getRoleName()
        if role in ("list", "table", "tree table", "tree"):
            found.append((role, child.name or "", ""))  # the view's own name, not its rows
            for j in range(child.childCount):  # column headers only
                cell = child.getChildAtIndex(j)
                if cell is not None and cell.getRoleName() in ("column header", "table column header"):
                    found.append(("column header", cell.name or "", ""))
            continue
        if role not in DATA_ROLES:
            found.append((role, child.name or "", child.description or ""))
        found += texts(child)
    return found


def english(parts):
    words = []
    for role, name, description in parts:
        for text in (name, description):
            if "/" in text:  # a path
                continue
            words += [f"{w} ({role} '{text}')" for w in WORD.findall(text) if w not in NAMES]
    return words


def frame_named(program, title: str, seconds: float = 10):
    def find():
        for i in range(program.childCount):
            child = program.getChildAtIndex(i)
            if child is not None and title in (child.name or ""):
                return child
        return None
    return wait_until(find, seconds, 0.2)


def look(program, lang: str, title: str, what: str) -> None:
    frame = frame_named(program, title)
    if frame is None:
        run.fail(f"{lang}: {what}: no window '{title}' on the accessibility bus")
        return
    parts = wait_until(lambda: texts(frame) if len(texts(frame)) > 3 else None, 5, 0.2) or texts(frame)
    found = english(parts)
    run.check(not found, f"{lang}: {what}: {len(parts)} parts, no English word",
              f"{lang}: {what}: English words: {'; '.join(found[:12])}")


def key(*keys: str) -> None:
    tool("xdotool", "key", "--clearmodifiers", *keys)


for lang in ("C.UTF-8", "zh_CN.UTF-8"):
    app = run.start_shown(lang=lang, label=lang, env={
        "DBUS_SESSION_BUS_ADDRESS": os.environ["DBUS_SESSION_BUS_ADDRESS"],
        "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
    })
    app.expect_title("2024年2月14日 星期三  甲辰(龙) 正月初五", "start-up", seconds=30)
    program = wait_until(lambda: program_node(app.pid), 30, 0.2)
    if program is None:
        run.abort(f"{lang}: the program does not appear on the accessibility bus")
    app.activate()

    # The go-to dialog, then its date popup (Alt+Down on the date).
    key("ctrl+g")
    if app.wait_active("转到日期"):
        look(program, lang, "转到日期", "the go-to dialog")
        key("alt+Down")
        popup = wait_until(lambda: [p for p in texts(program) if p[0] == "push button" and "月" in p[1]], 5, 0.2)
        run.check(popup, f"{lang}: the date popup names its month in Chinese",
                  f"{lang}: the date popup shows no Chinese month name")
        look(program, lang, "转到日期", "the go-to dialog with its date popup")
        key("Escape")
        key("Escape")
    else:
        run.fail(f"{lang}: Ctrl+G opened no dialog")
    app.activate()

    # 日程 → 导入…: Qt's own file dialog; a missing file typed there, Qt's message box.
    key("alt+e")
    key("i")
    dialog = app.wait_active("导入日程")
    if dialog:
        look(program, lang, "导入日程", "the import file dialog")
        tool("xdotool", "type", "--delay", "20", "nosuchfile.ics")
        key("Return")
        box = wait_until(lambda: [c for c in (program.getChildAtIndex(i) for i in range(program.childCount))
                                  if c is not None and c.getRoleName() == "alert"], 5, 0.2)
        if box:
            parts = texts(box[0])
            found = english(parts)
            buttons = [p[1] for p in parts if p[0] == "push button"]
            run.check(not found and buttons, f"{lang}: the file dialog's message box: buttons {buttons}, no English word",
                      f"{lang}: the file dialog's message box: English words: {'; '.join(found[:12])}; buttons {buttons}")
            key("Return")
        else:
            run.fail(f"{lang}: no message box for a file that is not there")
        key("Escape")
    else:
        run.fail(f"{lang}: 日程 → 导入… opened no file dialog")
    app.activate()

    # 帮助 → 关于: Qt's standard Close button.
    key("alt+h")
    key("a")
    if app.wait_active("关于澄星万年历"):
        look(program, lang, "关于澄星万年历", "the about dialog")
        key("Escape")
    else:
        run.fail(f"{lang}: 帮助 → 关于 opened no dialog")
    app.close()

run.finish()
