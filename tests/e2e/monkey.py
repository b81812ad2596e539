#!/usr/bin/env python3
"""Seeded random events against the program (zh_CN.UTF-8, today 14 February 2024 on a
clock that runs on), through xdotool and wmctrl: keys (arrows, pages, letters, menu
access keys, Escape, Return, Tab), clicks anywhere in both windows and on the desktop,
the menus, the toolbar pictures, the font box, the enlarge and information buttons,
wheel turns, moving, resizing, maximizing, minimizing and restoring both windows.

Every PROBE_EVERY events, and at the end, it checks that the program still answers: it
answers a ping once it has caught up with the events sent, the grid takes the focus, and
after Right the title must name another day within a second. Fails when a probe is not
answered, the program ends early, its main window is gone while the program runs on, it
exits with a status other than 0 when its main window is closed, or a sanitizer report
shows. The random keys can reach 日历 → 退出 (Alt+C, Up from the first item, Return): an
end with status 0 is then a proper one, and a new program (on fresh settings) takes the
remaining events.

The seed is printed first and every event goes to WORK/events.txt, so a failing run is
replayed with the same seed and count: --seed and --events, or MONKEY_SEED and
MONKEY_EVENTS in the environment (the defaults: a fresh seed, 3000 events).
"""

import os
import random
import shutil
import sys
import time
import traceback
from pathlib import Path

from e2e import Run, Window, tool, wait_until

PROBE_EVERY = 100
ANSWER_SECONDS = 1.0
FOCUS_SECONDS = 10.0
# How long a busy program may take to work off the events sent before a probe.
CATCH_UP_SECONDS = 60.0
# The upper band of the central widget (date text, pictures, font box) above the grid.
UPPER_BAND = 80
KEYS = ["Right", "Left", "Up", "Down", "Prior", "Next", "Home", "End", "a", "z", "5", "space",
        "Return", "Escape", "Tab", "shift+Right", "ctrl+Down", "shift+Prior", "Shift_L", "F2",
        "alt+c", "alt+v", "BackSpace", "Delete"]


def add_args(parser):
    env_seed, env_events = os.environ.get("MONKEY_SEED"), os.environ.get("MONKEY_EVENTS")
    parser.add_argument("--seed", type=int,
                        default=int(env_seed) if env_seed else random.SystemRandom().randrange(2**32),
                        help="the random seed (default: $MONKEY_SEED or a fresh one)")
    parser.add_argument("--events", type=int, default=int(env_events) if env_events else 3000,
                        help="how many events (default: $MONKEY_EVENTS or 3000)")


# The sanitizer build's test options, for a replay started by hand.
os.environ.setdefault("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=1:verify_asan_link_order=0")
os.environ.setdefault("LSAN_OPTIONS", f"suppressions={Path(__file__).resolve().parent.parent}"
                                      "/sanitizers.supp:print_suppressions=0")
os.environ.setdefault("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1")

# Room for the windows to be moved and resized about.
run = Run(__doc__, screen="1280x1024", extra_args=add_args)
if not run.program or not run.palette:
    run.abort("--program and --palette are needed")
seed, events = run.args.seed, run.args.events
log_path = run.work / "events.txt"
print(f"monkey: seed {seed}, {events} events, log {log_path}", flush=True)
rng = random.Random(seed)
log = open(log_path, "w", encoding="utf-8")
t0 = time.monotonic()

# Web links go to a browser that does nothing. A fixed start day makes a replay see the
# same months.
app = run.start_shown(env={"DEFAULT_BROWSER": "true"})
run.pass_(f"program started (pid {app.pid})")
# The two windows keep their ids for the whole run.
main, info = app.main, app.info
screen = run.screen


def note(index, text):
    log.write(f"{index}: {text} [{time.monotonic() - t0:.2f} s]\n")
    log.flush()


