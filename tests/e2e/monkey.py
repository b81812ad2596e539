#!/usr/bin/env python3
"""Seeded random events against the running program, through xdotool and wmctrl.

Events: keys (arrows, pages, letters, menu access keys, Escape, Return, Tab), clicks
anywhere in both windows and on the desktop, the menus, the toolbar pictures, the font
box, the enlarge and information buttons, wheel turns, moving, resizing, maximizing,
minimizing and restoring both windows. Every PROBE_EVERY events, and at the end, it
checks that the program still answers: the grid takes the focus, Right is pressed, and
the title must name the next day (by the navigation rules) within a second.

Prints the seed first; writes every event to the log, one line each, so a failing run
can be replayed with the same seed and count. Exit status 0 when the program answered
every probe and is still running, 1 otherwise.

Usage: monkey.py PID SEED EVENTS LOG
"""
import os
import random
import re
import subprocess
import sys
import time

PROBE_EVERY = 100
ANSWER_SECONDS = 1.0
# The upper band of the central widget (date text, pictures, font box) is 80 pixels high;
# the grid's header band below it is painted in this colour.
UPPER_BAND = 80
HEADER_BAND_RGB = "236,233,216"

pid, seed, events, log_path = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
rng = random.Random(seed)
t0 = time.monotonic()
log = open(log_path, "w", encoding="utf-8")
print(f"monkey: seed {seed}, {events} events, log {log_path}", flush=True)


def run(*args, check=False):
    return subprocess.run(args, capture_output=True, text=True, check=check).stdout


def note(index, text):
    log.write(f"{index}: {text} [{time.monotonic() - t0:.2f} s]\n")
    log.flush()


def alive():
    try:
        os.kill(pid, 0)
        return True
    except OSError:
        return False


def windows():
    """(main, info) window ids of the program, from wmctrl's list (names can be CJK)."""
    main = info = None
    for line in run("wmctrl", "-l", "-p").splitlines():
        parts = line.split(None, 4)
        if len(parts) < 5 or int(parts[2]) != pid:
            continue
        if parts[4].startswith("澄星万年历"):
            main = int(parts[0], 16)
        else:
            info = int(parts[0], 16)
    return main, info


def geometry(window):
    """Client rectangle (x, y, w, h), or None when unmapped."""
    out = run("xwininfo", "-id", str(window))
    if "IsViewable" not in out:
        return None
    values = {}
    for key, name in (("Absolute upper-left X", "x"), ("Absolute upper-left Y", "y"),
                      ("Width", "w"), ("Height", "h")):
        m = re.search(rf"{key}:\s+(-?\d+)", out)
        values[name] = int(m.group(1)) if m else 0
    return values["x"], values["y"], values["w"], values["h"]


def menu_bar_height(window, g):
    """The menu bar's height, from where the grid's header band starts in the window.

    The window's size follows its fonts, so it cannot be derived from the height."""
    out = run("import", "-window", str(window), "-crop", f"1x{g[3]}+2+0", "+repage", "txt:-")
    for line in out.splitlines():
        m = re.match(r"0,(\d+): .*srgb\(" + HEADER_BAND_RGB + r"\)", line)
        if m and int(m.group(1)) > UPPER_BAND:
            return int(m.group(1)) - UPPER_BAND
    return None


def active():
    out = run("xdotool", "getactivewindow").strip()
    return int(out) if out.isdigit() else None


def title(window):
    return run("xdotool", "getwindowname", str(window)).strip()


def click(x, y, button=1):
    run("xdotool", "mousemove", str(x), str(y), "click", "--delay", "0", str(button))


def key(name):
    run("xdotool", "key", "--delay", "0", "--clearmodifiers", name)


# --- the navigation rules, to predict the title after Right ---------------------------
def month_days(y, m):
    if m == 2:
        return 29 if (y % 4 == 0 and y % 100 != 0) or y % 400 == 0 else 28
    return 30 if m in (4, 6, 9, 11) else 31


def after_right(y, m, d):
    if d + 1 <= month_days(y, m):
        return y, m, d + 1
    m += 1
    if m > 12:
        m, y = 1, y + 1
        if y == 2050:
            y = 2049
        y = min(y, 9999)
    return y, m, 1


DAY_TEXT = re.compile(r"^澄星万年历 - \[(-?\d+)年(\d+)月(\d+)日")


