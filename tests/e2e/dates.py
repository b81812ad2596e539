#!/usr/bin/env python3
"""The real program started on odd system dates (through a faked clock): at the ends of
the years the window holds (1901-2100), at the old end of the lunar tables (2049/2050),
and outside the window's years up to and past the 16-bit year, where it starts in the
nearest year it holds. For each date: the program starts, the title names the expected
day (with the lunar part exactly when the day lies in the tables), a key (Right, Page
Down or Page Up) moves as the navigation rules say, and closing the main window ends the
program with status 0 and no sanitizer report."""

import os
import re
import shutil
import signal
import subprocess

from e2e import Run, sanitizer_report, tool, wait_until

# Stem-branch(animal) month-name day-name, as the title writes a lunar date.
LUNAR = re.compile(r"[甲乙丙丁戊己庚辛壬癸][子丑寅卯辰巳午未申酉戌亥]\([鼠牛虎兔龙蛇马羊猴鸡狗猪]\) "
                   r"闰?[^ ]+月(初[一二三四五六七八九十]|十[一二三四五六七八九]|二十|廿[一二三四五六七八九]|三十)")

# System date, title at start, lunar year there ("" = no lunar part), the key, title
# after it, its lunar year.
CASES = [
    ("0001-01-01", "1901年1月1日 星期二", "庚子(鼠)", "Right", "1901年1月2日 星期三", "庚子(鼠)"),
    ("1899-12-31", "1901年12月31日 星期二", "辛丑(牛)", "Right", "1902年1月1日 星期三", "辛丑(牛)"),
    ("1901-01-20", "1901年1月20日 星期日", "庚子(鼠)", "Prior", "1901年12月1日 星期日", "辛丑(牛)"),
    ("2049-12-31", "2049年12月31日 星期五", "己巳(蛇)", "Right", "2050年1月1日 星期六", "己巳(蛇)"),
    ("2050-01-23", "2050年1月23日 星期日", "庚午(马)", "Right", "2050年1月24日 星期一", "庚午(马)"),
    ("2100-02-28", "2100年2月28日 星期日", "庚申(猴)", "Right", "2100年3月1日 星期一", "庚申(猴)"),
    ("2100-12-15", "2100年12月15日 星期三", "庚申(猴)", "Next", "2100年1月1日 星期五", "己未(羊)"),
    ("2100-12-31", "2100年12月31日 星期五", "庚申(猴)", "Right", "2100年1月1日 星期五", "己未(羊)"),
    ("2101-06-01", "2100年6月1日 星期二", "庚申(猴)", "Right", "2100年6月2日 星期三", "庚申(猴)"),
    ("9999-12-31", "2100年12月31日 星期五", "庚申(猴)", "Right", "2100年1月1日 星期五", "己未(羊)"),
    ("32767-12-31", "2100年12月31日 星期五", "庚申(猴)", "Right", "2100年1月1日 星期五", "己未(羊)"),
    ("40000-06-01", "2100年6月1日 星期二", "庚申(猴)", "Right", "2100年6月2日 星期三", "庚申(猴)"),
]


def shows(app, day: str, lunar: str) -> bool:
    """The title names the day and, when a lunar year is given, that year's lunar part;
    without one, nothing after the day."""
    text = app.day_text()
    if not text.startswith(day):
        return False
    rest = text[len(day):]
    if not lunar:
        return rest == ""
    rest = rest.removeprefix("  ")
    return rest.startswith(lunar) and LUNAR.fullmatch(rest) is not None


def expected(day: str, lunar: str) -> str:
    return f"'{day}'" + (f" with {lunar}" if lunar else "")


run = Run(__doc__)

# Every case's program starts at once, each with settings and a runtime directory of its
# own (one instance runs per runtime directory: the others would hand over to it); each
# finds its own windows by process id. Keys go one case at a time, to the active window.
cases_dir = run.work / "cases"
shutil.rmtree(cases_dir, ignore_errors=True)
started = []
for date, *days in CASES:
    runtime = cases_dir / date / "runtime"
    runtime.mkdir(mode=0o700, parents=True)
    env = {"TZ": "UTC", "XDG_CONFIG_HOME": str(cases_dir / date / "config"),
           "XDG_RUNTIME_DIR": str(runtime)}
    started.append((run.start(lang="zh_CN.UTF-8", clock=date, env=env, label=date,
                              log=f"program-{date}"), days))

shown = []
for app, days in started:
    if app.wait_windows(120):
        shown.append((app, days))
        continue
    if app.alive():
        run.fail(f"{app.label}the windows did not appear")
        os.killpg(app.pid, signal.SIGTERM)
    else:
        run.fail(f"{app.label}the program ended with status {app.process.returncode} "
                 "before its windows appeared")
    print(app.log_text()[-3000:])

for app, (start, start_lunar, _, _, _) in shown:
    run.check(wait_until(lambda: shows(app, start, start_lunar), 10),
              f"{app.label}starts as '{app.title()}'",
              f"{app.label}title '{app.title()}', expected {expected(start, start_lunar)}")


for app, (_, _, key, after, after_lunar) in shown:
    app.activate()
    if not wait_until(lambda: run.active_window() == app.main.id, 10):
        run.fail(f"{app.label}the main window did not become active")
        continue
    app.key(key)
    run.check(wait_until(lambda: shows(app, after, after_lunar), 10),
              f"{app.label}{key} gives '{app.title()}'",
              f"{app.label}after {key} '{app.title()}', expected {expected(after, after_lunar)}")

# All close at once: their exits (the leak check's included) overlap.
for app, _ in shown:
    tool("wmctrl", "-i", "-c", hex(app.main.id))
for app, _ in shown:
    try:
        status = app.process.wait(timeout=60)
    except subprocess.TimeoutExpired:
        run.fail(f"{app.label}the program did not end after its main window was closed")
        continue
    run.check(status == 0, f"{app.label}closing ends the program with status 0",
              f"{app.label}exit status {status}")
    run.check(not sanitizer_report(app.log_text()), f"{app.label}no sanitizer report",
              f"{app.label}sanitizer report in {app.log}")

run.finish()
