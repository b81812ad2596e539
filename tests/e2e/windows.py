#!/usr/bin/env python3
"""The program's two windows with today fixed at 14 February 2024 (C.UTF-8): the title
after start-up, keys, clicks on cells, a lunar date typed into the date dialog (Ctrl+G)
and the today picture; the information window
docked at the main window's right edge with the same top and height, the pair centred;
the day information's 黄历 section, copied from the window; minimizing hides the
information window and restoring brings it back (its × is the keyboard run's); the
colours of a Sunday, a Saturday, today and an ordinary day on the screen; closing the
main window ends the program with status 0."""

import time

from e2e import Run, Shot, wait_until

run = Run(__doc__)
app = run.start_shown(lang="C.UTF-8", clock="2024-02-14 10:00:00")
run.pass_("both windows shown, font listing finished")
main, info = app.main, app.info


def docked() -> bool:
    m, i = main.frame(), info.frame()
    return bool(m and i and i.x == m.x + m.w and i.y == m.y and i.h == m.h)


def check_docked(when: str) -> None:
    run.check(wait_until(docked, 3), f"information window docked ({when})",
              f"information window not docked ({when}): main {main.frame()}, info {info.frame()}")


app.expect_title("2024年2月14日 星期三  甲辰(龙) 正月初五", "start-up")
check_docked("after start-up")


