#!/usr/bin/env python3
"""The window program's sync against Debian's Radicale (its own folder, a port the kernel
picks, plain htpasswd), with no keyring (no session bus): an account added by the sync
executable's add-account, 100 events put on the server by curl. At start the program asks
for the password once, in a password field (zh_CN.UTF-8); the sync it then runs brings the
events into the store, the day information ends with 上次同步：今天 …, and the window answers
every ping of the window manager within 100 ms while the sync executable runs. 日程 → 同步账户… lists the account with its last sync.
A second start (C.UTF-8) asks again (the password was in memory only). Afterwards the
password is in no file of the program's config and data folders and in no log.
Screenshots: password-*.png, accounts-*.png."""

import shutil
import subprocess
import sys
import time
from pathlib import Path

from e2e import Run, wait_until


def arguments(parser):
    parser.add_argument("--sync", required=True, help="the sync executable")
    parser.add_argument("--servers", required=True, help="the folder of servers.py")


run = Run(__doc__, extra_args=arguments)
sys.path.insert(0, run.args.servers)
from servers import Radicale  # noqa: E402

# A server of this run's own: a work directory used before holds that run's collection.
shutil.rmtree(run.work / "radicale", ignore_errors=True)
# Typed by xdotool, which can garble a letter it must map to a key first (ä) when the machine
# is busy: a password of plain letters. (The window tests hand non-ASCII ones over.)
Radicale.password = "s3cret-Password-e2e"
server = Radicale(str(run.work / "radicale"))
server.start()
today = time.strftime("%Y%m%d")


def event(uid: str, summary: str) -> str:
    return ("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//e2e//curl//EN\r\nBEGIN:VEVENT\r\n"
            f"UID:{uid}\r\nDTSTAMP:20260101T000000Z\r\n"
            f"DTSTART;VALUE=DATE:{today}\r\nSUMMARY:{summary}\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n")


# A hundred events, so the first sync has work to do while the window is asked to answer.
statuses = {server.curl("PUT", f"{server.calendar}e2e-{n}.ics", event(f"e2e-{n}", f"服务器上的日程 {n}"))[0]
            for n in range(100)}
run.check(statuses <= {201, 204}, "curl put 100 events on the server", f"curl's PUTs answered {statuses}")

env = run.program_env("C.UTF-8")
added = subprocess.run([run.args.sync, "add-account", "--url", server.url, "--user", server.user,
                        "--calendar", server.calendar, "--default", server.calendar],
                       input=(server.password + "\n").encode(), env=env, capture_output=True, timeout=60)
run.check(added.returncode == 4 and added.stdout.strip(),
          "add-account without a keyring: the account stored, status 4",
          f"add-account ended with {added.returncode}: {added.stderr.decode(errors='replace')}")


def started(lang: str, name: str):
    app = run.start_shown(lang=lang, clock=None, label=name, log=name)
    prompt = app.wait_active("同步密码", 30)
    if not run.check(prompt, f"{name}: the password is asked for at start",
                     f"{name}: no password prompt within 30 s"):
        run.finish()
    run.settled_shot(f"password-{name}", seconds=5)
    app.type(server.password)
    app.key("Return")
    # The window serves its events while the sync runs: pinged again and again as long as
    # the sync executable runs under it.
    waits = []
    began = time.monotonic()
    wait_until(lambda: syncing(app), 10, 0.01)
    while syncing(app):
        asked = time.monotonic()
        if not app.answers(5):
            waits.append(5000.0)
            break
        waits.append((time.monotonic() - asked) * 1000)
    took = time.monotonic() - began
    worst = max(waits, default=0)
    run.check(waits and worst < 100,
              f"{name}: {len(waits)} pings during the {took:.1f} s sync, each answered within {worst:.0f} ms",
              f"{name}: pings during the sync: {len(waits)}, the slowest answered in {worst:.0f} ms")
    return app


def syncing(app) -> bool:
    """Whether the sync executable runs as the program's child."""
    for stat in Path("/proc").glob("[0-9]*/stat"):
        try:
            fields = stat.read_text().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == app.pid:
            return True
    return False


def status_line(app) -> str:
    lines = [line for line in app.info_text().split("\n") if line.strip()]
    return lines[-1] if lines else ""


app = started("zh_CN.UTF-8", "zh")
line = wait_until(lambda: (s := status_line(app)).startswith("上次同步：今天 ") and s, 60, 1)
run.check(line, f"the day information ends with '{line}'",
          f"the day information ends with '{status_line(app)}'")
app.key("ctrl+End")  # the text's end, where the line is, for the screenshot
run.settled_shot("status-zh", seconds=5)
store = Path(env["XDG_DATA_HOME"]) / "Calendar" / "Calendar" / "agenda"
held = sum("UID:e2e-" in f.read_text(errors="replace") for f in store.glob("*.ics"))
run.check(held == 100, "the server's 100 events are in the store", f"{held} of the server's 100 events in {store}")


def accounts_dialog(app, name: str, leave_open: bool = False) -> None:
    app.activate()
    app.key("alt+e")
    app.key("s")
    dialog = app.wait_active("同步账户", 15)
    run.check(dialog, f"{name}: 日程 → 同步账户… opens the accounts dialog",
              f"{name}: the accounts dialog did not open")
    run.settled_shot(f"accounts-{name}", seconds=10)
    if not leave_open:
        app.key("Escape")


accounts_dialog(app, "zh")
app.close()

app = started("C.UTF-8", "c")
run.check(wait_until(lambda: status_line(app).startswith("上次同步：今天 "), 60, 1),
          "second start: synced again", f"second start: the day information ends with '{status_line(app)}'")
# Left open: the dialog stands beside the windows and never blocks the main window's close.
accounts_dialog(app, "c", leave_open=True)
app.close()
server.stop()

secret = server.password.encode()
folders = [run.work / "config", Path(env["XDG_DATA_HOME"])]
holding = [str(f) for folder in folders for f in folder.rglob("*")
           if f.is_file() and secret in f.read_bytes()]
holding += [str(f) for f in run.work.glob("*.log") if secret in f.read_bytes()]
run.check(not holding, "the password is in no file of the config and data folders nor in a log",
          f"the password is in {holding}")
run.finish()
