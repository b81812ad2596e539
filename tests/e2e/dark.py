#!/usr/bin/env python3
"""A dark theme as a user sets one up on Debian without a desktop of Qt's own: qt6ct
(QT_QPA_PLATFORMTHEME=qt6ct) with its "darker" colour scheme and the Fusion style, under
zh_CN.UTF-8 and C.UTF-8, today fixed at 14 February 2024. The grid is drawn in the dark
colour set (found by its header band and lines, a dark background in the empty cells),
shows February 2024 with the weekend, day-off and today colours of that set, the title is
in the set's title colour, and the information window is dark as well."""

import colorsys
from pathlib import Path

import numpy as np

from e2e import Rect, Run

SCHEME = Path("/usr/share/qt6ct/colors/darker.conf")
THEME = f"""[Appearance]
color_scheme_path={SCHEME}
custom_palette=true
style=Fusion
"""

run = Run(__doc__)
if not run.palette or not run.palette.dark:
    run.abort("--palette with a dark set is needed")
if not SCHEME.exists() or not list(Path("/usr/lib").glob("*/qt6/plugins/platformthemes/libqt6ct.so")):
    run.abort("qt6ct is not installed (scripts/deps.sh test installs it)")
dark = run.palette.dark
# The toolkit finds the grid by the colours of the set it is given.
run.palette = dark


def lightness(rgb) -> float:
    return colorsys.rgb_to_hls(*(v / 255 for v in rgb))[1]


def count(area: np.ndarray, colour) -> int:
    return int((area.reshape(-1, 3) == np.array(colour)).all(axis=1).sum())


def run_locale(lang: str, short: str) -> None:
    theme = run.work / "config" / "qt6ct"
    theme.mkdir(parents=True, exist_ok=True)
    (theme / "qt6ct.conf").write_text(THEME)
    app = run.start_shown(lang=lang, clock="2024-02-14 10:00:00", label=short,
                          log=f"program-{short}", env={"QT_QPA_PLATFORMTHEME": "qt6ct"})
    run.check(app.move(0, 0), f"{short}: the main window moved to the screen's corner",
              f"{short}: the main window is at {app.main.frame()}, not moved to 0, 0")
    shown = app.month_shot(f"dark-{short}", 2024, 2)
    if shown is None:
        run.fail(f"{short}: no grid in the dark colours showing February 2024: "
                 f"{app.grid(run.shot())}")
        app.close()
        return
    shot, grid = shown
    # 1 February 2024 is a Thursday: the last row is empty.
    empty = shot.pixel(*grid.cell(3, 5).centre())
    run.check(empty == dark["background"] and lightness(empty) < 0.2,
              f"{short}: an empty cell is the dark background {empty}",
              f"{short}: an empty cell is {empty}, not the dark background {dark['background']}")
    cells = {  # (column, row): the ink its text takes
        (3, 2): "dayOffText",    # the 14th, today and a day off of the schedule
        (6, 3): "saturdayText",  # the 24th
        (0, 4): "sundayText",    # the 25th
        (1, 4): "weekdayText",   # the 26th
    }
    for (column, row), ink in cells.items():
        found = shot.ink(grid.cell(column, row).inset(3), dark, dark.pick(ink))
        run.check(found[ink] > 0, f"{short}: cell {column},{row} is drawn in {ink}",
                  f"{short}: cell {column},{row} has no {ink} pixels: {found}")
    today = grid.cell(3, 2)
    run.check(shot.pixel(today.x, today.y) == dark["todayFrame"],
              f"{short}: today is framed in the dark set's colour",
              f"{short}: today's corner is {shot.pixel(today.x, today.y)}")
    client = app.main.client()
    above = shot.area(Rect(client.x, client.y, client.w, grid.rect.y - client.y))
    run.check(count(above, dark["title"]) > 20,
              f"{short}: the title is drawn in {dark['title']}",
              f"{short}: {count(above, dark['title'])} title pixels above the grid")
    info = app.info.client()
    text = shot.area(info.inset(8))
    median = tuple(int(v) for v in np.median(text.reshape(-1, 3), axis=0))
    run.check(lightness(median) < 0.35, f"{short}: the information window is dark {median}",
              f"{short}: the information window's median colour is {median}")
    run.check(app.close() == 0, f"{short}: closed with status 0",
              f"{short}: did not end with status 0")


run_locale("zh_CN.UTF-8", "zh")
run_locale("C.UTF-8", "C")
run.finish()