def stable_title(window, seconds=10.0):
    """The title once it stops changing (queued events drained), or the last one read."""
    end = time.monotonic() + seconds
    last = title(window)
    while time.monotonic() < end:
        time.sleep(0.2)
        now = title(window)
        if now == last:
            return now
        last = now
    return last


def probe(index):
    """The program answers: Right on the grid moves the title to the next day."""
    if not alive():
        return "the program is gone"
    main, _ = windows()
    if main is None:
        return "no main window"
    key("Escape")
    key("Escape")
    run("wmctrl", "-i", "-a", hex(main))
    focus_start = time.monotonic()

    def focused():
        end = time.monotonic() + 5
        while active() != main and time.monotonic() < end:
            run("wmctrl", "-i", "-a", hex(main))
            time.sleep(0.1)
        return active() == main

    # Let the restore settle (the information window comes back with it).
    if not focused():
        return f"the main window does not take the focus after a restore (active window {active()})"
    stable_title(main)
    g = geometry(main)
    if g is None:
        return "the main window is unmapped after a restore"
    x, y, w, h = g
    if x < 0 or y < 0 or x + min(w, 300) > screen[0] or y + menu_height[0] + 90 > screen[1]:
        # Back on the screen, where the grid can be clicked.
        run("xdotool", "windowmove", str(main), "20", "40")
        end = time.monotonic() + 5
        while time.monotonic() < end:
            time.sleep(0.1)
            g = geometry(main)
            if g and g[0] >= 0 and g[1] >= 0 and g[1] + menu_height[0] + 90 <= screen[1]:
                break
        x, y, w, h = g or (x, y, w, h)
    # The header band of the grid takes the focus and selects nothing. The information
    # window stays above the main window and may lie over the band: click beside it.
    band_y = y + menu_height[0] + 80 + 3
    gi = geometry(info0) if info0 else None
    covered = lambda px: gi and gi[0] - 2 <= px < gi[0] + gi[2] + 2 and gi[1] - 25 <= band_y < gi[1] + gi[3] + 6
    free = [px for px in range(x + 4, x + min(w, screen[0] - x) - 4, 8) if not covered(px)]
    if not free:
        note(index, "probe: the information window covers the header band, moved aside")
        run("xdotool", "windowmove", str(info0), str(screen[0] - 60), str(screen[1] - 60))
        time.sleep(0.3)
        free = [x + min(w, screen[0] - x) // 2]
    click(free[len(free) // 2], band_y)
    time.sleep(0.2)
    if not focused():
        return f"the main window does not keep the focus (active window {active()})"
    before = stable_title(main)
    m = DAY_TEXT.match(before)
    if not m:
        return f"title does not name a day: {before!r}"
    expected = "%d年%d月%d日" % after_right(*map(int, m.groups()))
    key("Right")
    start = time.monotonic()
    while time.monotonic() - start < ANSWER_SECONDS:
        now = title(main)
        if now.startswith(f"澄星万年历 - [{expected}"):
            note(index, f"probe ok: {before} -> {now} ({time.monotonic() - start:.3f} s; "
                        f"focus after {start - focus_start:.1f} s)")
            return None
        time.sleep(0.02)
    return (f"title did not follow Right within {ANSWER_SECONDS} s: {before!r} -> {title(main)!r}, "
            f"expected {expected}; active window {active()}, main {main}")


# --- events ----------------------------------------------------------------------------
KEYS = ["Right", "Left", "Up", "Down", "Prior", "Next", "Home", "End", "a", "z", "5", "space",
        "Return", "Escape", "Tab", "shift+Right", "ctrl+Down", "shift+Prior", "Shift_L", "F2",
        "alt+c", "alt+v", "BackSpace", "Delete"]


def central(g):
    """Client rectangle of the main window's central widget."""
    x, y, w, h = g
    return x, y + menu_height[0], w, h - menu_height[0]


def event(index, main, info):
    kind = rng.choices(
        ["key", "grid", "anywhere_main", "upper_band", "menu_bar", "menu_keys", "toolbar",
         "combo", "enlarge", "info_button", "wheel", "info_click", "desktop", "move", "resize",
         "maximize", "minimize", "restore", "info_window", "info_minimize"],
        weights=[26, 14, 6, 6, 4, 4, 5, 4, 2, 2, 3, 5, 2, 3, 3, 1, 2, 3, 2, 1])[0]
    # Only the windows an event aims at are read back (each read is a process).
    gm = geometry(main) if main and kind not in ("key", "menu_keys", "info_click") else None
    gi = geometry(info) if info and kind in ("info_click", "desktop") else None
    if kind == "key":
        k = rng.choice(KEYS)
        note(index, f"key {k}")
        key(k)
    elif kind in ("grid", "anywhere_main", "upper_band") and gm:
        x, y, w, h = central(gm) if kind != "anywhere_main" else gm
        if kind == "grid":
            px, py = rng.randrange(w), 80 + rng.randrange(max(1, h - 80))
        elif kind == "upper_band":
            px, py = rng.randrange(w), rng.randrange(80)
        else:
            px, py = rng.randrange(w), rng.randrange(h)
        button = rng.choice([1, 1, 1, 3])
        note(index, f"{kind} click {button} at +{px}+{py} of {w}x{h}")
        click(x + px, y + py, button)
    elif kind == "menu_bar" and gm:
        x, y, w, h = gm
        px, py = rng.randrange(min(w, 260)), rng.randrange(max(1, menu_height[0]))
        note(index, f"menu bar click at +{px}+{py}")
        click(x + px, y + py)
        if rng.random() < 0.7:
            # An item of the open menu, or nothing when the menu did not open there.
            dy = 10 + 22 * rng.randrange(5)
            note(index, f"  menu item click at +{px + 20}+{py + menu_height[0] + dy}")
            time.sleep(0.05)
            click(x + px + 20, y + py + menu_height[0] + dy)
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
    elif kind == "move" and main:
        px, py = rng.randrange(-200, screen[0]), rng.randrange(-100, screen[1])
        note(index, f"move main to {px},{py}")
        run("xdotool", "windowmove", str(main), str(px), str(py))
    elif kind == "resize" and main:
        w, h = rng.randrange(100, screen[0] + 200), rng.randrange(100, screen[1] + 200)
        note(index, f"resize main to {w}x{h}")
        run("xdotool", "windowsize", str(main), str(w), str(h))
    elif kind == "maximize" and main:
        note(index, "toggle maximized main")
        run("wmctrl", "-i", "-r", hex(main), "-b", "toggle,maximized_vert,maximized_horz")
    elif kind == "minimize" and main:
        note(index, "minimize main")
        run("xdotool", "windowminimize", str(main))
    elif kind == "restore" and main:
        note(index, "restore main")
        run("wmctrl", "-i", "-a", hex(main))
    elif kind == "info_window" and info:
        if rng.random() < 0.5:
            px, py = rng.randrange(screen[0]), rng.randrange(screen[1])
            note(index, f"move info to {px},{py}")
            run("xdotool", "windowmove", str(info), str(px), str(py))
        else:
            w, h = rng.randrange(50, 800), rng.randrange(50, 800)
            note(index, f"resize info to {w}x{h}")
            run("xdotool", "windowsize", str(info), str(w), str(h))
    elif kind == "info_minimize" and info:
        note(index, "minimize info")
        run("xdotool", "windowminimize", str(info))
    else:
        note(index, f"{kind}: no window for it")


screen = tuple(int(v) for v in run("xdotool", "getdisplaygeometry").split())
# The two windows keep their ids for the whole run; a hidden window drops out of the
# window manager's list, so they are taken once, while both are shown.
main0, info0 = windows()
g0 = geometry(main0)
menu_height = [menu_bar_height(main0, g0)]
if menu_height[0] is None:
    print(f"monkey: no grid header band in the main window {g0}; cannot aim at its controls")
    sys.exit(1)
note(0, f"screen {screen}, main {g0}, menu bar {menu_height[0]} px")

failure = None
for index in range(1, events + 1):
    if not alive():
        failure = "the program ended during the run"
        break
    event(index, main0, info0)
    if index % PROBE_EVERY == 0 or index == events:
        failure = probe(index)
        if failure:
            break

if failure:
    note(index, "FAIL: " + failure)
    print(f"monkey: FAIL after event {index}: {failure}")
    print(f"monkey: replay with seed {seed} and {events} events; last events:")
    log.close()
    with open(log_path, encoding="utf-8") as f:
        lines = f.readlines()
    sys.stdout.writelines(lines[-30:])
    sys.exit(1)
print(f"monkey: {events} events, every probe answered (seed {seed})")
sys.exit(0)
