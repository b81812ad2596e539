#!/usr/bin/env python3
"""How the windows sit on a 1024 x 768 screen and what the program keeps between runs:
at scale factor 2 the main window is whole on the screen and the information window,
too wide to dock beside it, over its right part and whole on the screen as well; under zh_CN.UTF-8 and C.UTF-8 the information window
offers no maximize, "←" and "↗" on a maximized main window restore it first and then
act, "↙" gives back the normal size, and a hidden information window stays hidden after
a restart until "→" shows it; the enlarged state with its size survives a restart; and
midnight moves today on without any input. Screenshots are left in the work directory."""

import math
import shutil
import time
from datetime import datetime, timedelta
from typing import Callable

import numpy as np

from e2e import Rect, Run, tool, wait_until

run = Run(__doc__)
SCREEN_W, SCREEN_H = run.screen
# How long each start took until its main window was mapped: the midnight run starts its
# clock that much (and more) before midnight.
startups: list[float] = []


def start(lang: str = "zh_CN.UTF-8", info_shown: bool = True, **kwargs):
    """Starts the program and waits for its main window and, unless a kept setting hides
    it, the information window with the font listing over."""
    began = time.monotonic()
    app = run.start(lang=lang, **kwargs)
    if app.wait_main(60):
        startups.append(time.monotonic() - began)
        if not info_shown or app.wait_windows(60):
            return app
    run.fail(f"{lang}: the windows did not appear" if app.alive() else
             f"{lang}: the program ended with status {app.process.returncode} before its windows appeared")
    print(app.log_text()[-3000:])
    run.finish()


def fresh_settings() -> None:
    shutil.rmtree(run.work / "config", ignore_errors=True)


def on_screen(r: Rect | None) -> bool:
    return bool(r) and r.x >= 0 and r.y >= 0 and r.x + r.w <= SCREEN_W and r.y + r.h <= SCREEN_H


def width(window) -> int | None:
    """The client area's width, None once the window is gone."""
    client = window.client()
    return client.w if client else None


def docked(app) -> bool:
    m, i = app.main.frame(), app.info.frame()
    return bool(m and i and i.x == m.x + m.w and i.y == m.y and i.h == m.h)


def steady(window, seconds: float = 10) -> bool:
    """Waits until the window's frame has not moved nor changed size for a few polls."""
    last, same = [None], [0]

    def still():
        now = window.frame()
        same[0] = same[0] + 1 if now == last[0] else 0
        last[0] = now
        return same[0] >= 6
    return bool(wait_until(still, seconds, 0.05))


def command_buttons(shot, client: Rect, below: int) -> tuple[Rect, Rect] | None:
    """Command1 and Command2, the two push buttons at the client area's top-right corner
    (the menu bar above them, the grid below), found by their borders: runs of pixels
    darker than the window's background down a column, starting at the same row, the
    highest there. The window's height above the grid follows its fonts, so they are
    looked for, never placed. The strip looked in holds both buttons but not the title
    left of them."""
    strip = Rect(client.x + client.w - 64, client.y, 64, below - client.y)
    grey = shot.area(strip).mean(axis=2)
    values, counts = np.unique(grey.astype(int), return_counts=True)
    dark = grey <= values[counts.argmax()] - 40
    runs = []  # (top row, bottom row, column) of each vertical dark run of 8 or more
    for x in range(strip.w):
        column = np.concatenate(([False], dark[:, x], [False])).astype(int)
        edges = np.flatnonzero(np.diff(column))
        runs += [(int(a), int(b) - 1, x) for a, b in zip(edges[::2], edges[1::2]) if b - a >= 8]
    if not runs:
        return None
    top = min(r[0] for r in runs)
    level = [r for r in runs if abs(r[0] - top) <= 2]
    borders: list[list[int]] = []  # adjacent columns make one border
    for _, _, x in sorted(level, key=lambda r: r[2]):
        if borders and x == borders[-1][-1] + 1:
            borders[-1].append(x)
        else:
            borders.append([x])
    bottom = max(r[1] for r in level)
    boxes = [Rect(strip.x + a[-1], strip.y + top, b[0] - a[-1] + 1, bottom - top + 1)
             for a, b in zip(borders, borders[1:]) if b[0] - a[-1] >= 8]
    if len(boxes) < 2 or boxes[-1].x + boxes[-1].w < client.x + client.w - 3:
        return None
    return boxes[-2], boxes[-1]


