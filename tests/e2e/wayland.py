#!/usr/bin/env python3
"""The program on Wayland, under headless compositors of this run's own (a socket name of
its own, a session bus of its own), read back through the accessibility bus, today fixed
at 14 October 2024:

- weston, Wayland only: one window holding the grid and, at its right, the day
  information; 查看 → 显示日程信息 hides the pane (the window narrower by it) and shows it
  again, the grid keeping the keyboard focus; screenshots in zh_CN.UTF-8 and C.UTF-8 for a
  person to look at (weston's screenshooter);
- weston with XWayland: the program asks for X11 (its windows are on the X display), and
  since weston places X windows itself, the information ends up a pane of the main window
  there too, both parts shown; Right moves the day;
- weston, Wayland only: 日程 → 导入… pressed through the accessibility bus opens the file
  dialog, and the program lives on after it is cancelled (a compositor without a seat:
  no keyboard, no text input);
- mutter (GNOME's compositor), Wayland only, where keys can be sent (its remote-desktop
  interface): Right moves the day before and after 显示日程信息 off and on; with keys only,
  Alt+E opens the 日程 menu and it stays open, I opens the import dialog; Ctrl+I, Ctrl+E and
  Ctrl+Shift+S open the import, export and accounts dialogs, Escape closing each; all of
  that again with Orca listening to the keys.
"""

from __future__ import annotations

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

# Each part runs under a session bus of its own (dbus-run-session), which ends with it,
# for the accessibility bus and mutter's interfaces: a compositor or an accessibility
# registry left in a bad way by one part cannot spoil the next.
PARTS = ("weston", "weston-xwayland", "mutter")
try:
    import dbus
    import pyatspi
    from Xlib import X
    from Xlib import display as xdisplay
except ImportError as missing:  # the test command installs them
    print(f"FAIL: a Python module the Wayland test needs is missing: {missing}")
    sys.exit(1)

from accessible_tree import descendants, program_node
from e2e import (SKIP, _die_with_us, bus_environment, fake_clock, faketime_library,
                 sanitizer_report, wait_until)

CLOCK = "2024-10-14 10:00:00"
SCREEN = (1280, 800)

parser = argparse.ArgumentParser(description=__doc__)
parser.add_argument("--program", required=True)
parser.add_argument("--palette")
parser.add_argument("--work")
parser.add_argument("--part", choices=PARTS, help="one part alone, under a bus of its own")
args = parser.parse_args()
work = Path(args.work or tempfile.mkdtemp(prefix="calendar-e2e-"))
if args.work is None:
    sys.argv += ["--work", str(work)]  # the parts share it, each in a folder of its own
if args.part:
    work = work / args.part
work.mkdir(parents=True, exist_ok=True)
for old in list(work.glob("*.log")) + list(work.glob("*.png")):
    old.unlink()
for sub in ("home", "config", "compositor"):
    shutil.rmtree(work / sub, ignore_errors=True)

failures = 0
processes: list[subprocess.Popen] = []


def pass_(message: str) -> None:
    print(f"ok: {message}", flush=True)


def fail(message: str) -> None:
    global failures
    print(f"FAIL: {message}", flush=True)
    failures += 1


def check(ok: object, passed: str, failed: str | None = None) -> bool:
    (pass_ if ok else fail)(passed if ok else failed or passed)
    return bool(ok)


def stop(process: subprocess.Popen) -> None:
    if process.poll() is None:
        try:
            os.killpg(process.pid, signal.SIGTERM)
            process.wait(timeout=10)
        except (OSError, subprocess.TimeoutExpired):
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()


def finish() -> None:
    for process in reversed(processes):
        stop(process)
    for log in sorted(work.glob("*.log")):
        text = log.read_text(encoding="utf-8", errors="replace")
        if sanitizer_report(text):
            fail(f"sanitizer report in {log}:")
            print("\n".join(text.splitlines()[:60]))
    if failures:
        print(f"{failures} check(s) failed (work directory {work})")
        sys.exit(1)
    print("all checks passed")
    sys.exit(0)


