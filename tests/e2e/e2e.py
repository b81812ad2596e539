"""The end-to-end toolkit: the real program under Xvfb and openbox, driven and read back.

A test script makes one `Run` (its own X server on a number the server picked, its own
window manager, settings, runtime and bus directories), starts the program with `run.start`
(a faked clock and a locale of its own), finds its two windows by process id, drives them
through xdotool and wmctrl, reads titles and geometry through Xlib, and reads a screenshot
once into memory to answer pixel questions. Colours come from the program's own colour
set (the palette tool the build makes), the grid's cells from the lines found on the
screen, never from a re-derived formula. `run.finish()` ends every process it started,
fails on a sanitizer report in any program log, and exits with the tally.

Nothing is taken from the caller's environment but PATH and the sanitizer options: the
locale of every program it starts is set here.
"""

from __future__ import annotations

import argparse
import atexit
import calendar
import datetime
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass
from pathlib import Path
from typing import Callable, Iterable

try:
    import numpy as np
    from PIL import ImageGrab
    from Xlib import X, Xatom
    from Xlib import display as xdisplay
    from Xlib.error import XError
except ImportError as missing:  # reported as a failure: the test command installs them
    print(f"FAIL: a Python module the end-to-end tests need is missing: {missing}")
    sys.exit(1)

MAIN_TITLE = "澄星万年历"
INFO_TITLE = "日程信息"
SKIP = 77  # ctest's skip status, only when no X server can be had at all

# What this toolkit's own processes run in: the text of titles and tools is UTF-8.
TOOL_ENV = {"LC_ALL": "C.UTF-8", "LANG": "C.UTF-8"}


def wait_until(predicate: Callable[[], object], seconds: float, step: float = 0.05):
    """Polls until the predicate gives a true value or the time runs out; its last value."""
    end = time.monotonic() + seconds
    while True:
        value = predicate()
        if value or time.monotonic() >= end:
            return value
        time.sleep(step)


def tool(*args: str, check: bool = False, timeout: float = 30, env: dict | None = None) -> str:
    """Runs a command-line tool in UTF-8 and returns its standard output."""
    result = subprocess.run(args, capture_output=True, text=True, encoding="utf-8",
                            errors="replace", timeout=timeout,
                            env={**os.environ, **TOOL_ENV, **(env or {})})
    if check and result.returncode != 0:
        raise RuntimeError(f"{args[0]} failed ({result.returncode}): {result.stderr.strip()}")
    return result.stdout


def sanitizer_report(text: str) -> bool:
    return bool(re.search(r"ERROR: (Address|Leak)Sanitizer|runtime error:|"
                          r"SUMMARY: UndefinedBehaviorSanitizer", text))


# --- the program's colour set -----------------------------------------------------------
class Palette:
    """The grid's colours as the program draws them, from the build's palette tool."""

    def __init__(self, colours: dict[str, tuple[int, int, int]], dark: "Palette | None" = None):
        self.colours = colours
        self.dark = dark  # the set drawn on a dark palette

    @classmethod
    def load(cls, tool_path: str) -> "Palette":
        out = subprocess.run([tool_path], capture_output=True, text=True, check=True).stdout
        sets = json.loads(out)
        dark = cls({name: tuple(rgb) for name, rgb in sets.pop("dark").items()})
        return cls({name: tuple(rgb) for name, rgb in sets.items()}, dark)

    def __getitem__(self, name: str) -> tuple[int, int, int]:
        return self.colours[name]

    # The inks a day's text can take, by the names the tests use.
    def inks(self) -> dict[str, tuple[int, int, int]]:
        p = self.colours
        return {"red": p["sundayText"], "green": p["saturdayText"], "blue": p["todayText"],
                "black": p["weekdayText"]}

    def backgrounds(self) -> list[tuple[int, int, int]]:
        return [self.colours["background"], self.colours["selectedBackground"]]

    def pick(self, *names: str) -> dict[str, tuple[int, int, int]]:
        """Some colours by their own names, as inks for `Shot.ink`."""
        return {name: self.colours[name] for name in names}


# --- a screenshot in memory -------------------------------------------------------------
@dataclass(frozen=True)
class Rect:
    x: int
    y: int
    w: int
    h: int

    def inset(self, left: int, top: int | None = None, right: int | None = None,
              bottom: int | None = None) -> "Rect":
        top = left if top is None else top
        right = left if right is None else right
        bottom = top if bottom is None else bottom
        return Rect(self.x + left, self.y + top, self.w - left - right, self.h - top - bottom)

    def part(self, x0: float, x1: float, y0: float, y1: float) -> "Rect":
        """The part between the given fractions of the width and the height."""
        return Rect(self.x + int(x0 * self.w), self.y + int(y0 * self.h),
                    int((x1 - x0) * self.w), int((y1 - y0) * self.h))

    def centre(self) -> tuple[int, int]:
        return self.x + self.w // 2, self.y + self.h // 2

    def __str__(self) -> str:
        return f"{self.w}x{self.h}+{self.x}+{self.y}"