def click_button(app, number: int) -> bool:
    """Clicks Command1 (↗/↙) or Command2 (←/→) where the screen shows it, once the program
    has taken in what came before and the main window has come to rest."""
    app.answers(10)
    steady(app.main)
    found = [None]

    def look():
        client = app.main.client()
        if client is None:
            return None
        shot = run.shot()
        grid = shot.grid(client, run.palette)
        found[0] = grid and command_buttons(shot, client, grid.rect.y)
        return found[0]
    if not wait_until(look, 10, 0.1):
        run.shot("no-buttons")
        run.fail(f"no buttons found at the top-right of the main window ({app.main.client()})")
        return False
    app.click(*found[0][number - 1].centre())
    return True


def maximize(app, tag: str) -> bool:
    tool("wmctrl", "-i", "-r", hex(app.main.id), "-b", "add,maximized_vert,maximized_horz")
    return run.check(wait_until(app.main.maximized, 10), f"{tag}: the main window is maximized",
                     f"{tag}: the window manager did not maximize the main window")


# --- scale factor 2 on 1024 x 768 -------------------------------------------------------
fresh_settings()
app = start("zh_CN.UTF-8", env={"QT_SCALE_FACTOR": "2"})
run.check(wait_until(lambda: on_screen(app.main.frame()), 10),
          f"scale 2: the main window is whole on the screen ({app.main.frame()})",
          f"scale 2: the main window leaves the screen ({app.main.frame()})")


# The pair is wider than the screen: the information window lies over the main window's
# right part, at the screen's right edge, as high as the main window. The one-pixel frame
# borders are half a pixel in Qt's scaled coordinates: at most one scaled pixel apart.
def over() -> bool:
    m, i = app.main.frame(), app.info.frame()
    return bool(m and i and on_screen(i) and 0 <= SCREEN_W - i.x - i.w <= 2 and i.x < m.x + m.w
                and i.y == m.y and i.h == m.h)


ok = wait_until(over, 10)
run.check(ok, f"scale 2: the information window is on the screen over the main window's right "
          f"part ({app.info.frame()}, main window {app.main.frame()})",
          f"scale 2: information window at {app.info.frame()}, main window at {app.main.frame()}")
run.shot("scale2")
app.close()

