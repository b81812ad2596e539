#!/usr/bin/env python3
"""Absurd scale and resolution settings (C.UTF-8): with QT_SCALE_FACTOR at 0, -1, 1e9 or
not a number, QT_SCREEN_SCALE_FACTORS at 0 or QT_FONT_DPI at 0, the program starts with
both windows on the screen at a usable size, says once on standard error which value it
did not take, and ends with status 0 when closed; the run fails on any sanitizer report."""

from e2e import Run

CASES = [("QT_SCALE_FACTOR", "0"), ("QT_SCALE_FACTOR", "-1"), ("QT_SCALE_FACTOR", "1e9"),
         ("QT_SCALE_FACTOR", "nan"), ("QT_SCREEN_SCALE_FACTORS", "0"), ("QT_FONT_DPI", "0")]

run = Run(__doc__)
if not run.program:
    run.abort("--program is needed")

for name, value in CASES:
    label = f"{name}={value}"
    app = run.start(lang="C.UTF-8", label=label, log=label, errors=f"{label}-errors", env={name: value})
    if not app.wait_windows():
        run.fail(f"{label}: the windows did not appear (status {app.process.poll()})")
        continue
    client = app.main.client()
    run.check(client and 300 <= client.w <= run.screen[0] and 200 <= client.h <= run.screen[1],
              f"{label}: the main window is {client.w}x{client.h}", f"{label}: the main window is {client}")
    warned = [line for line in app.errors.read_text(errors="replace").splitlines() if name in line]
    run.check(len(warned) == 1, f"{label}: one warning: {warned[0] if warned else ''}",
              f"{label}: warnings {warned}")
    app.close()
run.finish()
