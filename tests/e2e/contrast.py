#!/usr/bin/env python3
"""Contrast as drawn: the light colours and qt6ct's "darker" scheme (Fusion), under
zh_CN.UTF-8, today fixed at 14 February 2024 (a day off, selected), one all-day event on
the 26th. From the screenshots, each text's truest pixel (the one nearest its ink) against
its cell's background is at least 4.5:1, on normal days and on the selected day (the 24th,
a Saturday, then the 25th, a Sunday); the 休 and 班 marks too; the event mark and today's
frame at least 3:1; the title at least 4.5:1 against the window behind it; the editor's
"请填写标题。" against the dialog and the accounts dialog's plain-http warning against its
box, at least 4.5:1."""

from pathlib import Path

import numpy as np

from e2e import Rect, Run, wait_until

SCHEME = Path("/usr/share/qt6ct/colors/darker.conf")
THEME = f"""[Appearance]
color_scheme_path={SCHEME}
custom_palette=true
style=Fusion
"""
EVENT = """BEGIN:VCALENDAR\r
VERSION:2.0\r
PRODID:-//contrast test//EN\r
BEGIN:VEVENT\r
UID:contrast-26@example.com\r
DTSTAMP:20240101T000000Z\r
DTSTART;VALUE=DATE:20240226\r
DTEND;VALUE=DATE:20240227\r
SUMMARY:例会\r
END:VEVENT\r
END:VCALENDAR\r
"""

run = Run(__doc__)
if not run.palette or not run.palette.dark:
    run.abort("--palette with a dark set is needed")
light_set = run.palette
have_qt6ct = SCHEME.exists() and list(Path("/usr/lib").glob("*/qt6/plugins/platformthemes/libqt6ct.so"))


def luminance(rgb) -> float:
    def channel(v: float) -> float:
        v /= 255
        return v / 12.92 if v <= 0.03928 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(v) for v in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def ratio(a, b) -> float:
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def commonest(area: np.ndarray) -> tuple[int, int, int]:
    colours, counts = np.unique(area.reshape(-1, 3), axis=0, return_counts=True)
    return tuple(int(v) for v in colours[counts.argmax()])


def truest(area: np.ndarray, ink) -> tuple[tuple[int, int, int], float]:
    """The pixel of the area nearest the ink, and how far from it (0: the ink itself)."""
    px = area.reshape(-1, 3)
    distance = np.abs(px - np.array(ink)).max(axis=1)
    at = int(distance.argmin())
    return tuple(int(v) for v in px[at]), float(distance[at])