def geometry(window):
    """Client rectangle (x, y, w, h), or None when unmapped."""
    if not window.mapped():
        return None
    r = window.client()
    return (r.x, r.y, r.w, r.h) if r else None


def settled_geometry(window, seconds=3.0):
    """The client rectangle once two reads 0.1 s apart agree (a resize carried out), or the
    last read; None when unmapped."""
    last = geometry(window)
    end = time.monotonic() + seconds
    while last is not None and time.monotonic() < end:
        time.sleep(0.1)
        now = geometry(window)
        if now == last:
            return now
        last = now
    return last


def click(x, y, button=1):
    tool("xdotool", "mousemove", str(x), str(y), "click", "--delay", "0", str(button))


def key(name):
    tool("xdotool", "key", "--delay", "0", "--clearmodifiers", name)


def activate_main():
    tool("wmctrl", "-i", "-a", hex(main.id))


def focused():
    """The main window active, asking the window manager again while it is not. A dialog of
    the program (the date dialog, its message) is closed first with Escape, the front one
    first: the window manager activates a modal dialog in place of the window it belongs
    to, and keys the program takes in late can open one after the probe's own Escapes."""
    def active():
        shown = dialogs()
        if shown:
            tool("wmctrl", "-i", "-a", hex(shown[-1]))
            key("Escape")
            return False
        if run.active_window() == main.id:
            return True
        activate_main()
        return False
    return wait_until(active, FOCUS_SECONDS, 0.1)


def dialogs():
    """The program's windows shown besides its two."""
    return [wid for wid in run.client_list()
            if wid not in (main.id, info.id) and app.owns(wid) and Window(run, wid).mapped()]


def active_name():
    wid = run.active_window()
    return f"{hex(wid)} '{Window(run, wid).title()}'" if wid else "none"


def stable_day(seconds=10.0):
    """The title's day once it stops changing (queued events drained), or the last read."""
    last = app.day_text()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        time.sleep(0.2)
        now = app.day_text()
        if now == last:
            return now
        last = now
    return last


# The grid's header band lies a fixed distance below the client area's top: the menu bar
# and the upper band. It is the place to click for the focus (it selects nothing). The
# window's size follows its fonts, so the distance is read from the screen.
def grid_shown():
    grid = app.grid(run.shot())
    return grid if grid and grid.complete() else None


first_grid = wait_until(grid_shown, 30, 0.1)  # a busy machine paints late
if first_grid is None:
    run.abort(f"no grid header band in the main window {main.client()}; cannot aim at its controls")
band_top = first_grid.rect.y - main.client().y
menu_height = band_top - UPPER_BAND


def probe(index, attempts=3):
    """The program answers: Right on the grid moves the title to another day. A Right that
    did not reach the grid proves nothing: when the main window lost the focus meanwhile (the
    window manager, slow on a loaded machine, still carrying out a minimize the events
    asked for before the probe), when a dialog of the program took it, or when the click
    that gives the grid the focus was aimed from a geometry a resize was still changing (it
    lands beside the grid and the focus stays on the font box), the probe starts again, a
    bounded number of times. A program that stopped answering Right fails every attempt."""
    for attempt in range(attempts):
        failure = probe_once(index)
        if failure is None or not failure.startswith("title did not move"):
            return failure
        note(index, f"probe: Right did not reach the grid, again ({failure})")
    return failure


