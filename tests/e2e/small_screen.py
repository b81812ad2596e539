#!/usr/bin/env python3
"""A small screen at a large scale (1366 x 768 unless --screen says otherwise), with
QT_SCALE_FACTOR=2, 1.5 and with QT_FONT_DPI=192, under zh_CN.UTF-8 and C.UTF-8, today fixed
at 14 February 2024: both windows lie wholly inside the screen's work area, the information
window docked beside the main window where it has room (narrower if need be) and over
its right part where it has not, and the crowded cells of February 2024 keep two whole
lines: the 4th (立春) and the 10th (春节). The accounts dialog and the import file dialog,
opened with keys, lie wholly inside the work area too. Screenshots stay in the work
directory."""

import argparse

from e2e import Rect, Run, wait_until


def screen_argument(parser: argparse.ArgumentParser) -> None:
    parser.add_argument("--screen", default="1366x768", help="the screen's size, WIDTHxHEIGHT")


# The display is made with the run, so its size is read first.
first = argparse.ArgumentParser(add_help=False)
screen_argument(first)
run = Run(__doc__, screen=first.parse_known_args()[0].screen, extra_args=screen_argument)
palette = run.palette
CASES = [("scale 2", {"QT_SCALE_FACTOR": "2"}), ("scale 1.5", {"QT_SCALE_FACTOR": "1.5"}),
         ("font DPI 192", {"QT_FONT_DPI": "192"})]
# The dialogs by the keys of their menu items (日程 → 同步账户…, 导入…), by their titles.
DIALOGS = [("accounts dialog", ("alt+e", "s"), "同步账户"),
           ("import file dialog", ("alt+e", "i"), "导入日程")]


def work_area() -> Rect:
    x, y, w, h = run.root.get_full_property(run.atom("_NET_WORKAREA"), 0).value[:4]
    return Rect(int(x), int(y), int(w), int(h))


def inside(r: Rect | None, area: Rect) -> bool:
    return bool(r) and r.x >= area.x and r.y >= area.y and \
        r.x + r.w <= area.x + area.w and r.y + r.h <= area.y + area.h


def placed(app, area: Rect) -> str | None:
    """How the information window sits: "beside" (docked), "over" (at the work area's
    right edge over the main window), or None while either is not wholly inside the work
    area. The frames' one-pixel borders are half a pixel in Qt's scaled coordinates: the
    edges may be one scaled pixel apart."""
    m, i = app.main.frame(), app.info.frame()
    if not (inside(m, area) and inside(i, area) and i.y == m.y and i.h == m.h):
        return None
    if 0 <= i.x - m.x - m.w <= 2:
        return "beside"
    if 0 <= area.x + area.w - (i.x + i.w) <= 2 and i.x < m.x + m.w:
        return "over"
    return None


def lines_in(shot, grid, column: int, row: int, ink: str) -> int:
    """Bands of rows of one ink in the left part of a cell (the mark is in its corner)."""
    area = grid.cell(column, row).inset(2).part(0, 0.72, 0, 1)
    rows = shot.rows_with(area, ink, palette, palette.pick(ink))
    return sum(1 for k, y in enumerate(rows) if k == 0 or rows[k - 1] != y - 1)


area = work_area()
for what, env in CASES:
    for lang, short in (("zh_CN.UTF-8", "zh"), ("C.UTF-8", "C")):
        tag = f"{run.args.screen} {what} {short}"
        app = run.start_shown(lang=lang, env=env, label=tag, log=f"program-{short}-{what[:5]}")
        how = None

        def settled() -> bool:
            global how
            how = placed(app, area)
            return how is not None
        if not run.check(wait_until(settled, 15),
                         f"{tag}: both windows inside the work area {area}, the information "
                         f"window {how} ({app.main.frame()}, {app.info.frame()})",
                         f"{tag}: main {app.main.frame()}, information {app.info.frame()}, "
                         f"work area {area}"):
            # Which part failed: the pair not docked flush, or a window off the area.
            run.check(inside(app.main.frame(), area) and inside(app.info.frame(), area),
                      f"{tag}: both windows are inside the work area, not docked flush",
                      f"{tag}: a window is not inside the work area")
        shown = app.month_shot(f"small-{short}-{what.replace(' ', '')}", 2024, 2)
        if shown is None:
            run.fail(f"{tag}: no complete grid of February 2024: {app.grid(run.shot())}")
        else:
            shot, grid = shown
            for (column, row, ink, day) in ((0, 1, "weekdayText", "4th (立春)"),
                                            (6, 1, "dayOffText", "10th (春节)")):
                n = lines_in(shot, grid, column, row, ink)
                run.check(n >= 2, f"{tag}: the {day} shows {n} lines",
                          f"{tag}: the {day} shows {n} lines, expected two at least")
        for name, keys, title in DIALOGS:
            app.activate()
            for key in keys:
                app.key(key)
                wait_until(lambda: False, 0.3)
            dialog = app.wait_active(title)
            if dialog is None:
                run.fail(f"{tag}: the {name} did not open")
                continue
            wait_until(lambda: False, 0.5)  # its size settles once mapped
            frame = dialog.frame()
            run.check(inside(frame, area), f"{tag}: the {name} {frame} inside the work area",
                      f"{tag}: the {name} {frame} is not inside the work area {area}")
            run.shot(f"small-{short}-{what.replace(' ', '')}-{title}")
            app.key("Escape")
            run.check(wait_until(lambda: not dialog.mapped(), 10), f"{tag}: the {name} closed",
                      f"{tag}: the {name} still open after Escape")
        run.check(app.close() == 0, f"{tag}: closed with status 0", f"{tag}: did not end with 0")
run.finish()