def launch(command: list[str], env: dict, log: str, cwd: Path | None = None) -> subprocess.Popen:
    out = open(work / log, "a")
    process = subprocess.Popen(command, env=env, stdout=out, stderr=subprocess.STDOUT, cwd=cwd,
                               start_new_session=True, preexec_fn=_die_with_us)
    processes.append(process)
    return process


class Compositor:
    """A headless compositor on a socket name of this run's own, in a runtime directory of
    its own; `x11` is the XWayland display it started, if any."""

    def __init__(self, name: str, command: list[str], x11: bool):
        self.name = name
        self.runtime = work / "compositor" / name
        self.runtime.mkdir(parents=True, mode=0o700)
        self.socket = f"calendar-e2e-{name}-{os.getpid()}"
        self.log = f"{name}.txt.log"
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "XDG_RUNTIME_DIR": str(self.runtime),
               "HOME": str(self.runtime), "LC_ALL": "C.UTF-8", "LANG": "C.UTF-8",
               "DBUS_SESSION_BUS_ADDRESS": os.environ["DBUS_SESSION_BUS_ADDRESS"]}
        self.process = launch([part.replace("SOCKET", self.socket) for part in command], env,
                              self.log, cwd=self.runtime)
        self.x11 = None
        if not wait_until(lambda: (self.runtime / self.socket).exists(), 30, 0.1):
            fail(f"{name} did not start: {self.log_text()[-2000:]}")
            return
        if x11:
            # The compositor picks the X display number itself and says which.
            found = wait_until(lambda: re.search(r"(?:listening on display|X11 display) (:\d+)",
                                                 self.log_text()), 30, 0.1)
            self.x11 = found.group(1) if found else None

    def log_text(self) -> str:
        return (work / self.log).read_text(encoding="utf-8", errors="replace")

    def up(self) -> bool:
        return self.process.poll() is None and (self.runtime / self.socket).exists()