class Shot:
    """One screenshot of the whole screen, as an array of rows of (r, g, b)."""

    def __init__(self, pixels: np.ndarray, path: Path | None = None):
        self.pixels = pixels
        self.path = path

    def pixel(self, x: int, y: int) -> tuple[int, int, int]:
        return tuple(int(v) for v in self.pixels[y, x])

    def area(self, r: Rect) -> np.ndarray:
        return self.pixels[max(0, r.y):r.y + r.h, max(0, r.x):r.x + r.w].astype(np.int32)

    def ink(self, r: Rect, palette: Palette,
            inks: dict[str, tuple[int, int, int]] | None = None) -> dict[str, int]:
        """Pixels of the area that are text of each ink colour, by name, and "other" for
        anything that is neither a background nor an ink (a colour the grid has no text in).
        The inks are the palette's four text colours unless others are given; a pixel near
        two of them counts for the first.

        Anti-aliased text blends its ink into the background along the line between the
        two: a pixel counts as an ink when it lies near that line, at least half way to it.
        """
        inks = palette.inks() if inks is None else inks
        px = self.area(r).reshape(-1, 3)
        counts = {name: 0 for name in inks}
        claimed = np.zeros(len(px), dtype=bool)
        near_background = np.zeros(len(px), dtype=bool)
        for back in palette.backgrounds():
            b = np.array(back, dtype=np.int32)
            near_background |= np.abs(px - b).max(axis=1) <= 20
        for name, ink in inks.items():
            hit = np.zeros(len(px), dtype=bool)
            for back in palette.backgrounds():
                b = np.array(back, dtype=np.float64)
                c = np.array(ink, dtype=np.float64) - b
                d = px - b
                t = d @ c / (c @ c)
                off = np.linalg.norm(d - np.outer(t, c), axis=1)
                hit |= (t >= 0.5) & (t <= 1.25) & (off <= 40)
            hit &= ~claimed
            counts[name] = int(hit.sum())
            claimed |= hit
        counts["other"] = int((~claimed & ~near_background).sum())
        return counts

    def rows_with(self, r: Rect, colour: str, palette: Palette,
                  inks: dict[str, tuple[int, int, int]] | None = None) -> list[int]:
        """Rows (relative to the area) that hold pixels of one ink."""
        rows = []
        for y in range(r.h):
            if self.ink(Rect(r.x, r.y + y, r.w, 1), palette, inks)[colour]:
                rows.append(y)
        return rows

    def grid(self, client: Rect, palette: Palette) -> "Grid | None":
        """The month grid inside a main window's client area, found by its own colours:
        the header band, then the grid lines that cross it and the rows that carry them."""
        band = np.array(palette["headerBand"])
        line = np.array(palette["gridLine"])
        column = self.area(Rect(client.x + 2, client.y, 1, client.h)).reshape(-1, 3)
        is_band = (column == band).all(axis=1)
        tops = np.flatnonzero(is_band)
        if len(tops) == 0:
            return None
        top = int(tops[0])
        height = 0
        while top + height < len(is_band) and is_band[top + height]:
            height += 1
        gy = client.y + top
        gh = client.h - top
        # Vertical lines cross the header band; horizontal ones start at x = 0, where no
        # cell draws anything. The first horizontal line is the header's rule.
        header_row = self.area(Rect(client.x, gy + 1, client.w, 1)).reshape(-1, 3)
        vlines = [int(x) for x in np.flatnonzero((header_row == line).all(axis=1))]
        left_column = self.area(Rect(client.x, gy + height, 1, gh - height)).reshape(-1, 3)
        hlines = [height + int(y) for y in np.flatnonzero((left_column == line).all(axis=1))]
        # At a scale factor a line is several pixels wide: each counts once, by its last
        # pixel, where the cell after it begins.
        def last_of_runs(xs: list[int]) -> list[int]:
            return [x for k, x in enumerate(xs) if k + 1 == len(xs) or xs[k + 1] != x + 1]
        return Grid(Rect(client.x, gy, client.w, gh), height, last_of_runs(vlines),
                    last_of_runs(hlines))

    def save(self, path: Path) -> None:
        from PIL import Image
        Image.fromarray(self.pixels).save(path)
        self.path = path


