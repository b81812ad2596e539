#!/usr/bin/env python3
"""Large system fonts, set as a user sets them on Debian without a desktop of Qt's own:
qt6ct (QT_QPA_PLATFORMTHEME=qt6ct) with its general font at 16 and at 20 points, on a
1920 x 1080 screen, under zh_CN.UTF-8 and C.UTF-8, today fixed at 14 February 2024: both
windows lie inside the screen, the information window is the design's width in proportion
to the font (9 points being the design's), the grid still shows February 2024 whole, and
the editor, the accounts dialog and the import file dialog, opened with keys, lie inside
the screen. Screenshots stay in the work directory."""

from pathlib import Path

from e2e import Run, wait_until

DESIGN_INFO_WIDTH = 237  # its design client width at 96 dpi and 9 points
# The dialogs by their keys (Ctrl+N, 日程 → 同步账户…, 导入…), by their titles.
DIALOGS = [("editor", ("ctrl+n",), "新建日程"), ("accounts dialog", ("alt+e", "s"), "同步账户"),
           ("import file dialog", ("alt+e", "i"), "导入日程")]

run = Run(__doc__, screen="1920x1080")
if not list(Path("/usr/lib").glob("*/qt6/plugins/platformthemes/libqt6ct.so")):
    run.abort("qt6ct is not installed (scripts/deps.sh test installs it)")


def inside(r, w: int, h: int) -> bool:
    return bool(r) and r.x >= 0 and r.y >= 0 and r.x + r.w <= w and r.y + r.h <= h


for points in (16, 20):
    theme = run.work / "config" / "qt6ct"
    theme.mkdir(parents=True, exist_ok=True)
    (theme / "qt6ct.conf").write_text(
        "[Appearance]\nstyle=Fusion\ncustom_palette=false\n"
        f'[Fonts]\ngeneral="Sans Serif,{points},-1,5,50,0,0,0,0,0"\n'
        'fixed="Monospace,9,-1,5,50,0,0,0,0,0"\n')
    for lang, short in (("zh_CN.UTF-8", "zh"), ("C.UTF-8", "C")):
        tag = f"{points} pt {short}"
        app = run.start_shown(lang=lang, label=tag, log=f"program-{short}-{points}",
                              env={"QT_QPA_PLATFORMTHEME": "qt6ct"})
        wanted = round(DESIGN_INFO_WIDTH * points / 9)
        run.check(wait_until(lambda: app.info.client() and app.info.client().w == wanted, 15),
                  f"{tag}: the information window is {wanted} wide",
                  f"{tag}: the information window is {app.info.client()}, expected {wanted} wide")
        run.check(inside(app.main.frame(), *run.screen) and inside(app.info.frame(), *run.screen),
                  f"{tag}: both windows inside the screen",
                  f"{tag}: main {app.main.frame()}, information {app.info.frame()}")
        shown = app.month_shot(f"large-{short}-{points}", 2024, 2)
        run.check(shown is not None, f"{tag}: the grid shows February 2024",
                  f"{tag}: no complete grid of February 2024: {app.grid(run.shot())}")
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
            run.check(inside(dialog.frame(), *run.screen),
                      f"{tag}: the {name} {dialog.frame()} inside the screen",
                      f"{tag}: the {name} {dialog.frame()} is not inside the screen")
            run.shot(f"large-{short}-{points}-{title}")
            app.key("Escape")
            run.check(wait_until(lambda: not dialog.mapped(), 10), f"{tag}: the {name} closed",
                      f"{tag}: the {name} still open after Escape")
        run.check(app.close() == 0, f"{tag}: closed with status 0", f"{tag}: did not end with 0")
run.finish()