def program_env(compositor: Compositor, lang: str, x11: str | None) -> dict:
    keep = ("PATH", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS")
    env = {k: os.environ[k] for k in keep if k in os.environ}
    home = work / "home"
    home.mkdir(exist_ok=True)
    library = faketime_library()
    if library is None:
        fail("libfaketime is not installed")
        finish()
    env.update({
        "HOME": str(home), "LANG": lang, "LC_ALL": lang,
        "XDG_CONFIG_HOME": str(work / "config"), "XDG_DATA_HOME": str(home / "data"),
        "XDG_RUNTIME_DIR": str(compositor.runtime), "WAYLAND_DISPLAY": compositor.socket,
        "XDG_SESSION_TYPE": "wayland",
        "DBUS_SESSION_BUS_ADDRESS": os.environ["DBUS_SESSION_BUS_ADDRESS"],
        "DBUS_SYSTEM_BUS_ADDRESS": f"unix:path={work}/no-system-bus",
        "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
        "BROWSER": "true",
        "LD_PRELOAD": library, "FAKETIME_DONT_FAKE_MONOTONIC": "1", **fake_clock(CLOCK),
    })
    if x11:
        env["DISPLAY"] = x11
        auth = next(compositor.runtime.glob(".mutter-Xwaylandauth*"), None)
        if auth:
            env["XAUTHORITY"] = str(auth)
    return env


# --- the program as the accessibility bus shows it ---------------------------------------




def states(node) -> set[str]:
    return {pyatspi.stateToString(s) for s in node.getState().getStates()}


def extents(node):
    box = node.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
    return box.x, box.y, box.width, box.height


class Shown:
    """The program's windows as the accessibility bus has them now."""

    def __init__(self, program):
        # The top-level windows: frames, and the information window (a tool window) when
        # it is one of its own.
        self.frames = [program.getChildAtIndex(i) for i in range(program.childCount)]
        self.frames = [f for f in self.frames if f is not None and "showing" in states(f)]
        self.main = next((f for f in self.frames if f.name.startswith("澄星万年历")), None)
        self.grid = descendants(self.main, "table")[0] if self.main else None
        texts = [t for f in self.frames for t in descendants(f, "text") if t.name == "日程信息"]
        self.info = texts[0] if texts else None

    def embedded(self) -> bool:
        """One window, the day information showing at the grid's right inside it."""
        if not (self.main and self.grid and self.info) or len(self.frames) != 1:
            return False
        gx, gy, gw, gh = extents(self.grid)
        ix, iy, iw, ih = extents(self.info)
        return "showing" in states(self.info) and ix >= gx + gw and iw > 100 and ih > gh

    def title(self) -> str:
        return self.main.name if self.main else ""


def stacks(pid: int) -> str:
    """Every thread's stack of a program that does not answer, for the failure's report."""
    if shutil.which("gdb") is None:
        return "(gdb is not installed: no stacks)"
    found = subprocess.run(["gdb", "-p", str(pid), "-batch", "-nx", "-ex", "thread apply all bt 30"],
                           capture_output=True, text=True, timeout=120)
    return found.stdout[-12000:]


class Program:
    def __init__(self, compositor: Compositor, lang: str = "zh_CN.UTF-8", x11: str | None = None,
                 label: str = "program"):
        self.label = label
        self.process = launch([args.program], program_env(compositor, lang, x11), f"{label}.log")
        # A program that has ended is not waited for.
        self.node = wait_until(lambda: program_node(self.process.pid) if self.alive() else "ended",
                               90, 0.2)
        if self.node == "ended":
            self.node = None
        if not self.node:
            desktop = pyatspi.Registry.getDesktop(0)
            there = [(desktop.getChildAtIndex(i).name, desktop.getChildAtIndex(i).get_process_id())
                     for i in range(desktop.childCount) if desktop.getChildAtIndex(i) is not None]
            fail(f"{label}: the program (pid {self.process.pid}) did not appear on the "
                 f"accessibility bus, which lists {there} (status {self.process.poll()}): "
                 f"{self.log_text()[-2000:]}")
            if self.alive():
                print(stacks(self.process.pid), flush=True)
            self.end()

    def alive(self) -> bool:
        return self.process.poll() is None

    def shown(self) -> Shown:
        return Shown(self.node)

    def wait(self, predicate, seconds: float = 20) -> Shown | None:
        """The windows once they are as `predicate` asks; None when the time runs out."""
        def met():
            shown = self.shown()
            return shown if predicate(shown) else None
        return wait_until(met, seconds, 0.2)

    def show_info_item(self):
        items = [i for i in descendants(self.node, "menu item") if i.name.startswith("显示日程信息")]
        return items[0] if items else None

    def toggle_info(self) -> bool:
        item = self.show_info_item()
        if item is None:
            return False
        action = item.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        return "Press" in names and action.doAction(names.index("Press"))

    def log_text(self) -> str:
        return (work / f"{self.label}.log").read_text(encoding="utf-8", errors="replace")

    def end(self) -> None:
        stop(self.process)


def program_windows(x, pid: int) -> list:
    """The program's X windows, wherever a window manager has put them in the tree."""
    pid_atom = x.intern_atom("_NET_WM_PID")
    found, todo = [], [x.screen().root]
    while todo:
        window = todo.pop()
        try:
            prop = window.get_full_property(pid_atom, X.AnyPropertyType)
            if prop and prop.value[0] == pid:
                found.append(window)
            todo += window.query_tree().children
        except Exception:  # a window going meanwhile
            continue
    return found


def day_in_title(day: int):
    return lambda shown: f"2024年10月{day}日" in shown.title()


def screenshot(compositor: Compositor, name: str) -> None:
    """weston's screenshooter (its --debug interface) writes the whole output."""
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "XDG_RUNTIME_DIR": str(compositor.runtime),
           "WAYLAND_DISPLAY": compositor.socket}
    before = set(compositor.runtime.glob("wayland-screenshot*.png"))
    subprocess.run(["weston-screenshooter"], env=env, cwd=compositor.runtime, capture_output=True,
                   timeout=30)
    taken = sorted(set(compositor.runtime.glob("wayland-screenshot*.png")) - before)
    if check(taken, f"screenshot {name}.png taken", f"weston's screenshooter wrote nothing for {name}"):
        shutil.move(str(taken[-1]), work / f"{name}.png")