def day_cell(grid, day: int) -> Rect:
    index = 3 + day  # 1 February 2024 is a Thursday
    return grid.cell(index % 7, index // 7)


def measure(tag: str, shot, grid, cases, least: float = 4.5) -> None:
    """Each (what, area, ink): the ink is drawn there (a pixel within 8 of it) and its
    truest pixel is at least `least` against the area's commonest colour."""
    for what, area, ink in cases:
        pixels = shot.area(area)
        back = commonest(pixels)
        found, off = truest(pixels, ink)
        r = ratio(found, back)
        run.check(off <= 8 and r >= least,
                  f"{tag}: {what} {found} on {back}: {r:.2f}:1",
                  f"{tag}: {what}: truest pixel {found} ({off:.0f} from {ink}) on {back} is "
                  f"{r:.2f}:1, expected at least {least}")


def measure_message(tag: str, what: str, dialog, shot, ink, back=None) -> None:
    """The ink's truest pixel in the dialog against `back` (which must be drawn there too)
    or, without one, against the dialog's commonest colour."""
    area = shot.area(dialog.client())
    if back is not None:
        present = bool((area.reshape(-1, 3) == np.array(back)).all(axis=1).any())
        if not run.check(present, f"{tag}: {what}'s box {back} is drawn",
                         f"{tag}: no {back} in the dialog for {what}"):
            return
    back = back or commonest(area)
    found, off = truest(area, ink)
    r = ratio(found, back)
    run.check(off <= 8 and r >= 4.5, f"{tag}: {what} {found} on {back}: {r:.2f}:1",
              f"{tag}: {what}: truest pixel {found} ({off:.0f} from {ink}) on {back} is {r:.2f}:1")


def measure_dialogs(tag: str, app, colours) -> None:
    app.activate()
    app.key("ctrl+n")
    editor = app.wait_active("新建日程")
    if editor is None:
        run.fail(f"{tag}: Ctrl+N opened no editor")
        return
    app.key("Return")  # no title: the reason shows
    wait_until(lambda: False, 0.8)
    measure_message(tag, "请填写标题。", editor, run.shot(f"contrast-{tag}-editor"),
                    colours["errorText"])
    app.key("Escape")
    wait_until(lambda: not editor.mapped(), 10)
    app.activate()
    app.key("alt+e")
    wait_until(lambda: False, 0.3)
    app.key("s")
    accounts = app.wait_active("同步账户")
    if accounts is None:
        run.fail(f"{tag}: 日程 → 同步账户… opened no dialog")
        return
    wait_until(lambda: False, 0.8)  # the keys reach the address field once it is shown
    app.type("http://192.0.2.1/")
    wait_until(lambda: False, 0.8)
    measure_message(tag, "the plain-http warning", accounts, run.shot(f"contrast-{tag}-accounts"),
                    colours["warningText"], colours["warningBackground"])
    app.key("Escape")
    wait_until(lambda: not accounts.mapped(), 10)


def run_theme(tag: str, colours, env: dict) -> None:
    run.palette = colours  # the toolkit finds the grid by the set's colours
    agenda = Path(run.program_env("zh_CN.UTF-8")["XDG_DATA_HOME"]) / "Calendar/Calendar/agenda"
    agenda.mkdir(parents=True, exist_ok=True)
    (agenda / "contrast-26.ics").write_text(EVENT, newline="")
    app = run.start_shown(lang="zh_CN.UTF-8", clock="2024-02-14 10:00:00", label=tag,
                          log=f"program-{tag}", env=env)
    app.move(0, 0)
    shown = app.month_shot(f"contrast-{tag}", 2024, 2)
    if shown is None:
        run.fail(f"{tag}: no grid showing February 2024: {app.grid(run.shot())}")
        app.close()
        return
    shot, grid = shown
    text = lambda cell: cell.inset(3).part(0, 0.72, 0, 1)  # noqa: E731 - left of the marks
    corner = lambda cell: cell.inset(3).part(0.72, 1, 0, 0.5)  # noqa: E731
    measure(tag, shot, grid, [
        ("the 14th (today, a day off, selected)", text(day_cell(grid, 14)), colours["dayOffText"]),
        ("its 休", corner(day_cell(grid, 14)), colours["offMark"]),
        ("the 4th (a Sunday worked)", text(day_cell(grid, 4)), colours["weekdayText"]),
        ("its 班", corner(day_cell(grid, 4)), colours["workMark"]),
        ("the 10th (春节)", text(day_cell(grid, 10)), colours["dayOffText"]),
        ("the 24th (a Saturday)", text(day_cell(grid, 24)), colours["saturdayText"]),
        ("the 25th (a Sunday)", text(day_cell(grid, 25)), colours["sundayText"]),
        ("the weekday names", Rect(grid.rect.x + 2, grid.rect.y + 1, grid.rect.w - 4,
                                   grid.band - 2), colours["headerText"]),
    ])
    mark = day_cell(grid, 26)
    measure(tag, shot, grid, [
        ("the event mark of the 26th", mark.part(0.8, 1, 0.7, 1), colours["agendaMark"]),
        ("today's frame", day_cell(grid, 14).part(0, 1, 0, 0.3), colours["todayFrame"]),
    ], least=3)
    client = app.main.client()
    measure(tag, shot, grid, [("the title", Rect(client.x, client.y, client.w // 2,
                                                  grid.rect.y - client.y), colours["title"])])
    # The selection moved onto a Saturday, then a Sunday.
    for steps, day, ink in ((10, 24, "saturdayText"), (1, 25, "sundayText")):
        app.activate()
        app.key("Right", repeat=steps)
        if not run.check(wait_until(lambda: app.day_text().startswith(f"2024年2月{day}日 "), 10),
                         f"{tag}: the {day}th selected", f"{tag}: the title is '{app.title()}'"):
            continue
        moved = app.month_shot(f"contrast-{tag}-{day}", 2024, 2)
        if moved is None:
            run.fail(f"{tag}: no grid after selecting the {day}th")
            continue
        shot, grid = moved
        cell = day_cell(grid, day)
        back = shot.pixel(cell.x + cell.w - 3, cell.y + cell.h - 3)
        run.check(back == colours["selectedBackground"],
                  f"{tag}: the {day}th is drawn selected", f"{tag}: the {day}th's corner is {back}")
        measure(tag, shot, grid, [(f"the {day}th selected", text(cell), colours[ink])])
    measure_dialogs(tag, app, colours)
    run.check(app.close() == 0, f"{tag}: closed with status 0", f"{tag}: did not end with status 0")


run_theme("light", light_set, {})
if have_qt6ct:
    theme = run.work / "config" / "qt6ct"
    theme.mkdir(parents=True, exist_ok=True)
    (theme / "qt6ct.conf").write_text(THEME)
    run_theme("dark", light_set.dark, {"QT_QPA_PLATFORMTHEME": "qt6ct"})
else:
    run.fail("qt6ct is not installed (scripts/deps.sh test installs it): the dark colours unmeasured")
run.finish()
