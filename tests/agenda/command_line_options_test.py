#!/usr/bin/env python3
"""chengxing-calendar's command line, without a display: each line of the table gives its
exit status and the first line it writes; options combine in the order given; --import -
reads standard input; the manual page has every option of the help.
Usage: command_line_options_test.py CALENDAR DATA_DIR MANUAL_PAGE"""
import os
import re
import subprocess
import sys
import tempfile

calendar, data, manual = sys.argv[1], sys.argv[2], sys.argv[3]
failures = []


def run(home, args, stdin=b""):
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home, "XDG_DATA_HOME": home + "/data",
           "XDG_CONFIG_HOME": home + "/config", "LC_ALL": "C.UTF-8", "TZ": "Asia/Shanghai"}
    for name in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"):
        if name in os.environ:
            env[name] = os.environ[name]
    r = subprocess.run([calendar, *args], env=env, input=stdin, capture_output=True, timeout=60)
    return r.returncode, r.stdout.decode("utf-8"), r.stderr.decode("utf-8")


def stored(home):
    folder = home + "/data/Calendar/Calendar/agenda"
    return sorted(os.listdir(folder)) if os.path.isdir(folder) else []


def first(text):
    return text.split("\n", 1)[0]


google = os.path.join(data, "google.ics")
apple = os.path.join(data, "apple.ics")
# arguments, exit status, stream, a pattern its first line must match
TABLE = [
    (["--help"], 0, "out", r"^用法：chengxing-calendar \[选项…\]$"),
    (["-h"], 0, "out", r"^用法：chengxing-calendar "),
    (["--version"], 0, "out", r"^chengxing-calendar \d+\.\d+(\.\d+)?$"),
    (["-v"], 0, "out", r"^chengxing-calendar \d+\.\d+"),
    (["--bogus"], 2, "err", r"^chengxing-calendar：未知的选项 --bogus（用法见 chengxing-calendar --help）$"),
    (["--export"], 2, "err", r"^chengxing-calendar：选项 --export 缺少值"),
    (["--import", google, "--import"], 2, "err", r"选项 --import 缺少值"),
    (["--sync=now"], 2, "err", r"选项 --sync 不带值"),
    (["extra.ics"], 2, "err", r"多余的参数 extra\.ics"),
    (["--user", "alice"], 2, "err", r"--user 只能跟在 --add-account 之后"),
    (["--rfc7529"], 2, "err", r"选项 --rfc7529 只能与 --export 同用"),
    (["--allow-emptied", "--import", google], 2, "err", r"选项 --allow-emptied 只能与 --sync 同用"),
    (["--add-account", "https://dav.example.org"], 2, "err", r"--add-account 还需要 --user"),
    (["--import", "-", "--import", "-"], 2, "err", r"标准输入只能读一次"),
    # the values are the same with "=" as with a space
    (["--import=" + google], 0, "out", r"^已导入 2 个日程（.*google\.ics）$"),
    (["--import", "/nonexistent/a.ics"], 2, "err", r"^无法读取 /nonexistent/a\.ics：文件或文件夹不存在$"),
    (["--export", "/nonexistent/all.ics"], 2, "err", r"^无法写入 /nonexistent/all\.ics：文件或文件夹不存在$"),
    # without a display the windows do not open, and say why in one line
    ([], 1, "err", r"^chengxing-calendar：需要图形会话才能打开窗口"),
    (["-display", ""], 1, "err", r"^chengxing-calendar：需要图形会话才能打开窗口"),
    (["-platform", "nosuch"], 1, "err", r"^chengxing-calendar：无法启动：所选的图形平台（nosuch）没有安装"),
]

for args, status, stream, pattern in TABLE:
    with tempfile.TemporaryDirectory() as home:
        code, out, err = run(home, args)
        line = first(out if stream == "out" else err)
        if code != status or not re.search(pattern, line):
            failures.append(f"{args}: status {code} (want {status}), first {stream} line {line!r} "
                            f"(want /{pattern}/)\n  stdout: {out!r}\n  stderr: {err!r}")
        # a refusal or the help writes nothing else and touches no agenda
        if status == 2 and stream == "err" and (out or stored(home)):
            failures.append(f"{args}: refused, but wrote {out!r} / stored {stored(home)}")

with tempfile.TemporaryDirectory() as home:
    # One line is one message: no further line under a refusal or the missing display.
    for args in (["--bogus"], []):
        code, out, err = run(home, args)
        if err.count("\n") != 1:
            failures.append(f"{args}: more than one line on stderr: {err!r}")

    # Standard input, named as such in the problems of its lines.
    code, out, err = run(home, ["--import", "-"], open(google, "rb").read())
    if (code, first(out)) != (0, "已导入 2 个日程（标准输入）") or len(stored(home)) != 2:
        failures.append(f"--import - from a file: {code} {out!r} {err!r} {stored(home)}")
    code, out, err = run(home, ["--import", "-"], b"BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:x\r\n")
    if code != 1 or not err.startswith("标准输入:") or out:
        failures.append(f"--import - of a broken calendar: {code} {out!r} {err!r}")
    # An empty input imports nothing and says only that.
    code, out, err = run(home, ["--import", "-"], b"")
    if code != 1 or out or err != "标准输入 是空文件，没有日程\n":
        failures.append(f"--import - of nothing: {code} {out!r} {err!r}")
    # An input past the import's cap is refused, not held whole.
    code, out, err = run(home, ["--import", "-"], b"x" * (100 * 1024 * 1024 + 1))
    if code != 2 or out or "过大" not in err:
        failures.append(f"--import - of too much: {code} {out!r} {err!r}")

    # In the order given: the first export sees the two events, the second four.
    before, after = os.path.join(home, "before.ics"), os.path.join(home, "after.ics")
    code, out, err = run(home, ["--export", before, "--import", apple, "--export", after])
    lines = out.splitlines()
    if code != 0 or len(lines) != 3 or not lines[0].startswith("已导出 2 个日程") or \
            not lines[1].startswith("已导入 2 个日程") or not lines[2].startswith("已导出 4 个日程"):
        failures.append(f"export, import, export: {code} {out!r} {err!r}")
    else:
        # Google's two events are three VEVENTs (a moved occurrence), Apple's are two.
        counts = [open(p, encoding="utf-8").read().count("BEGIN:VEVENT") for p in (before, after)]
        if counts != [3, 5]:
            failures.append(f"the two exports hold {counts} VEVENTs, not [3, 5]")

    # A step that fails stops the ones after it.
    thunderbird = os.path.join(data, "thunderbird.ics")
    code, out, err = run(home, ["--export", "/nonexistent/x.ics", "--import", thunderbird])
    if code != 2 or out or len(stored(home)) != 4:
        failures.append(f"a failed export still ran the import: {code} {out!r} {err!r} {len(stored(home))}")

with tempfile.TemporaryDirectory() as home:
    code, out, err = run(home, ["--help"])
    options = set(re.findall(r"^  (?:-\w, )?(--[a-z-]+)", out, re.M))
    page = open(manual, encoding="utf-8").read().replace("\\", "")
    named = set(re.findall(r"--[a-z-]+", page))
    if len(options) < 9 or options - named:
        failures.append(f"the help's options {sorted(options)}; not in the manual page: {sorted(options - named)}")
    # and the help's exit statuses are the manual's
    for status in ("0", "1", "2"):
        if f"\n  {status}  " not in out or f".B {status}\n" not in page:
            failures.append(f"exit status {status} not documented in both")

if failures:
    sys.exit("FAIL:\n" + "\n".join(failures))
print("ok")