def focus_kept(shown: Shown, what: str) -> None:
    # weston's headless output has no keyboard: no window there is ever active.
    if "active" not in states(shown.main):
        print(f"note: the window is not active here (no keyboard), focus not asked: {what}")
        return
    check("focused" in states(shown.grid), what, f"{what}: grid states {states(shown.grid)}")


def toggle_twice(program: Program, keys=None) -> None:
    """显示日程信息 off and on: the pane goes and comes back, the window narrower by it
    meanwhile, the grid keeping the focus (and, where keys can be sent, moving the day)."""
    shown = program.shown()
    width = extents(shown.main)[2]
    pane = extents(shown.info)[2]
    check(program.toggle_info(), "显示日程信息 pressed through the accessibility bus")
    off = program.wait(lambda s: s.info is None or "showing" not in states(s.info))
    check(off, "the pane is hidden after 显示日程信息 off")
    if off:
        check(extents(off.main)[2] == width - pane,
              f"the window is narrower by the pane ({width} → {extents(off.main)[2]})",
              f"the window is {extents(off.main)[2]} wide, expected {width - pane}")
        focus_kept(off, "the grid keeps the focus")
    if keys:
        keys(16)
    check(program.toggle_info(), "显示日程信息 pressed again")
    on = program.wait(lambda s: s.embedded() and extents(s.main)[2] == width)
    check(on, "the pane is back, the window as wide as before",
          f"after 显示日程信息 on: {len(program.shown().frames)} windows")
    if on:
        focus_kept(on, "the grid has the focus again")
    if keys:
        keys(17)



def frame_named(program: Program, title: str):
    """The program's top-level window of that title while it shows, else None (also when
    the program has just gone from the accessibility bus)."""
    try:
        return next((f for f in program.shown().frames if f.name == title), None)
    except Exception:  # GLib.Error: the application no longer exists
        return None


def press_without_waiting(item) -> None:
    """Presses a menu item whose dialog runs modally: the program answers the press only
    once the dialog is closed, so the call is given up after a second, the dialog left
    open."""
    action = item.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    pyatspi.setTimeout(1000, 15000)
    try:
        action.doAction(names.index("Press"))
    except Exception:  # no answer while the dialog is open
        pass
    finally:
        pyatspi.setTimeout(25000, 15000)


def cancel(dialog) -> bool:
    """Presses the dialog's 取消 button through the accessibility bus."""
    buttons = [b for b in descendants(dialog, "push button") if b.name.startswith("取消")]
    if not buttons:
        return False
    press_without_waiting(buttons[0])
    return True


if args.part is None:
    failed = []
    for part in PARTS:
        command = [sys.executable, *sys.argv, "--part", part]
        status = subprocess.run(["dbus-run-session", "--", *command],
                                env=bus_environment(work / part)).returncode
        if status not in (0, SKIP):
            failed.append(part)
        elif status == SKIP:
            print(f"part {part} skipped")
    print(f"parts failed: {failed}" if failed else "all parts passed")
    sys.exit(1 if failed else 0)
if os.environ.get("DBUS_SESSION_BUS_ADDRESS") is None or "--part" not in sys.argv:
    sys.exit("a part runs under dbus-run-session")

if args.part.startswith("weston"):
    if shutil.which("weston") is None:
        print("SKIP: weston is not installed")
        sys.exit(SKIP)

    # --- weston: Wayland only, then with XWayland ----------------------------------------------
    # The Wayland-only part starts no XWayland: it would take an X display number it never uses.
    xwayland = args.part == "weston-xwayland"
    weston = Compositor("weston", ["weston", "--backend=headless-backend.so", "--use-pixman",
                                   f"--width={SCREEN[0]}", f"--height={SCREEN[1]}", "--socket=SOCKET",
                                   "--idle-time=0", "--debug"] + ["--xwayland"] * xwayland,
                        x11=xwayland)
    if not weston.up():
        finish()