def probe_once(index):
    if not app.alive():
        return "the program is gone"
    if main.client() is None:
        # The main window no longer exists (an unmapped one still has a geometry): 退出
        # destroys it a moment before the process ends. A ping cannot be answered then, so
        # the end is waited for instead; a program that stays without its window fails.
        if app.wait_exit(CATCH_UP_SECONDS) is not None:
            return "the program is gone"
        return (f"the main window is closed but the program has not ended within "
                f"{CATCH_UP_SECONDS} s")
    key("Escape")
    key("Escape")
    activate_main()
    focus_start = time.monotonic()
    # Let the restore settle (the information window comes back with it).
    if not focused():
        return (f"the main window does not take the focus after a restore (active window "
                f"{active_name()}, dialogs {[hex(w) for w in dialogs()]})")
    if not app.answers(CATCH_UP_SECONDS):
        return f"the program does not answer a ping within {CATCH_UP_SECONDS} s"
    if dialogs() and not focused():
        return (f"the main window does not take the focus after its dialog (active window "
                f"{active_name()}, dialogs {[hex(w) for w in dialogs()]})")
    stable_day()
    g = settled_geometry(main)
    if g is None:
        return "the main window is unmapped after a restore"
    x, y, w, h = g
    if x < 0 or y < 0 or x + min(w, 300) > screen[0] or y + band_top + 10 > screen[1]:
        # Back on the screen, where the grid can be clicked.
        tool("xdotool", "windowmove", str(main.id), "20", "40")

        def on_screen():
            g = geometry(main)
            return g and g[0] >= 0 and g[1] >= 0 and g[1] + band_top + 10 <= screen[1]
        wait_until(on_screen, 10, 0.1)
        x, y, w, h = geometry(main) or (x, y, w, h)
    # The information window stays above the main window and may lie over the band:
    # click beside it.
    band_y = y + band_top + 3
    gi = geometry(info)
    covered = lambda px: gi and gi[0] - 2 <= px < gi[0] + gi[2] + 2 and gi[1] - 25 <= band_y < gi[1] + gi[3] + 6
    free = [px for px in range(x + 4, x + min(w, screen[0] - x) - 4, 8) if not covered(px)]
    if not free:
        note(index, "probe: the information window covers the header band, moved aside")
        tool("xdotool", "windowmove", str(info.id), str(screen[0] - 60), str(screen[1] - 60))

        def aside():
            g = geometry(info)
            return not g or g[0] >= screen[0] - 61
        wait_until(aside, 5, 0.1)
        free = [x + min(w, screen[0] - x) // 2]
    click(free[len(free) // 2], band_y)
    if not focused():
        return f"the main window does not keep the focus (active window {active_name()})"
    # Right is timed from here: the click and everything before it taken in.
    if not app.answers(CATCH_UP_SECONDS):
        return f"the program does not answer a ping within {CATCH_UP_SECONDS} s"
    before = stable_day()
    if not before:
        return f"title does not name a day: {app.title()!r}"
    key("Right")
    start = time.monotonic()
    if wait_until(lambda: app.day_text() not in ("", before), ANSWER_SECONDS, 0.02):
        note(index, f"probe ok: {before} -> {app.day_text()} ({time.monotonic() - start:.3f} s; "
                    f"focus after {start - focus_start:.1f} s)")
        return None
    return (f"title did not move to another day within {ANSWER_SECONDS} s after Right: "
            f"{before!r} -> {app.title()!r}; active window {active_name()}, main {main}")


def central(g):
    """Client rectangle of the main window's central widget."""
    x, y, w, h = g
    return x, y + menu_height, w, h - menu_height


def event(index, rng):
    kind = rng.choices(
        ["key", "grid", "anywhere_main", "upper_band", "menu_bar", "menu_keys", "toolbar",
         "combo", "enlarge", "info_button", "wheel", "info_click", "desktop", "move", "resize",
         "maximize", "minimize", "restore", "info_window", "info_minimize"],
        weights=[26, 14, 6, 6, 4, 4, 5, 4, 2, 2, 3, 5, 2, 3, 3, 1, 2, 3, 2, 1])[0]
    gm = geometry(main) if kind not in ("key", "menu_keys", "info_click") else None
    gi = geometry(info) if kind in ("info_click", "desktop") else None
    if kind == "key":
        k = rng.choice(KEYS)
        note(index, f"key {k}")
        key(k)
    elif kind in ("grid", "anywhere_main", "upper_band") and gm:
        x, y, w, h = central(gm) if kind != "anywhere_main" else gm
        if kind == "grid":
            px, py = rng.randrange(w), UPPER_BAND + rng.randrange(max(1, h - UPPER_BAND))
        elif kind == "upper_band":
            px, py = rng.randrange(w), rng.randrange(UPPER_BAND)
        else:
            px, py = rng.randrange(w), rng.randrange(h)
        button = rng.choice([1, 1, 1, 3])
        note(index, f"{kind} click {button} at +{px}+{py} of {w}x{h}")
        click(x + px, y + py, button)
    elif kind == "menu_bar" and gm:
        x, y, w, h = gm
        px, py = rng.randrange(min(w, 260)), rng.randrange(max(1, menu_height))
        note(index, f"menu bar click at +{px}+{py}")
        click(x + px, y + py)
        if rng.random() < 0.7:
            # An item of the open menu, or nothing when the menu did not open there.
            dy = 10 + 22 * rng.randrange(5)
            note(index, f"  menu item click at +{px + 20}+{py + menu_height + dy}")
            time.sleep(0.05)
            click(x + px + 20, y + py + menu_height + dy)
    elif kind == "menu_keys":
        seq = [rng.choice(["alt+c", "alt+v"])] + [rng.choice(["Down", "Up", "Right", "Left"])
                                                  for _ in range(rng.randrange(4))]
        seq.append(rng.choice(["Return", "Return", "Escape"]))
        note(index, "menu keys " + " ".join(seq))
        for k in seq:
            key(k)
    elif kind == "toolbar" and gm:
        x, y, w, h = central(gm)
        i = rng.randrange(5)
        # Toolbar: 81 px wide, ends 8 px left of the font box, which ends 8 px from the edge.
        px, py = w - 105 - 8 - 8 - 81 + 16 * i + 8, 56 + 8
        note(index, f"toolbar picture {i} at +{px}+{py}")
        click(x + px, y + py)
    elif kind == "combo" and gm:
        x, y, w, h = central(gm)
        px, py = w - 8 - 52, 54 + 10
        seq = [rng.choice(["Down", "Up", "Next", "Prior", "End", "Home"]) for _ in range(rng.randrange(4))]
        seq.append(rng.choice(["Return", "Escape", "Return"]))
        note(index, f"font box at +{px}+{py}, then " + " ".join(seq))
        click(x + px, y + py)
        time.sleep(0.05)
        for k in seq:
            key(k)
    elif kind in ("enlarge", "info_button") and gm:
        x, y, w, h = central(gm)
        px = w - 34 + 8 if kind == "enlarge" else w - 17 + 8
        note(index, f"{kind} button at +{px}+8")
        click(x + px, y + 8)
    elif kind == "wheel" and gm:
        x, y, w, h = gm
        px, py = rng.randrange(w), rng.randrange(h)
        button = rng.choice([4, 5])
        note(index, f"wheel {button} at +{px}+{py}")
        click(x + px, y + py, button)
    elif kind == "info_click" and gi:
        x, y, w, h = gi
        px, py = rng.randrange(w), rng.randrange(h)
        button = rng.choice([1, 1, 3])
        note(index, f"info click {button} at +{px}+{py} of {w}x{h}")
        click(x + px, y + py, button)
    elif kind == "desktop":
        px, py = rng.randrange(screen[0]), rng.randrange(screen[1])
        inside = any(g and g[0] - 2 <= px < g[0] + g[2] + 2 and g[1] - 25 <= py < g[1] + g[3] + 6
                     for g in (gm, gi))
        if not inside:
            button = rng.choice([1, 2, 3])
            note(index, f"desktop click {button} at {px},{py}")
            click(px, py, button)
            if rng.random() < 0.5:
                note(index, "  Escape")
                key("Escape")
    elif kind == "move":
        px, py = rng.randrange(-200, screen[0]), rng.randrange(-100, screen[1])
        note(index, f"move main to {px},{py}")
        tool("xdotool", "windowmove", str(main.id), str(px), str(py))
    elif kind == "resize":
        w, h = rng.randrange(100, screen[0] + 200), rng.randrange(100, screen[1] + 200)
        note(index, f"resize main to {w}x{h}")
        tool("xdotool", "windowsize", str(main.id), str(w), str(h))
    elif kind == "maximize":
        note(index, "toggle maximized main")
        tool("wmctrl", "-i", "-r", hex(main.id), "-b", "toggle,maximized_vert,maximized_horz")
    elif kind == "minimize":
        note(index, "minimize main")
        tool("xdotool", "windowminimize", str(main.id))
    elif kind == "restore":
        note(index, "restore main")
        activate_main()
    elif kind == "info_window":
        if rng.random() < 0.5:
            px, py = rng.randrange(screen[0]), rng.randrange(screen[1])
            note(index, f"move info to {px},{py}")
            tool("xdotool", "windowmove", str(info.id), str(px), str(py))
        else:
            w, h = rng.randrange(50, 800), rng.randrange(50, 800)
            note(index, f"resize info to {w}x{h}")
            tool("xdotool", "windowsize", str(info.id), str(w), str(h))
    elif kind == "info_minimize":
        note(index, "minimize info")
        tool("xdotool", "windowminimize", str(info.id))
    else:
        note(index, f"{kind}: no window for it")


def quit_properly():
    return not app.alive() and app.process.returncode == 0


def start_again(index):
    """A new program, after 退出 ended the last one, on fresh settings: the saved ones may
    have the information window hidden, and the run starts from both windows shown."""
    global app, main, info
    note(index, "the program ended with status 0 (退出 from the random keys); started again")
    shutil.rmtree(run.work / "config", ignore_errors=True)
    app = run.start_shown(env={"DEFAULT_BROWSER": "true"})
    main, info = app.main, app.info
    run.pass_(f"退出 ended the program with status 0 before event {index}; started again (pid {app.pid})")


note(0, f"screen {screen}, main {geometry(main)}, menu bar {menu_height} px")
failure = None
index = 0
try:
    for index in range(1, events + 1):
        if quit_properly():
            start_again(index)
        if not app.alive():
            failure = "the program ended during the run"
            break
        # Each event draws from a generator of its own, seeded from the run's: what one
        # event draws depends on the windows' state at the time (a window may still be
        # minimizing), and the events after it stay the same in a replay all the same.
        event(index, random.Random(rng.getrandbits(64)))
        if index % PROBE_EVERY == 0 or index == events:
            failure = probe(index)
            if failure and quit_properly():
                start_again(index)
                failure = probe(index)
            if failure:
                break
except Exception:  # a tool that hung or failed: reported, and the run still ends cleanly
    failure = "the monkey itself failed:\n" + traceback.format_exc()

replay = (f"{sys.executable} {Path(__file__).resolve()} --program {run.program} "
          f"--palette {run.args.palette} --seed {seed} --events {events}")
if failure:
    note(index, "FAIL: " + failure)
    shot = run.shot("failure")
    run.fail(f"monkey run after event {index}: {failure} (seed {seed}, {events} events; "
             f"full log {log_path}, screen {shot.path})")
    if run.wm.poll() is not None:
        print(f"note: openbox had ended by then: {(run.work / 'openbox.txt').read_text()[-500:]}")
    print("last events:")
    log.flush()
    sys.stdout.writelines(log_path.read_text(encoding="utf-8").splitlines(keepends=True)[-30:])
else:
    run.pass_(f"{events} random events, the program answered every probe")
log.close()

if app.alive():
    app.close(seconds=60)
else:
    run.fail(f"the program ended by itself with status {app.process.returncode}")
print(f"seed {seed}, events {events}; replay: {replay}")
run.finish()
