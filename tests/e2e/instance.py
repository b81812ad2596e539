#!/usr/bin/env python3
"""The one-instance rule (C.UTF-8, the real clock): with the program running and its main
window minimized, a second start restores the pair, makes the main window active and ends
with status 0 without a window of its own; so does a start while the main window lies
behind another; after the first instance is killed with SIGKILL its socket is left behind
and the next start still runs; a start after that hands over to it. Then, against that
instance: a start on another display opens its windows there; 512 MiB of garbage on its
socket costs it a few milliseconds and no memory; a flood of connections with its
descriptors limited leaves its socket in place and the next start still hands over; while
it is stopped a start says on standard error and in a message box, within about two
seconds, that it does not answer, and ends with status 1 once the box is closed. Closing
it ends it with status 0."""

import os
import re
import signal
import socket as sockets
import stat
import subprocess
import time

from e2e import MAIN_TITLE, Run, Window, tool, wait_until

# A start that hands over ends as soon as the running instance has answered.
HAND_OVER_SECONDS = 30

run = Run(__doc__, extra_args=lambda p: p.add_argument("--app-id", required=True,
                                                        help="the application id (names the socket)"))
if not run.program:
    run.abort("--program is needed")
socket = run.work / "runtime" / run.args.app_id / f"x11-_{run.display.lstrip(':')}.socket"


def start(name):
    return run.start(lang="C.UTF-8", clock=None, label=name, log=name)


def main_windows() -> int:
    """Main windows on the screen, of any process, mapped or not."""
    return sum(Window(run, wid).title().startswith(MAIN_TITLE) for wid in run.client_list())


def is_socket() -> bool:
    try:
        return stat.S_ISSOCK(os.stat(socket).st_mode)
    except OSError:
        return False


def hands_over(name: str, what: str):
    """Starts the program again and checks it ends with status 0 and shows no window."""
    app = start(name)
    status = app.wait_exit(HAND_OVER_SECONDS)
    if status is None:
        run.fail(f"{what} is still running after {HAND_OVER_SECONDS} s")
    else:
        run.check(status == 0, f"{what} ended with status 0", f"{what} ended with status {status}")
    count = main_windows()
    run.check(count == 1, f"still one main window after {what}", f"{count} main windows after {what}")


def active_is(window) -> bool:
    return run.active_window() == window.id


def active_name() -> str:
    wid = run.active_window()
    return hex(wid) if wid else "none"


# --- a second start while the first runs minimized --------------------------------------
first = run.start_shown(lang="C.UTF-8", clock=None, label="first", log="first")
main, info = first.main, first.info
run.pass_("first instance shown")
run.check(is_socket(), f"it listens on {socket}", f"no socket at {socket}")

tool("xdotool", "windowminimize", str(main.id))
run.check(wait_until(lambda: not main.mapped() and not info.mapped(), 10), "pair minimized",
          "the pair did not hide on minimize")

hands_over("second", "a second start")
run.check(wait_until(main.mapped, 10), "main window restored", "main window still minimized")
run.check(wait_until(info.mapped, 10), "information window back", "information window still hidden")
run.check(wait_until(lambda: active_is(main), 10), "main window active",
          f"active window {active_name()}, not the main window {main}")

# Behind another window: the information window made active over it.
tool("wmctrl", "-i", "-a", hex(info.id))
run.check(wait_until(lambda: active_is(info), 10), "the information window made active",
          f"active window {active_name()}, not the information window {info}")
hands_over("third", "a start while the main window is behind another")
run.check(wait_until(lambda: active_is(main), 10), "main window brought to the front again",
          f"active window {active_name()}: the main window was not activated")

# --- a killed instance leaves its socket behind -----------------------------------------
os.kill(first.pid, signal.SIGKILL)
first.wait_exit(30)
run.check(wait_until(lambda: main_windows() == 0, 10), "the killed instance's window is gone",
          "the killed instance's window stayed")
run.check(is_socket(), "the killed instance left its socket", "no stale socket to start over")

fresh = run.start_shown(lang="C.UTF-8", clock=None, label="after-kill", log="after-kill")
run.pass_("a new start after the kill shows its windows")
run.check(fresh.alive(), "the new start keeps running", "the new start ended instead of running")

# The new instance answers later starts itself.
hands_over("again", "a start after the new instance")


# --- another display of the same user ----------------------------------------------------
def visible_windows(pid: int, display: str) -> list[str]:
    return tool("xdotool", "search", "--onlyvisible", "--pid", str(pid), env={"DISPLAY": display}).split()


other = run.extra_display()
elsewhere = run.start(lang="C.UTF-8", clock=None, label="other display", log="other-display",
                      env={"DISPLAY": other})
run.check(wait_until(lambda: visible_windows(elsewhere.pid, other) or not elsewhere.alive(), 60)
          and elsewhere.alive(), f"a start on display {other} opens its windows there",
          f"a start on display {other} showed nothing there (status {elsewhere.process.poll()})")
run.check(main_windows() == 1, "and the first display still has one main window",
          f"{main_windows()} main windows on the first display")