@dataclass
class Grid:
    """The grid as found on the screen: its rectangle, the header band's height (the
    weekday line plus its margins), and the grid lines (relative to the grid)."""
    rect: Rect
    band: int
    vlines: list[int]  # x of the six lines between the columns
    hlines: list[int]  # y of the header rule, then of the five lines between the rows

    def complete(self) -> bool:
        return len(self.vlines) == 6 and len(self.hlines) == 6

    def cell(self, column: int, row: int) -> Rect:
        """Day cell of column 0..6 and row 0..5 inside its lines, in screen pixels."""
        left = self.vlines[column - 1] + 1 if column > 0 else 0
        right = self.vlines[column] if column < 6 else self.rect.w
        top = self.hlines[row] + 1
        bottom = self.hlines[row + 1] if row < 5 else self.rect.h
        return Rect(self.rect.x + left, self.rect.y + top, right - left, bottom - top)

    def filled(self, shot: "Shot", palette: Palette) -> list[bool]:
        """For each day cell, row by row, whether anything but background is drawn in it."""
        return [sum(shot.ink(self.cell(i % 7, i // 7).inset(2), palette).values()) > 0
                for i in range(42)]

    def shows_month(self, shot: "Shot", palette: Palette, year: int, month: int) -> bool:
        """Whether the cells holding text are exactly those of that month's days: the first
        in row 0 under its weekday (Sunday first), the others after it."""
        first = (datetime.date(year, month, 1).weekday() + 1) % 7
        days = calendar.monthrange(year, month)[1]
        return self.filled(shot, palette) == [first <= i < first + days for i in range(42)]

    def __str__(self) -> str:
        return f"grid {self.rect}, band {self.band}, lines x {self.vlines} y {self.hlines}"


# --- windows ----------------------------------------------------------------------------
class Window:
    """A top-level window of the program, read through Xlib."""

    def __init__(self, run: "Run", wid: int):
        self.run = run
        self.id = wid
        self.x = run.x.create_resource_object("window", wid)

    def _property(self, name: str):
        try:
            prop = self.x.get_full_property(self.run.atom(name), X.AnyPropertyType)
        except XError:
            return None
        return prop.value if prop else None

    def title(self) -> str:
        value = self._property("_NET_WM_NAME")
        if value is None:
            return ""
        return value.decode("utf-8", "replace") if isinstance(value, bytes) else str(value)

    def mapped(self) -> bool:
        try:
            return self.x.get_attributes().map_state == X.IsViewable
        except XError:
            return False

    def client(self) -> Rect | None:
        """The client area on the screen."""
        try:
            g = self.x.get_geometry()
            at = self.run.root.translate_coords(self.x, 0, 0)
        except XError:
            return None
        return Rect(at.x, at.y, g.width, g.height)

    def frame(self) -> Rect | None:
        """The outer rectangle: the client area with the window manager's frame."""
        c = self.client()
        extents = self._property("_NET_FRAME_EXTENTS")
        if c is None or extents is None or len(extents) != 4:
            return None
        left, right, top, bottom = (int(v) for v in extents)
        return Rect(c.x - left, c.y - top, c.w + left + right, c.h + top + bottom)

    def states(self) -> set[str]:
        value = self._property("_NET_WM_STATE")
        return {self.run.x.get_atom_name(a) for a in value} if value is not None else set()

    def maximized(self) -> bool:
        return "_NET_WM_STATE_MAXIMIZED_HORZ" in self.states()

    def allowed_actions(self) -> set[str]:
        value = self._property("_NET_WM_ALLOWED_ACTIONS")
        return {self.run.x.get_atom_name(a) for a in value} if value is not None else set()

    def icon_sizes(self) -> list[tuple[int, int]]:
        value = self._property("_NET_WM_ICON")
        sizes, i = [], 0
        while value is not None and i + 2 <= len(value):
            w, h = int(value[i]), int(value[i + 1])
            sizes.append((w, h))
            i += 2 + w * h
        return sizes

    def wm_class(self) -> tuple[str, str] | None:
        try:
            return self.x.get_wm_class()
        except XError:
            return None

    def __str__(self) -> str:
        return hex(self.id)


# --- the program ------------------------------------------------------------------------
class App:
    """One started program: its process, its log and its two windows."""

    def __init__(self, run: "Run", process: subprocess.Popen, log: Path, label: str):
        self.run = run
        self.process = process
        self.log = log
        self.label = label
        self.main: Window | None = None
        self.info: Window | None = None
        self.errors = log  # where its standard error goes

    @property
    def pid(self) -> int:
        return self.process.pid

    def alive(self) -> bool:
        return self.process.poll() is None

    def windows(self) -> tuple[Window | None, Window | None]:
        """Its main and information windows, mapped or not, from the window manager's list."""
        main = info = None
        for wid in self.run.client_list():
            w = Window(self.run, wid)
            pid = w._property("_NET_WM_PID")
            if pid is None or int(pid[0]) != self.pid:
                continue
            name = w.title()
            if name.startswith(MAIN_TITLE):
                main = w
            elif name.endswith(INFO_TITLE):
                info = w
        return main, info

    def wait_main(self, seconds: float = 30) -> bool:
        def found():
            main, _ = self.windows()
            if main is not None and main.mapped():
                self.main = main
                return True
            return not self.alive() and None
        return bool(wait_until(found, seconds, 0.05))

    def wait_windows(self, seconds: float = 60) -> bool:
        """Both windows shown, the font listing over (the information window's caption then
        starts with ↓)."""
        def found():
            main, info = self.windows()
            if main and info and main.mapped() and info.mapped() and info.title().startswith("↓"):
                self.main, self.info = main, info
                return True
            return not self.alive() and None
        return bool(wait_until(found, seconds, 0.05))

    def title(self) -> str:
        return self.main.title() if self.main else ""

    def day_text(self) -> str:
        """The title's day, without the caption: "2024年2月14日 星期三  甲辰(龙) 正月初五"."""
        m = re.fullmatch(re.escape(MAIN_TITLE) + r" - \[(.*)\]", self.title())
        return m.group(1) if m else ""

    def info_text(self, seconds: float = 5) -> str:
        """The information window's text as a user copies it (a click into it, Ctrl+A,
        Ctrl+C), read back from the clipboard with CR LF as LF; "" when nothing came."""
        frame = self.info.client()
        if not frame:
            return ""
        tool("xdotool", "mousemove", "--sync", str(frame.x + frame.w // 2), str(frame.y + frame.h // 2),
             "click", "1")
        tool("xdotool", "key", "--clearmodifiers", "ctrl+a", "ctrl+c")
        text = wait_until(lambda: tool("xclip", "-selection", "clipboard", "-o", timeout=5), seconds)
        return (text or "").replace("\r\n", "\n")

    def expect_title(self, day: str, what: str, seconds: float = 10) -> bool:
        ok = wait_until(lambda: self.day_text() == day, seconds)
        return self.run.check(ok, f"{self.label}title after {what}: {day}",
                              f"{self.label}title after {what}: '{self.title()}', expected '{day}'")

    def activate(self) -> None:
        tool("xdotool", "windowactivate", "--sync", str(self.main.id))

    def move(self, x: int, y: int, seconds: float = 10) -> bool:
        """Moves the main window's frame to x, y on the screen and waits until it is there.
        xdotool places the client area, so the frame's extents are added. Asked again
        while it is elsewhere: a window still settling after its start (framed late on a
        busy machine, then placed by the program) can undo the first request."""
        def there() -> bool:
            c, f = self.main.client(), self.main.frame()
            if c is None or f is None:
                return False
            if (f.x, f.y) == (x, y):
                return True
            tool("xdotool", "windowmove", str(self.main.id), str(x + c.x - f.x), str(y + c.y - f.y))
            return bool(wait_until(lambda: (g := self.main.frame()) is not None and (g.x, g.y) == (x, y),
                                   0.5))
        return bool(wait_until(there, seconds, 0))

    def key(self, *keys: str, repeat: int = 1, delay_ms: int = 30) -> None:
        args = ["xdotool", "key", "--clearmodifiers"]
        if repeat > 1:
            args += ["--repeat", str(repeat), "--delay", str(delay_ms)]
        tool(*args, *keys)

    def type(self, text: str) -> None:
        tool("xdotool", "type", "--clearmodifiers", "--delay", "30", text)

    def wait_active(self, title: str, seconds: float = 10) -> Window | None:
        """The program's window with that title once the window manager has made it active
        (a dialog the program opened, say); None when none is within the time."""
        def active():
            wid = self.run.active_window()
            if wid is None or not self.owns(wid):
                return None
            w = Window(self.run, wid)
            return w if w.title() == title else None
        return wait_until(active, seconds)

    def owns(self, wid: int) -> bool:
        """Whether the window is one of this program's (by its _NET_WM_PID)."""
        pid = Window(self.run, wid)._property("_NET_WM_PID")
        return pid is not None and int(pid[0]) == self.pid

    def click(self, x: int, y: int, button: int = 1) -> None:
        tool("xdotool", "mousemove", str(x), str(y), "click", str(button))

    def grid(self, shot: Shot) -> Grid | None:
        return shot.grid(self.main.client(), self.run.palette)

    def month_shot(self, name: str | None, year: int, month: int,
                   seconds: float = 30) -> tuple[Shot, Grid] | None:
        """The screen and its grid once the main window has stopped changing and the grid,
        complete, shows that month's days (saved under the name given); None when it did
        not within the time."""
        def ready(shot: Shot) -> bool:
            grid = self.grid(shot)
            return bool(grid and grid.complete() and grid.shows_month(shot, self.run.palette, year, month))
        shot = self.run.settled_shot(name, within=self.main.client(), ready=ready, seconds=seconds)
        return (shot, self.grid(shot)) if shot is not None else None

    def answers(self, seconds: float = 30) -> bool:
        """Whether the program answers the window manager's ping (_NET_WM_PING) on its main
        window within the time. It reads its X events in order, so an answer means it has
        taken in every key, click and move sent before: a busy program has caught up."""
        from Xlib.protocol import event as xevent
        if self.main is None:
            return False
        x = xdisplay.Display(self.run.display)  # its own connection: only the answer arrives
        try:
            root = x.screen().root
            # The answer goes to the root window for those who watch its structure.
            root.change_attributes(event_mask=X.StructureNotifyMask)
            protocols, ping = x.intern_atom("WM_PROTOCOLS"), x.intern_atom("_NET_WM_PING")
            token = time.monotonic_ns() & 0xFFFFFFFF
            window = x.create_resource_object("window", self.main.id)
            window.send_event(xevent.ClientMessage(
                window=window, client_type=protocols,
                data=(32, [ping, X.CurrentTime, self.main.id, token, 0])), event_mask=X.NoEventMask)
            x.flush()

            def answered():
                while x.pending_events():
                    e = x.next_event()
                    if (e.type == X.ClientMessage and e.client_type == protocols
                            and e.data[1][0] == ping and e.data[1][3] == token):
                        return True
                return False
            return bool(wait_until(answered, seconds, 0.005))
        finally:
            x.close()

    def wait_exit(self, seconds: float) -> int | None:
        """Waits for the process to end; its exit status, None when it is still running."""
        try:
            return self.process.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            return None

    def close(self, seconds: float = 20) -> int | None:
        """Asks the window manager to close the main window (a user's close) and waits for
        the end; checks the exit status is 0. Returns the status, None when it did not end."""
        if self.alive() and self.main is not None:
            tool("wmctrl", "-i", "-c", hex(self.main.id))
        try:
            status = self.process.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            self.run.fail(f"{self.label}the program did not end after its main window was closed")
            return None
        self.run.check(status == 0, f"{self.label}closing the main window ends the program with status 0",
                       f"{self.label}the program ended with status {status}")
        return status

    def log_text(self) -> str:
        try:
            return self.log.read_text(encoding="utf-8", errors="replace")
        except OSError:
            return ""


def _die_with_us() -> None:
    """In a child before it runs: it is sent SIGTERM when the script ends, however it ends.
    A script killed outright (a test's timeout) would otherwise leave its X server, window
    manager and program behind, each in a session of its own."""
    import ctypes
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def bus_environment(work: Path) -> dict[str, str]:
    """The environment of a session bus of a run's own (dbus-run-session): this one with a
    runtime directory of the run's own. The accessibility bus that the session bus starts
    listens at $XDG_RUNTIME_DIR/at-spi/bus, and without XDG_RUNTIME_DIR at
    ~/.cache/at-spi/bus: one path for every run of the user at once, where each run's
    accessibility bus takes the path from the one before and the programs of the others
    join a bus their scripts never see."""
    runtime = work / "bus-runtime"
    if len(os.fsencode(runtime / "at-spi" / "bus")) > 100:  # sockaddr_un holds 107 bytes
        runtime = Path(tempfile.mkdtemp(prefix="calendar-bus-"))
    runtime.mkdir(mode=0o700, parents=True, exist_ok=True)
    return {**os.environ, "XDG_RUNTIME_DIR": str(runtime)}


def own_session_bus() -> None:
    """Runs the script again under a session bus of its own, which ends with it (and with
    it the accessibility bus it starts); the script gives the program the same bus."""
    if os.environ.get("CALENDAR_E2E_OWN_BUS") == "1":
        return
    work = Path(sys.argv[sys.argv.index("--work") + 1]) if "--work" in sys.argv[:-1] else \
        Path(tempfile.mkdtemp(prefix="calendar-e2e-"))
    env = {**bus_environment(work), "CALENDAR_E2E_OWN_BUS": "1"}
    os.execvpe("dbus-run-session", ["dbus-run-session", "--", sys.executable, *sys.argv], env)


def faketime_library() -> str | None:
    for candidate in sorted(Path("/usr/lib").glob("*/faketime/libfaketime.so.1")):
        return str(candidate)
    return None


def epoch_noon(year: int, month: int, day: int) -> int:
    """Seconds since 1970 of noon (UTC) on a proleptic Gregorian date of any year."""
    def days(y, m, d):
        p = y - 1
        leap = (y % 4 == 0 and y % 100 != 0) or y % 400 == 0
        lengths = [31, 29 if leap else 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31]
        return 365 * p + p // 4 - p // 100 + p // 400 + sum(lengths[:m - 1]) + d - 1
    return (days(year, month, day) - days(1970, 1, 1)) * 86400 + 12 * 3600


def fake_clock(moment: str) -> dict[str, str]:
    """libfaketime's settings for a clock that starts at a moment and runs on:
    "2024-02-14 10:00:00", or a date of any year ("40000-06-01", taken at noon UTC).
    Its absolute form parses four-digit years only; others go as seconds since 1970."""
    m = re.fullmatch(r"(\d+)-(\d\d)-(\d\d)", moment)
    if m and len(m.group(1)) != 4:
        return {"FAKETIME": f"@{epoch_noon(*map(int, m.groups()))}", "FAKETIME_FMT": "%s"}
    if m:
        moment += " 12:00:00"
    return {"FAKETIME": f"@{moment}", "FAKETIME_FMT": "%Y-%m-%d %T"}


# --- one run: display, window manager, processes, checks --------------------------------
class Run:
    """The display, window manager, scratch directories and check tally of one script."""

    def __init__(self, description: str, screen: str = "1024x768", argv: list[str] | None = None,
                 extra_args: Callable[[argparse.ArgumentParser], None] | None = None):
        parser = argparse.ArgumentParser(description=description)
        parser.add_argument("--program", help="the program under test")
        parser.add_argument("--palette", help="the build's palette tool (prints the grid's colours)")
        parser.add_argument("--work", help="work directory (default: a new temporary one)")
        if extra_args:
            extra_args(parser)
        self.args = parser.parse_args(argv)
        self.program = self.args.program
        self.work = Path(self.args.work or tempfile.mkdtemp(prefix="calendar-e2e-"))
        self.work.mkdir(parents=True, exist_ok=True)
        # A work directory used before holds that run's settings and logs: not this run's.
        for old in list(self.work.glob("*.log")):
            old.unlink()
        for sub in ("config", "runtime", "wm-home", "home"):
            shutil.rmtree(self.work / sub, ignore_errors=True)
        self.failures = 0
        self.processes: list[subprocess.Popen] = []
        self.apps: list[App] = []
        self.palette = Palette.load(self.args.palette) if self.args.palette else None
        self.screen = tuple(int(v) for v in screen.split("x"))
        signal.signal(signal.SIGTERM, lambda *_: self._stop_and_exit(1))
        # A script that dies of an exception leaves no server or program behind either.
        atexit.register(self._stop)
        self.display = self._start_display(screen)
        os.environ["DISPLAY"] = self.display  # for xdotool and wmctrl
        self.x = xdisplay.Display(self.display)
        self.root = self.x.screen().root
        self._atoms: dict[str, int] = {}
        self.locales = self._locales()
        self.wm = self._start_window_manager()

    # -- checks --
    def pass_(self, message: str) -> None:
        print(f"ok: {message}", flush=True)

    def fail(self, message: str) -> None:
        print(f"FAIL: {message}", flush=True)
        self.failures += 1

    def check(self, ok: object, passed: str, failed: str | None = None) -> bool:
        if ok:
            self.pass_(passed)
        else:
            self.fail(failed or passed)
        return bool(ok)

    def abort(self, message: str) -> None:
        """A failure after which the script cannot go on."""
        self.fail(message)
        self.finish()

    # -- X --
    def atom(self, name: str) -> int:
        if name not in self._atoms:
            self._atoms[name] = self.x.intern_atom(name)
        return self._atoms[name]

    def client_list(self) -> list[int]:
        prop = self.root.get_full_property(self.atom("_NET_CLIENT_LIST"), X.AnyPropertyType)
        return [int(w) for w in prop.value] if prop else []

    def active_window(self) -> int | None:
        """The id of the window the window manager has made active, None when none is."""
        prop = self.root.get_full_property(self.atom("_NET_ACTIVE_WINDOW"), X.AnyPropertyType)
        return int(prop.value[0]) if prop and len(prop.value) and prop.value[0] else None

    def shot(self, name: str | None = None) -> Shot:
        """A screenshot of the whole screen, held in memory; saved in the work directory
        under the name given, for a person to look at."""
        self.x.sync()
        image = ImageGrab.grab(xdisplay=self.display).convert("RGB")
        shot = Shot(np.asarray(image))
        if name:
            shot.save(self.work / f"{name}.png")
        return shot

    def settled_shot(self, name: str | None = None, within: Rect | None = None,
                     ready: Callable[[Shot], object] | None = None, seconds: float = 30,
                     step: float = 0.1) -> Shot | None:
        """A screenshot once the screen has stopped changing (two taken a step apart alike,
        within a rectangle when one is given) and shows what `ready` asks of it; saved like
        `shot`. A busy machine can paint late, long after the title changed. None when the
        time runs out, the last screenshot then saved all the same."""
        last: list[Shot] = []

        def settled():
            shot = self.shot()
            before = last[-1] if last else None
            last[:] = [shot]
            if before is None:
                return False
            a, b = (before.area(within), shot.area(within)) if within else (before.pixels, shot.pixels)
            return np.array_equal(a, b) and (ready is None or bool(ready(shot)))
        ok = wait_until(settled, seconds, step)
        if name:
            last[-1].save(self.work / f"{name}.png")
        return last[-1] if ok else None

    def extra_display(self, screen: str = "800x600") -> str:
        """A second X server of this run (no window manager), for a program that must open
        on another display; ends with the run."""
        return self._start_display(screen, log="xvfb-extra.txt")

    def _start_display(self, screen: str, log: str = "xvfb.txt") -> str:
        """An X server on a number it picked itself (-displayfd): a number another server
        holds is never used, so no other run's windows are ever touched."""
        if shutil.which("Xvfb") is None:
            print("SKIP: Xvfb is not installed")
            sys.exit(SKIP)
        read_end, write_end = os.pipe()
        log_path = self.work / log
        log = open(log_path, "w")
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{screen}x24",
                                 "-nolisten", "tcp", "-noreset"], stdout=log, stderr=log,
                                pass_fds=(write_end,), start_new_session=True,
                                preexec_fn=_die_with_us)
        self.processes.append(xvfb)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 30
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        if not number.strip().isdigit():
            print(f"FAIL: Xvfb did not start: {log_path.read_text()}")
            self._stop_and_exit(1)
        return f":{int(number)}"

    def _start_window_manager(self) -> subprocess.Popen:
        """openbox with a scratch home, so nothing it does reaches the user's files; waits
        until it manages the screen (it announces itself before it can, and a window
        mapped in between is never managed: the work area is set once it can)."""
        home = self.work / "wm-home"
        for sub in (".config/openbox", ".cache", ".local/share"):
            (home / sub).mkdir(parents=True, exist_ok=True)
        # Clicks on the desktop open openbox's root menu: harmless entries only.
        (home / ".config/openbox/menu.xml").write_text(
            '<?xml version="1.0" encoding="UTF-8"?>\n'
            '<openbox_menu xmlns="http://openbox.org/"><menu id="root-menu" label="test">'
            '<item label="nothing"/></menu></openbox_menu>\n')
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "DISPLAY": self.display,
               "HOME": str(home), "XDG_CONFIG_HOME": str(home / ".config"),
               "XDG_CACHE_HOME": str(home / ".cache"), "XDG_DATA_HOME": str(home / ".local/share"),
               **TOOL_ENV}
        log = open(self.work / "openbox.txt", "w")
        wm = subprocess.Popen(["openbox"], env=env, stdout=log, stderr=log, start_new_session=True,
                                preexec_fn=_die_with_us)
        self.processes.append(wm)

        def ready():
            for name in ("_NET_SUPPORTING_WM_CHECK", "_NET_WORKAREA"):
                if not self.root.get_full_property(self.atom(name), X.AnyPropertyType):
                    return False
            return True
        if not wait_until(ready, 30, 0.05):
            self.abort("openbox did not start")
        return wm

    def _locales(self) -> dict[str, str]:
        """LOCPATH for the program's locales: zh_CN.UTF-8 is compiled into the work
        directory when the system has not got it (localedef needs no root for that)."""
        have = tool("locale", "-a").lower().split()
        if "zh_cn.utf8" in have:
            return {}
        target = self.work.parent / "locale"
        if not (target / "zh_CN.UTF-8").is_dir():
            scratch = Path(tempfile.mkdtemp(dir=self.work.parent, prefix=".locale-"))
            subprocess.run(["localedef", "-i", "zh_CN", "-f", "UTF-8", str(scratch / "zh_CN.UTF-8")],
                           capture_output=True)
            if not (scratch / "zh_CN.UTF-8").is_dir():
                self.abort("the locale zh_CN.UTF-8 is missing and localedef cannot make it")
            try:
                scratch.rename(target)  # another test may have made it meanwhile
            except OSError:
                shutil.rmtree(scratch, ignore_errors=True)
        return {"LOCPATH": str(target)}

    # -- the program --
    def program_env(self, lang: str, extra: dict | None = None) -> dict[str, str]:
        keep = ("PATH", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS")
        env = {k: os.environ[k] for k in keep if k in os.environ}
        runtime = self.work / "runtime"
        runtime.mkdir(mode=0o700, exist_ok=True)
        home = self.work / "home"
        home.mkdir(exist_ok=True)
        env.update({
            "DISPLAY": self.display,
            "HOME": str(home),
            "LANG": lang, "LC_ALL": lang,
            # Settings and the one-instance socket of the run's own.
            "XDG_CONFIG_HOME": str(self.work / "config"),
            "XDG_DATA_HOME": str(home / "data"),
            "XDG_RUNTIME_DIR": str(runtime),
            # No session bus: a program must not autolaunch one that outlives the run.
            "DBUS_SESSION_BUS_ADDRESS": f"unix:path={self.work}/no-bus",
            # Nor the machine's system bus: a script gives one of its own where it needs it.
            "DBUS_SYSTEM_BUS_ADDRESS": f"unix:path={self.work}/no-system-bus",
            "QT_QPA_PLATFORM": "xcb",
            "BROWSER": "true",
            **self.locales,
        })
        env.update(extra or {})
        return env

    def start(self, lang: str = "zh_CN.UTF-8", clock: str | None = "2024-02-14 10:00:00",
              env: dict | None = None, label: str = "", log: str = "program",
              program: str | None = None, errors: str | None = None) -> App:
        """Starts the program in a locale, with a faked clock that starts at `clock` and runs
        on (None: the real clock), and returns it; its output goes to WORK/LOG.log, its
        standard error too unless `errors` names a log of its own (App.errors)."""
        extra = dict(env or {})
        if clock is not None:
            library = faketime_library()
            if library is None:
                self.abort("libfaketime is not installed")
            # Preloaded directly: faketime's wrapper keeps a semaphore per process id that
            # a killed wrapper leaves behind for the next one with that id.
            extra.update({"LD_PRELOAD": library, "FAKETIME_DONT_FAKE_MONOTONIC": "1",
                          **fake_clock(clock)})
        path = self.work / f"{log}.log"
        out = open(path, "a")
        errors_path = self.work / f"{errors}.log" if errors else None
        err = open(errors_path, "a") if errors_path else subprocess.STDOUT
        process = subprocess.Popen([program or self.program], env=self.program_env(lang, extra),
                                   stdout=out, stderr=err, start_new_session=True,
                                preexec_fn=_die_with_us)
        self.processes.append(process)
        app = App(self, process, path, f"{label}: " if label else "")
        app.errors = errors_path or path
        self.apps.append(app)
        return app

    def start_shown(self, *args, **kwargs) -> App:
        """Starts the program and waits for both windows; a run that cannot show them ends."""
        app = self.start(*args, **kwargs)
        if not app.wait_windows():
            if app.alive():
                self.fail(f"{app.label}the windows did not appear")
            else:
                self.fail(f"{app.label}the program ended with status {app.process.returncode} before its windows appeared")
            print(app.log_text()[-3000:])
            self.finish()
        return app

    # -- the end --
    def _stop(self) -> None:
        for process in reversed(self.processes):
            if process.poll() is None:
                try:
                    os.killpg(process.pid, signal.SIGTERM)
                except OSError:
                    pass
        for process in reversed(self.processes):
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                try:
                    os.killpg(process.pid, signal.SIGKILL)
                except OSError:
                    pass
                process.wait()

    def _stop_and_exit(self, status: int) -> None:
        self._stop()
        sys.exit(status)

    def finish(self) -> None:
        """Ends every process of the run; a sanitizer report in any program log is a
        failure too, whether or not the script looked for one. Exits with the tally."""
        self._stop()
        for log in sorted(self.work.glob("*.log")):
            text = log.read_text(encoding="utf-8", errors="replace")
            if sanitizer_report(text):
                self.fail(f"sanitizer report in {log}:")
                print("\n".join(text.splitlines()[:60]))
        if self.failures:
            print(f"{self.failures} check(s) failed (work directory {self.work})")
            sys.exit(1)
        print("all checks passed")
        sys.exit(0)