def import_without_seat(program: Program) -> None:
    """日程 → 导入… through the accessibility bus where the compositor has no seat: the
    file dialog opens and is cancelled, and the program still answers."""
    items = [i for i in descendants(program.node, "menu item") if i.name.startswith("导入")]
    if not check(items, "weston: 日程 → 导入… is on the accessibility bus"):
        return
    press_without_waiting(items[0])
    dialog = wait_until(lambda: frame_named(program, "导入日程") if program.alive() else "ended",
                        30, 0.2)
    check(dialog not in (None, "ended"), "weston: 导入… opens the file dialog 导入日程",
          f"weston: after 导入… the program {'ended' if dialog == 'ended' else 'shows no dialog'} "
          f"(status {program.process.poll()}): {program.log_text()[-2500:]}")
    if dialog in (None, "ended"):
        return
    check(cancel(dialog), "weston: the file dialog's 取消 pressed",
          f"weston: no 取消 in the file dialog: {[b.name for b in descendants(dialog, 'push button')]}")
    check(program.wait(lambda s: program.alive() and frame_named(program, "导入日程") is None and
                       s.main is not None),
          "weston: the dialog closed, the program still there and answering",
          f"weston: after 取消 the program's status is {program.process.poll()}, windows "
          f"{[f.name for f in program.shown().frames] if program.alive() else []}")


if args.part == "weston":
    for lang, name in (("zh_CN.UTF-8", "wayland-zh"), ("C.UTF-8", "wayland-c")):
        program = Program(weston, lang, label=name)
        if not program.node:
            continue
        embedded = program.wait(lambda s: s.embedded() and day_in_title(14)(s))
        check(embedded, f"{lang}: one window, the day information a pane at the grid's right",
              f"{lang}: windows {[f.name for f in program.shown().frames]}, information "
              f"{program.shown().info is not None}")
        if embedded:
            screenshot(weston, name)
            if lang.startswith("zh"):
                toggle_twice(program)
                import_without_seat(program)
        program.end()

if args.part == "weston-xwayland":
    if weston.x11 is None:
        fail(f"weston started no XWayland: {weston.log_text()[-1500:]}")
    else:
        program = Program(weston, x11=weston.x11, label="weston-xwayland")
        if program.node:
            x = xdisplay.Display(weston.x11)

            def x_windows() -> list:
                return program_windows(x, program.process.pid)
            check(wait_until(x_windows, 30, 0.2),
                  f"with both displays the program is an X11 client of {weston.x11} (xcb chosen)",
                  "with both displays no window of the program is on the X display")
            # weston places X windows itself: the check of the docking makes the pane, and the
            # information window's own X window goes.
            check(wait_until(lambda: len(program_windows(x, program.process.pid)) == 1, 30, 0.2) and
                  program.wait(lambda s: len(s.frames) == 1 and day_in_title(14)(s)),
                  "weston placing the X windows itself, the pair became one X window",
                  f"X windows {len(program_windows(x, program.process.pid))}, "
                  f"windows {[f.name for f in program.shown().frames]}")
            screenshot(weston, "xwayland-zh")
            program.end()
if args.part.startswith("weston"):
    stop(weston.process)
    finish()

# --- mutter: Wayland only, with keys --------------------------------------------------------
if shutil.which("mutter") is None:
    fail("mutter is not installed (scripts/deps.sh test installs it)")
    finish()
mutter = Compositor("mutter", ["mutter", "--headless", "--wayland", "--sm-disable",
                               "--wayland-display=SOCKET",
                               f"--virtual-monitor={SCREEN[0]}x{SCREEN[1]}"], x11=True)
if not mutter.up():
    finish()
program = Program(mutter, label="mutter")
bus = dbus.SessionBus()
service = "org.gnome.Mutter.RemoteDesktop"
remote = dbus.Interface(bus.get_object(service, "/org/gnome/Mutter/RemoteDesktop"), service)
session = dbus.Interface(bus.get_object(service, remote.CreateSession()), service + ".Session")
session.Start()


def tap(keysym: int) -> None:
    session.NotifyKeyboardKeysym(dbus.UInt32(keysym), True)
    session.NotifyKeyboardKeysym(dbus.UInt32(keysym), False)