elsewhere.process.terminate()
elsewhere.wait_exit(30)


# --- garbage on the socket ---------------------------------------------------------------
def cpu_ns(pid: int) -> int:
    with open(f"/proc/{pid}/schedstat") as f:
        return int(f.read().split()[0])


def rss_kib(pid: int) -> int:
    with open(f"/proc/{pid}/status") as f:
        return int(re.search(r"VmRSS:\s+(\d+)", f.read()).group(1))


def open_descriptors(pid: int) -> int:
    return len(os.listdir(f"/proc/{pid}/fd"))


GARBAGE = 512 << 20
cpu_before, rss_before = cpu_ns(fresh.pid), rss_kib(fresh.pid)
sent = 0
with sockets.socket(sockets.AF_UNIX, sockets.SOCK_STREAM) as client:
    client.connect(str(socket))
    client.settimeout(5)
    chunk = b"\xff" * (1 << 20)
    try:
        while sent < GARBAGE:
            sent += client.send(chunk)
    except OSError:
        pass
time.sleep(0.5)  # whatever it still does about it
cpu_ms = (cpu_ns(fresh.pid) - cpu_before) / 1e6
rss_growth = rss_kib(fresh.pid) - rss_before
run.check(sent < GARBAGE, f"the instance closed the garbage connection after {sent} bytes",
          "the instance took all 512 MiB of garbage")
run.check(cpu_ms < 20, f"the garbage cost it {cpu_ms:.1f} ms of CPU", f"the garbage cost it {cpu_ms:.1f} ms of CPU")
run.check(rss_growth < 1024, f"its memory grew {rss_growth} KiB", f"its memory grew {rss_growth} KiB")
hands_over("after-garbage", "a start after the garbage")

# --- a flood of connections, its descriptors limited ------------------------------------
def age_seconds(pid: int) -> float:
    """How long ago the process started (its start time in /proc, against the uptime)."""
    with open(f"/proc/{pid}/stat") as stat_file:
        started = int(stat_file.read().rsplit(")", 1)[1].split()[19]) / os.sysconf("SC_CLK_TCK")
    with open("/proc/uptime") as uptime:
        return float(uptime.read().split()[0]) - started


# The program's own first look at the sync accounts (a child process, five seconds after
# its first paint) is over first: with no descriptor left the sanitizer runtime reports a
# bad object on any checked call, so the flood would test the sanitizer, not the program.
wait_until(lambda: age_seconds(fresh.pid) > 8, 10, 0.2)
# Only the soft limit: the hard one cannot be raised again from outside.
limit = open_descriptors(fresh.pid) + 6
soft, hard = tool("prlimit", f"--pid={fresh.pid}", "--nofile", "--raw", "--noheadings",
                  "--output=SOFT,HARD", check=True).split()
tool("prlimit", f"--pid={fresh.pid}", f"--nofile={limit}:{hard}", check=True)
flood = []
for _ in range(1000):
    client = sockets.socket(sockets.AF_UNIX, sockets.SOCK_STREAM)
    client.setblocking(False)
    try:
        client.connect(str(socket))
    except OSError:
        pass
    flood.append(client)
time.sleep(1)
run.check(is_socket(), "the flood left the socket in place", "the flood removed the socket")
run.check(open_descriptors(fresh.pid) <= limit, f"the instance holds at most {limit} descriptors",
          f"the instance holds {open_descriptors(fresh.pid)} descriptors")
hands_over("during-flood", "a start during the flood")
for client in flood:
    client.close()
hands_over("after-flood", "a start after the flood")
tool("prlimit", f"--pid={fresh.pid}", f"--nofile={soft}:{hard}", check=True)

# --- a stopped instance ------------------------------------------------------------------
os.kill(fresh.pid, signal.SIGSTOP)
begun = time.monotonic()
stuck = run.start(lang="C.UTF-8", clock=None, label="stopped", log="stopped", errors="stopped-errors")


def box():
    for wid in run.client_list():
        pid = Window(run, wid)._property("_NET_WM_PID")
        if pid is not None and int(pid[0]) == stuck.pid and Window(run, wid).mapped():
            return Window(run, wid)
    return None


said = wait_until(lambda: "没有响应" in stuck.errors.read_text(encoding="utf-8", errors="replace"), 10)
said_after = time.monotonic() - begun
shown = wait_until(box, 10)
shown_after = time.monotonic() - begun
run.check(said and said_after < 3, f"a start against the stopped instance says so in {said_after:.1f} s",
          f"no word on standard error after {said_after:.1f} s: {stuck.errors.read_text()[-500:]!r}")
run.check(shown and shown_after < 3.5, f"and shows a message box in {shown_after:.1f} s",
          f"no message box after {shown_after:.1f} s")
if shown:
    tool("wmctrl", "-i", "-c", hex(shown.id))
status = stuck.wait_exit(20)
run.check(status == 1, "the start ends with status 1 once the box is closed",
          f"the start ended with status {status}")
os.kill(fresh.pid, signal.SIGCONT)
hands_over("after-stop", "a start once the instance goes on")

fresh.close(seconds=60)
run.finish()