def centred() -> bool:
    m, i = main.frame(), info.frame()
    sw, sh = run.screen
    return bool(m and i and abs(m.x - (sw - m.w - i.w) // 2) <= 1 and abs(m.y - (sh - m.h) // 2) <= 1)


run.check(wait_until(centred, 3), "the pair is centred",
          f"the pair is not centred: main {main.frame()}, info {info.frame()}")

# --- colours on the screen --------------------------------------------------------------
# The font box is filled (and the toolbar beside it moved) just after the caption says
# the listing is over: read the screen once it has stopped changing.
shot = run.settled_shot("screenshot", within=main.client()) or run.shot()
grid = app.grid(shot)
if not grid or not grid.complete():
    run.abort(f"no complete grid in the main window: {grid}")
run.pass_(f"{grid}")


def expect_colour(column: int, row: int, colour: str, what: str) -> None:
    counts = shot.ink(grid.cell(column, row).inset(3), run.palette)
    others = [n for n in ("red", "green", "blue", "black") if n != colour and counts[n]]
    run.check(counts[colour] > 5 and not others, f"{what} is {colour} ({counts})",
              f"{what} should be {colour}: {counts}")


# February 2024 starts on a Thursday (column 4). The holiday schedule colours 4 to 18
# February (the holidays run checks those), so the weekend colours are read after them.
expect_colour(0, 4, "red", "Sunday 25 February")
expect_colour(6, 3, "green", "Saturday 24 February")
expect_colour(3, 2, "red", "today, 14 February (a day off of 春节)")
expect_colour(2, 3, "black", "Tuesday 20 February")

# --- keys and clicks --------------------------------------------------------------------
app.activate()
for key, day in [("Right", "2024年2月15日 星期四  甲辰(龙) 正月初六"),
                 ("Next", "2024年3月1日 星期五  甲辰(龙) 正月廿一"),
                 ("Prior", "2024年2月1日 星期四  癸卯(兔) 腊月廿二"),
                 ("Up", "2024年1月31日 星期三  癸卯(兔) 腊月廿一"),
                 ("Next", "2024年2月1日 星期四  癸卯(兔) 腊月廿二")]:
    app.key(key)
    app.expect_title(day, key)

app.click(*grid.cell(2, 3).centre())
app.expect_title("2024年2月20日 星期二  甲辰(龙) 正月十一", "a click on the 20th")
app.click(*grid.cell(0, 0).centre())
time.sleep(0.3)
app.expect_title("2024年2月20日 星期二  甲辰(龙) 正月十一", "a click on a blank cell")

# --- the date dialog, from the keyboard alone -------------------------------------------
# Ctrl+G, the lunar way in by its access key, the year typed, the month list's End (腊月)
# and Up (闰冬月), the day list's Home (初一), Enter; then the keys are the grid's again.
app.activate()
app.key("ctrl+g")
dialog = app.wait_active("转到日期")
if run.check(dialog, "Ctrl+G opens the date dialog",
             f"no date dialog after Ctrl+G (title '{app.title()}')"):
    app.key("alt+l")
    app.key("Tab")
    app.type("2033")
    for key in ("Tab", "End", "Up", "Tab", "Home", "Return"):
        app.key(key)
    app.expect_title("2033年12月22日 星期四  癸丑(牛) 闰冬月初一", "Ctrl+G and lunar 2033 闰冬月初一")
    run.check(wait_until(lambda: not dialog.mapped(), 5), "Enter closes the date dialog",
              "the date dialog is still shown after Enter")
    app.key("Right")
    app.expect_title("2033年12月23日 星期五  癸丑(牛) 闰冬月初二", "Right after the date dialog")

# A click on the main window while the dialog is open (openbox then activates the main
# window, which takes no input) leaves the keys with the dialog: Escape closes it.
app.key("ctrl+g")
dialog = app.wait_active("转到日期")
if run.check(dialog, "Ctrl+G opens the date dialog again",
             "no date dialog after the second Ctrl+G"):
    client = main.client()
    app.click(client.x + client.w - 60, grid.rect.y - 80 + 56 + 8)  # the font box
    app.key("Escape")
    run.check(wait_until(lambda: not dialog.mapped(), 5),
              "Escape closes the date dialog after a click on the main window",
              "the date dialog stays after a click on the main window and Escape")
    app.expect_title("2033年12月23日 星期五  癸丑(牛) 闰冬月初二", "the date dialog closed")

# The today picture: fifth of the toolbar, right after the four green arrows. The toolbar
# stands left of the font box, whose width follows the longest font name, so the arrows
# are found on the screen: the last green pixel of the toolbar's middle row.
client = main.client()
toolbar_y = grid.rect.y - 80 + 56 + 8
row = shot.area(type(client)(client.x, toolbar_y, client.w, 1))[0]
green = [x for x, (r, g, b) in enumerate(row) if g >= 120 and r <= 100 and b <= 100]
if green:
    app.click(client.x + green[-1] + 1 + 8, toolbar_y)
    app.expect_title("2024年2月14日 星期三  甲辰(龙) 正月初五", "the today picture")
else:
    run.fail(f"no toolbar arrows found in row {toolbar_y}")

# --- the day information ---------------------------------------------------------------
# Today's almanac stands after the festival block, between separators.
text = app.info_text()
separator = "=" * 35
almanac = ["黄历：（宜忌、神煞据通书）",
           "干支：甲辰年 丙寅月 戊申日（立春换年，交节换月）",
           "建除：破日",
           "值神：天牢（黑道日）",
           "宜：祭祀 解除 治病 破屋 坏垣 扫舍"]
lines = text.split("\n")
at = lines.index(almanac[0]) if almanac[0] in lines else -1
section = lines[at:lines.index(separator, at)] if at > 0 and separator in lines[at:] else []
run.check(at > 0 and lines[at - 1] == separator and all(line in section for line in almanac)
          and "数九：七九第1天" in section and section[-1] == "物候：鱼陟负冰",
          f"the day information shows the 黄历 section ({len(section)} lines)",
          f"no 黄历 section as expected in the day information: {section or text[:400]!r}")
app.activate()

# --- minimize, restore, close -----------------------------------------------------------
main_hex = hex(main.id)
from e2e import tool  # noqa: E402

tool("xdotool", "windowminimize", str(main.id))
run.check(wait_until(lambda: not info.mapped(), 5), "minimizing hides the information window",
          "information window visible while minimized")
tool("wmctrl", "-i", "-a", main_hex)
run.check(wait_until(info.mapped, 5), "restoring shows the information window",
          "information window not back after restore")
check_docked("after restore")

# Minimizing the information window through the window manager never parts the pair:
# either it comes straight back, or (openbox iconifies a window with its owner) both are
# minimized, and restoring the main window brings both back.
tool("xdotool", "windowminimize", str(info.id))
time.sleep(0.5)
run.check(wait_until(lambda: info.mapped() == main.mapped(), 5),
          "minimizing the information window keeps the pair together",
          "the information window was minimized on its own")
tool("wmctrl", "-i", "-a", main_hex)
run.check(wait_until(info.mapped, 5), "restoring brings the information window back",
          "the information window stayed minimized")
check_docked("after minimizing the information window")

tool("xdotool", "windowmove", str(main.id), "40", "60")
check_docked("after moving the main window")

app.close()
run.finish()
