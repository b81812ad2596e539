#!/usr/bin/env python3
"""The program driven from the keyboard alone (zh_CN.UTF-8, today 14 February 2024): the
year keys and the today key; enlarge and restore by their key and by Tab and Space on ↗;
the font box reached by Tab, where a stray Home changes nothing and a name picked in the
open list with Enter becomes the grid's font; the information window reached by F6, its
text copied with keys, Escape back; 显示日程信息 by its access keys. The information
window's × hides it and unticks that item, as the item itself does; a wheel notch over
the grid moves one month; Ctrl+Q ends the program with status 0, the font choice kept."""

import re

from Xlib import X

from e2e import Rect, Run, tool, wait_until

run = Run(__doc__)
app = run.start_shown(lang="zh_CN.UTF-8", clock="2024-02-14 10:00:00")
main, info = app.main, app.info
settings = run.work / "config/Calendar/Calendar.conf"


def expect_day(prefix: str, what: str) -> bool:
    """The title's Gregorian day (the lunar part is the grid tests' business)."""
    ok = wait_until(lambda: app.day_text().startswith(prefix + " "), 10)
    return run.check(ok, f"{what}: {prefix}", f"{what}: title '{app.title()}', expected {prefix}")


def saved_font() -> str | None:
    try:
        text = settings.read_text(encoding="utf-8")
    except OSError:
        return None
    m = re.search(r"^\[grid\]\n(?:.*\n)*?font=(.*)$", text, re.M)
    return m.group(1) if m else None


def grid_area() -> Rect:
    c = main.client()
    return c.part(0, 1, 0.3, 1)


def grid_pixels():
    shot = run.settled_shot(within=grid_area(), seconds=10) or run.shot()
    return shot.area(grid_area()).copy()


def active_is(window) -> bool:
    return run.active_window() == window.id


app.activate()
expect_day("2024年2月14日", "start-up")

# --- the year keys and today --------------------------------------------------------------
app.key("ctrl+Next")
expect_day("2025年2月1日", "Ctrl+Page Down")
app.key("ctrl+Prior")
app.key("ctrl+Prior")
expect_day("2023年2月1日", "Ctrl+Page Up twice")
app.key("Home")
expect_day("2024年2月14日", "Home")
# The same through the menu's access keys: 日历 → 下一年, 日历 → 今天.
app.key("alt+c")
app.key("n")
expect_day("2025年2月1日", "日历 → 下一年 by its access keys")
app.key("alt+c")
app.key("t")
expect_day("2024年2月14日", "日历 → 今天 by its access keys")

# --- enlarge and restore ------------------------------------------------------------------
normal = main.frame()
app.key("F11")
run.check(wait_until(lambda: (f := main.frame()) and f.w > normal.w and f.h > normal.h, 5),
          "F11 enlarges the window", f"F11 left the window at {main.frame()} (was {normal})")
# Tab from the grid: the font box, then ↗ (now ↙), whose Space restores.
app.key("Tab")
app.key("Tab")
app.key("space")
run.check(wait_until(lambda: (f := main.frame()) and (f.w, f.h) == (normal.w, normal.h), 5),
          "Tab, Tab, Space on the enlarge button restores the size",
          f"the window is {main.frame()} after Space on the enlarge button, was {normal}")
app.key("Right")
expect_day("2024年2月15日", "Right after the button (the keys are the grid's again)")

# --- the font box ---------------------------------------------------------------------------
app.key("ctrl+Next")
expect_day("2025年2月1日", "Ctrl+Page Down before the font box")
before_font, before_grid = saved_font(), grid_pixels()
app.key("Tab")  # the font box
app.key("Home")
app.key("End")
app.key("Next")
expect_day("2025年2月1日", "Home, End and Page Down on the closed font box")
run.check(app.answers() and saved_font() == before_font and (grid_pixels() == before_grid).all(),
          "a stray Home, End or Page Down on the closed font box changes nothing",
          f"the font changed on a stray key: saved '{saved_font()}', was '{before_font}'")
# Down opens the list; Home there and Enter choose its first name, End and Enter its last.
chosen, previous = [], before_font
for key in ("Home", "End"):
    app.key("Down")
    app.key(key)
    app.key("Return")
    wait_until(lambda: saved_font() != previous, 5)
    previous = saved_font()
    chosen.append(previous)
    app.key("Tab")  # after a choice the keys are the grid's: back to the font box
first, last = chosen
after_grid = grid_pixels()
run.check(first and last and first != last and not (after_grid.shape == before_grid.shape
                                                    and (after_grid == before_grid).all()),
          f"names picked in the open list with Enter become the grid's font ({first}, then {last})",
          f"the fonts picked with Enter: {chosen}, before '{before_font}'")
