#!/usr/bin/env python3
"""The one-instance rule (C.UTF-8, the real clock): with the program running and its main
window minimized, a second start restores the pair, makes the main window active and ends
with status 0 without a window of its own; so does a start while the main window lies
behind another; after the first instance is killed with SIGKILL its socket is left behind
and the next start still runs; a start after that hands over to it; closing it ends it
with status 0."""

import os
import signal
import stat

from e2e import MAIN_TITLE, Run, Window, tool, wait_until

# A start that hands over ends as soon as the running instance has answered.
HAND_OVER_SECONDS = 30

run = Run(__doc__, extra_args=lambda p: p.add_argument("--app-id", required=True,
                                                        help="the application id (names the socket)"))
if not run.program:
    run.abort("--program is needed")
socket = run.work / "runtime" / f"{run.args.app_id}.instance"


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

fresh.close(seconds=60)
run.finish()