# --- the buttons from a maximized window, both locales ----------------------------------
for lang in ("zh_CN.UTF-8", "C.UTF-8"):
    tag = lang.split(".")[0]
    fresh_settings()
    app = start(lang)
    main, info = app.main, app.info
    steady(main)
    normal_width = width(main)  # the default width follows the grid's fonts

    actions = info.allowed_actions()
    run.check(not any("MAXIMIZE" in a for a in actions),
              f"{tag}: the information window offers no maximize",
              f"{tag}: the information window can be maximized: {sorted(actions)}")
    # The window manager may still draw a maximize button that does nothing: the title
    # bar is read back. Along its middle row the buttons stand at the right end, each a
    # box about 16 pixels wide that differs from the bar's background: how far from the
    # right end the first such pixel lies tells how many there are.
    frame, client = wait_until(info.frame, 5), info.client()
    shot = run.shot(f"info-title-{tag}")
    buttons_width = 0
    if frame and client:
        right = client.x + client.w - 2
        row = shot.area(Rect(right - 80, frame.y + (client.y - frame.y) // 2, 80, 1))[0]
        differs = np.flatnonzero(np.abs(row - row[0]).max(axis=1) > 0)
        buttons_width = len(row) - int(differs[0]) if len(differs) else 0
    run.check(0 < buttons_width <= 24,
              f"{tag}: the information window's title bar has one button, the close ({buttons_width} px of buttons)",
              f"{tag}: the information window's title bar has {buttons_width} px of buttons, not one close button")

    # ← on a maximized window: restored, the information window hidden, centred alone.
    maximize(app, tag)
    run.shot(f"maximized-{tag}")
    click_button(app, 2)

    def centred_alone() -> bool:
        m = main.frame()
        return bool(not main.maximized() and not info.mapped() and on_screen(m)
                    and abs(m.x - (SCREEN_W - m.w) // 2) <= 1 and abs(m.y - (SCREEN_H - m.h) // 2) <= 1)
    run.check(wait_until(centred_alone, 10),
              f"{tag}: ← on a maximized window restores it, hides the information window, centres it ({main.frame()})",
              f"{tag}: after ← from maximized: main {main.frame()}, states {sorted(main.states())}, "
              f"information window mapped: {info.mapped()}")
    run.shot(f"after-left-{tag}")

    click_button(app, 2)  # the information window back
    run.check(wait_until(info.mapped, 10), f"{tag}: → brings the information window back",
              f"{tag}: → did not bring the information window back")

    # ↗ on a maximized window: restored, then the pair enlarged on the screen, docked.
    maximize(app, tag)
    click_button(app, 1)

    def pair_enlarged() -> bool:
        m, i = main.frame(), info.frame()
        return bool(not main.maximized() and info.mapped() and m and m.w > 500
                    and on_screen(m) and on_screen(i) and docked(app))
    run.check(wait_until(pair_enlarged, 10),
              f"{tag}: ↗ on a maximized window restores it, then enlarges the pair on the screen ({main.frame()} + {info.frame()})",
              f"{tag}: after ↗ from maximized: main {main.frame()}, info {info.frame()}, states {sorted(main.states())}")
    run.shot(f"after-enlarge-{tag}")
    click_button(app, 1)  # ↙
    run.check(wait_until(lambda: width(main) == normal_width, 10),
              f"{tag}: ↙ gives back the normal size ({normal_width} wide)",
              f"{tag}: ↙ did not give back the normal size: {width(main)} wide, not {normal_width}")

    # Kept for the next start: the information window hidden.
    click_button(app, 2)
    run.check(wait_until(lambda: not info.mapped(), 10), f"{tag}: ← hides the information window",
              f"{tag}: ← did not hide the information window")
    app.close()
    kept = run.work / "config/Calendar/Calendar.conf"
    if kept.is_file():
        shutil.copy(kept, run.work / f"kept-{tag}.conf")

    app = start(lang, info_shown=False)
    # The kept setting is read before either window is shown, and the information window
    # would be mapped before the main window: a moment more shows it stays away.
    hidden = not wait_until(lambda: (w := app.windows()[1]) is not None and w.mapped(), 1)
    run.check(hidden, f"{tag}: the hidden information window stays hidden after a restart",
              f"{tag}: the information window is shown again after a restart")
    click_button(app, 2)

    def info_shown() -> bool:
        w = app.windows()[1]
        return bool(w and w.mapped() and w.title().startswith("↓"))
    run.check(wait_until(info_shown, 10), f"{tag}: and → shows it again",
              f"{tag}: → did not show the information window")
    app.close()

# --- the enlarged state kept: the same size after a restart, and ↙ the normal size -----
fresh_settings()
app = start("zh_CN.UTF-8")
steady(app.main)
normal = app.main.frame()
click_button(app, 1)
run.check(wait_until(lambda: (f := app.main.frame()) and normal and f.w > normal.w, 10),
          f"↗ enlarges the window (from {normal})",
          f"↗ did not enlarge the window ({app.main.frame()})")
steady(app.main)
enlarged = app.main.frame()
app.close()

app = start("zh_CN.UTF-8")


def size_is(r: Rect) -> Callable[[], bool]:
    return lambda: (f := app.main.frame()) is not None and (f.w, f.h) == (r.w, r.h)


run.check(wait_until(size_is(enlarged), 10),
          f"the enlarged window has the same size after a restart ({enlarged})",
          f"enlarged {enlarged} before the restart, {app.main.frame()} after it")
click_button(app, 1)
run.check(wait_until(size_is(normal), 10), f"and ↙ gives back the normal size ({normal})",
          f"↙ after the restart gave {app.main.frame()}, the normal size is {normal}")
app.close()

# --- midnight: started shortly before it, left alone -------------------------------------
# The program arms its timer to the next midnight from the clock it reads at start. The
# clock starts before midnight by twice the slowest start seen so far, and the program's
# first title tells whether it read that clock in time: if midnight had passed already,
# it starts again with a lead at least twice as long.
fresh_settings()
lead = max(3.0, 2 * max(startups) + 1)
for _ in range(3):
    lead = math.ceil(lead)
    clock = datetime(2024, 3, 1) - timedelta(seconds=lead)
    launched = time.monotonic()
    app = start("zh_CN.UTF-8", info_shown=False, clock=clock.strftime("%Y-%m-%d %H:%M:%S"),
                env={"TZ": "UTC"})
    wait_until(app.day_text, 10)
    before = app.title()
    if "2024年2月29日" in before:
        break
    took = time.monotonic() - launched
    print(f"note: the main window came {took:.1f} s after a start {lead} s before midnight, "
          f"showing '{before}'; again with a longer lead")
    app.close()
    lead = max(2 * lead, 2 * took + 1)
else:
    run.abort("the program never showed 29 February before midnight")
remaining = lead - (time.monotonic() - launched)
run.check(wait_until(lambda: app.day_text().startswith("2024年3月1日"), remaining + 30),
          f"midnight moves today on without any input: '{before}' became '{app.title()}' "
          f"(the clock started {lead} s before it)",
          f"at midnight the title stayed '{app.title()}'")
app.close()

run.finish()