# The virtual keyboard's first event only sets it up: a Shift goes first.
tap(0xFFE1)
time.sleep(0.3)


def right_moves(program: Program):
    def right(day: int) -> None:
        # The virtual keyboard types into whichever window mutter has given the focus: the
        # key waits for the main window to have it, as a user's would.
        active = program.wait(lambda s: s.main is not None and "active" in states(s.main))
        check(active, f"the main window is active before Right to the {day}th",
              f"before Right to the {day}th no main window is active: "
              f"{[(f.name, sorted(states(f))) for f in program.shown().frames]}")
        tap(0xFF53)
        check(program.wait(day_in_title(day)), f"Right moves the day to the {day}th",
              f"after Right: {program.shown().title()}")
    return right


def chord(*keysyms: int) -> None:
    """The keys pressed in order and let go in reverse, as a person types Ctrl+Shift+S."""
    for keysym in keysyms:
        session.NotifyKeyboardKeysym(dbus.UInt32(keysym), True)
    for keysym in reversed(keysyms):
        session.NotifyKeyboardKeysym(dbus.UInt32(keysym), False)


ALT, CTRL, SHIFT, ESCAPE = 0xFFE9, 0xFFE3, 0xFFE1, 0xFF1B


def agenda_menu(program: Program):
    """The 日程 menu's popup while it shows, else None."""
    for menu in descendants(program.node, "popup menu"):
        if "showing" in states(menu) and \
                any(i.name.startswith("导入") for i in descendants(menu, "menu item")):
            return menu
    return None


def dialog_by_keys(program: Program, what: str, keys, title: str) -> None:
    """`keys` typed on the active main window open the dialog `title`, which gets the
    keyboard; Escape closes it and gives the main window the keys back."""
    active = program.wait(lambda s: s.main is not None and "active" in states(s.main))
    check(active, f"the main window is active before {what}")
    keys()
    dialog = wait_until(lambda: (d := frame_named(program, title)) and "active" in states(d) and d,
                        20, 0.2)
    check(dialog, f"{what} opens 「{title}」 and it has the keyboard",
          f"after {what}: windows {[(f.name, sorted(states(f))) for f in program.shown().frames]}")
    if not dialog:
        return
    tap(ESCAPE)
    check(program.wait(lambda s: frame_named(program, title) is None and s.main is not None and
                       "active" in states(s.main)),
          f"Escape closes 「{title}」, the main window active again",
          f"after Escape: {[(f.name, sorted(states(f))) for f in program.shown().frames]}")


def start_orca(compositor: Compositor) -> subprocess.Popen | None:
    """Orca, listening to the keys as a screen reader does on Wayland (through the
    accessibility bus, which makes Qt hold every key press back until Orca has seen it);
    None when it did not come up. It needs the X display for its keyboard map."""
    if shutil.which("orca") is None:
        fail("orca is not installed (scripts/deps.sh test installs it)")
        return None
    home = work / "orca-home"
    home.mkdir(exist_ok=True)
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": str(home),
           "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", "XDG_RUNTIME_DIR": str(compositor.runtime),
           "WAYLAND_DISPLAY": compositor.socket, "DISPLAY": compositor.x11 or "",
           "XDG_CONFIG_HOME": str(home / "config"), "XDG_DATA_HOME": str(home / "data"),
           "GSETTINGS_BACKEND": "memory",
           "DBUS_SESSION_BUS_ADDRESS": os.environ["DBUS_SESSION_BUS_ADDRESS"]}
    auth = next(compositor.runtime.glob(".mutter-Xwaylandauth*"), None)
    if auth:
        env["XAUTHORITY"] = str(auth)
    orca = launch(["orca", "--replace"], env, "orca.log")

    def on_bus():
        desktop = pyatspi.Registry.getDesktop(0)
        return any(a is not None and a.name.lower() == "orca"
                   for a in (desktop.getChildAtIndex(i) for i in range(desktop.childCount)))
    if not check(orca.poll() is None and wait_until(on_bus, 30, 0.2),
                 "Orca is running and on the accessibility bus",
                 f"Orca did not come up: {(work / 'orca.log').read_text(errors='replace')[-1500:]}"):
        stop(orca)
        return None
    time.sleep(2)  # its key listener registers after it appears
    return orca