app.key("shift+Tab")  # back to the grid
app.key("Right")
expect_day("2025年2月2日", "Right after the font choice")

# --- the information window -------------------------------------------------------------
app.key("F6")
run.check(wait_until(lambda: active_is(info), 5), "F6 makes the information window active",
          f"active window {run.active_window()} after F6, information window {info.id}")
app.key("ctrl+a", "ctrl+c")
copied = wait_until(lambda: tool("xclip", "-selection", "clipboard", "-o", timeout=5), 5) or ""
run.check("2025年2月2日" in copied, "its text is selected and copied with Ctrl+A, Ctrl+C",
          f"the copied text lacks the day: {copied[:200]!r}")
app.key("Right")
expect_day("2025年2月2日", "Right in the information window (its keys, not the grid's)")
app.key("Escape")
run.check(wait_until(lambda: active_is(main), 5), "Escape there makes the main window active",
          f"active window {run.active_window()} after Escape, main window {main.id}")
app.key("Left")
expect_day("2025年2月1日", "Left after coming back")

app.key("alt+v")
app.key("s")
run.check(wait_until(lambda: not info.mapped(), 5), "查看 → 显示日程信息 by its access keys hides it",
          "the information window is still shown")
app.key("alt+v")
app.key("s")
run.check(wait_until(info.mapped, 5), "and shows it again", "the information window stayed hidden")


# --- the ×: hidden as the menu item hides it, the tick gone -------------------------------
def menu_picture():
    """The open 查看 menu (Qt's popup, an override-redirect window) as pixels."""
    def popup():
        for child in run.root.query_tree().children:
            try:
                attributes = child.get_attributes()
                if attributes.override_redirect and attributes.map_state == X.IsViewable \
                        and app.owns(child.id):
                    g = child.get_geometry()
                    return Rect(g.x, g.y, g.width, g.height)
            except Exception:  # a popup closing meanwhile
                continue
        return None
    app.activate()
    app.key("alt+v")
    where = wait_until(popup, 5)
    if not where:
        app.key("Escape")
        return None
    shot = run.settled_shot(within=where, seconds=5) or run.shot()
    app.key("Escape")
    app.key("Escape")
    wait_until(lambda: not popup(), 5)
    return shot.area(where).copy()


ticked = menu_picture()
# The × of its title bar: openbox's only button there, at the right end.
frame = info.frame()
tool("xdotool", "mousemove", "--sync", str(frame.x + frame.w - 10), str(frame.y + 10), "click", "1")
run.check(wait_until(lambda: not info.mapped(), 5), "× hides the information window",
          "the information window is still shown after its ×")
after_close = menu_picture()
app.key("alt+v")
app.key("s")
run.check(wait_until(info.mapped, 5), "显示日程信息 shows it again after ×",
          "the information window stayed hidden after 显示日程信息")
app.key("alt+v")
app.key("s")
wait_until(lambda: not info.mapped(), 5)
after_item = menu_picture()
pictures = (ticked, after_close, after_item)
if run.check(all(p is not None for p in pictures), "the 查看 menu opens by Alt+V",
             "the 查看 menu did not show"):
    run.check(after_close.shape == after_item.shape and (after_close == after_item).all()
              and not (ticked.shape == after_close.shape and (ticked == after_close).all()),
              "after × the 查看 menu looks as after 显示日程信息 hid the window: the tick is gone",
              "the 查看 menu after × differs from the menu after the item hid the window")
app.key("F6")
run.check(not wait_until(lambda: active_is(info) or info.mapped(), 1),
          "F6 does nothing while the information window is hidden",
          "F6 brought a hidden information window")
app.key("alt+v")
app.key("s")
run.check(wait_until(info.mapped, 5), "the information window shown again",
          "the information window stayed hidden")

# --- the wheel -----------------------------------------------------------------------------
area = grid_area()
cx, cy = area.centre()
tool("xdotool", "mousemove", "--sync", str(cx), str(cy))
tool("xdotool", "click", "5")
expect_day("2025年3月1日", "a wheel notch towards the user over the grid")
tool("xdotool", "click", "--repeat", "3", "--delay", "60", "4")
expect_day("2024年12月1日", "three notches away from the user")

# --- Ctrl+Q ----------------------------------------------------------------------------------
app.activate()
app.key("ctrl+q")
status = app.wait_exit(20)
run.check(status == 0, "Ctrl+Q ends the program with status 0",
          f"after Ctrl+Q the program {'is still running' if status is None else f'ended with {status}'}")
run.check(saved_font() == last, f"the font chosen is kept ({last})",
          f"the saved font is '{saved_font()}', chosen '{last}'")
run.finish()