def menu_by_keys(program: Program) -> None:
    """Alt+E opens 日程 and it stays open (a popup that closed at once would leave the
    keys to the grid); I then chooses 导入…."""
    def alt_e_then_i():
        chord(ALT, ord("e"))
        menu = wait_until(lambda: agenda_menu(program), 10, 0.05)
        check(menu, "Alt+E opens the 日程 menu",
              f"after Alt+E no 日程 menu shows: {[(m.name, sorted(states(m))) for m in descendants(program.node, 'popup menu')]}")
        time.sleep(1)
        check(agenda_menu(program), "the 日程 menu is still open a second later")
        tap(ord("i"))
    dialog_by_keys(program, "Alt+E, I", alt_e_then_i, "导入日程")
    dialog_by_keys(program, "Ctrl+I", lambda: chord(CTRL, ord("i")), "导入日程")
    dialog_by_keys(program, "Ctrl+E", lambda: chord(CTRL, ord("e")), "导出日程")
    dialog_by_keys(program, "Ctrl+Shift+S", lambda: chord(CTRL, SHIFT, ord("s")), "同步账户")


if program.node:
    check(program.wait(lambda s: s.embedded() and day_in_title(14)(s)),
          "mutter: one window, the day information a pane at the grid's right",
          f"mutter: windows {[f.name for f in program.shown().frames]}")
    right = right_moves(program)
    right(15)
    toggle_twice(program, keys=right)
    menu_by_keys(program)
    # With a screen reader every key press reaches the program late, after the shortcut
    # it belongs to has acted.
    orca = start_orca(mutter)
    if orca:
        menu_by_keys(program)
        stop(orca)
    right(18)
    program.end()

# mutter lets X11 clients place their windows: with XWayland the pair is docked.
if mutter.x11 is None:
    fail(f"mutter started no XWayland: {mutter.log_text()[-1500:]}")
else:
    program = Program(mutter, x11=mutter.x11, label="mutter-xwayland")
    if program.node:
        env = program_env(mutter, "C.UTF-8", mutter.x11)
        os.environ["XAUTHORITY"] = env.get("XAUTHORITY", "")
        x = xdisplay.Display(mutter.x11)
        windows = wait_until(lambda: len(program_windows(x, program.process.pid)) == 2 and
                             program_windows(x, program.process.pid), 30, 0.2)
        check(windows, f"with both displays the program's two windows are X11 windows of {mutter.x11}",
              f"X windows of the program: {len(program_windows(x, program.process.pid))}")

        def docked(shown: Shown) -> bool:
            return len(shown.frames) == 2 and shown.info is not None and \
                "showing" in states(shown.info)
        check(program.wait(lambda s: docked(s) and day_in_title(14)(s)),
              "both windows shown, the information a window of its own",
              f"windows {[f.name for f in program.shown().frames]}")
        if windows:
            def place(window):
                geometry = window.get_geometry()
                spot = window.translate_coords(x.screen().root, 0, 0)
                return -spot.x, -spot.y, geometry.width, geometry.height
            boxes = sorted(place(w) for w in windows)  # the main window is the left one
            (mx, my, mw, mh), (ix, iy, iw, ih) = boxes
            check(abs(ix - (mx + mw)) <= 2, f"the information window docked at the main window's right "
                  f"(main {boxes[0]}, information {boxes[1]})",
                  f"not docked: main {boxes[0]}, information {boxes[1]}")
        right = right_moves(program)
        right(15)
        check(program.toggle_info(), "显示日程信息 off")
        check(program.wait(lambda s: s.info is None or "showing" not in states(s.info)),
              "the information window hidden")
        right(16)
        check(program.toggle_info(), "显示日程信息 on")
        check(program.wait(docked), "the information window back",
              f"windows {[(f.getRoleName(), f.name, sorted(states(f))) for f in program.shown().frames]}")
        right(17)
        program.end()
session.Stop()
finish()
