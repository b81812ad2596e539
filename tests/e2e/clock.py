#!/usr/bin/env python3
"""Today follows the wall clock while the main window stays active (zh_CN.UTF-8, a faked
clock read from a file on every call, the machine's own monotonic clock): the clock moved
on by a day, then back by a day, each followed by the notice the kernel gives every
program when the clock is set, moves the title within two seconds and the today mark with it; the
clock moved on again and logind's end-of-suspend signal on the system bus (a bus of the
run's own, where the run owns logind's name) does the same. The faked clock only changes
what the program reads; the notices are real: the kernel's comes from moving the real
clock by one nanosecond, which needs CAP_SYS_TIME (without it that part is skipped, said
so, and the run fails if nothing else could be checked)."""

import datetime
import os
import subprocess
import time

from e2e import SKIP, Run, faketime_library, tool, wait_until

try:
    import dbus
    import dbus.lowlevel
except ImportError as missing:
    print(f"FAIL: python3-dbus is needed: {missing}")
    raise SystemExit(1)

FOLLOW_SECONDS = 2

run = Run(__doc__, extra_args=lambda p: p.add_argument("--clock-set", required=True,
                                                        help="the tool that tells of a set clock"))
if not run.program:
    run.abort("--program is needed")
library = faketime_library()
if library is None:
    run.abort("libfaketime is not installed")

# --- the run's own system bus, with logind's name ----------------------------------------
bus_path = run.work / "system-bus"
bus_path.unlink(missing_ok=True)
daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                           f"--address=unix:path={bus_path}"], start_new_session=True,
                          stdout=open(run.work / "dbus.txt", "w"), stderr=subprocess.STDOUT)
run.processes.append(daemon)
if not wait_until(bus_path.exists, 10):
    run.abort("the run's bus did not start")
bus = dbus.bus.BusConnection(f"unix:path={bus_path}")
bus.request_name("org.freedesktop.login1")


def resumed():
    signal = dbus.lowlevel.SignalMessage("/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                                         "PrepareForSleep")
    signal.append(False, signature="b")
    bus.send_message(signal)
    bus.flush()


# --- the program on a clock read from a file ----------------------------------------------
clock_file = run.work / "clock.txt"


def set_fake_clock(moment: str) -> None:
    scratch = clock_file.with_suffix(".new")
    scratch.write_text(f"@{moment}\n")
    os.replace(scratch, clock_file)  # never half a line for the program to read


set_fake_clock("2024-02-14 10:00:00")
app = run.start_shown(clock=None, env={
    "LD_PRELOAD": library, "FAKETIME_DONT_FAKE_MONOTONIC": "1",
    "FAKETIME_TIMESTAMP_FILE": str(clock_file), "FAKETIME_NO_CACHE": "1",
    "DBUS_SYSTEM_BUS_ADDRESS": f"unix:path={bus_path}"})
app.activate()
run.check(wait_until(lambda: app.day_text().startswith("2024年2月14日"), 10),
          f"started on 14 February: {app.title()}", f"not started on 14 February: {app.title()}")


def follows(moment: str, day: str, how: str, notice) -> None:
    set_fake_clock(moment)
    time.sleep(0.2)  # the clock is a file: let the program read the new one
    begun = time.monotonic()
    notice()
    ok = wait_until(lambda: app.day_text().startswith(day), FOLLOW_SECONDS + 3)
    took = time.monotonic() - begun
    run.check(ok and took <= FOLLOW_SECONDS, f"{how}: today is {day} after {took:.1f} s",
              f"{how}: the title is '{app.title()}' after {took:.1f} s, expected {day}")
    active = run.active_window() == app.main.id
    run.check(active, f"{how}: the main window stayed active", f"{how}: the main window is not active")
    year, month, today = map(int, moment[:10].split("-"))
    shown = app.month_shot(how.replace(" ", "-"), year, month)
    if shown is None:
        run.fail(f"{how}: no grid of that month")
        return
    marked = [d for d in range(14, 17) if frame_pixels(*shown, year, month, d) > 10]
    run.check(marked == [today], f"{how}: the today mark is on the {today}th",
              f"{how}: the today mark is on {marked}, expected [{today}]")


def frame_pixels(shot, grid, year: int, month: int, day: int) -> int:
    """Pixels of the today frame's colour in a day's cell (Sunday first)."""
    first = (datetime.date(year, month, 1).isoweekday()) % 7
    index = first + day - 1
    return shot.ink(grid.cell(index % 7, index // 7), run.palette, run.palette.pick("todayFrame"))["todayFrame"]


def clock_set() -> None:
    status = subprocess.run([run.args.clock_set]).returncode
    if status != 0:
        raise RuntimeError(status)


status = subprocess.run([run.args.clock_set]).returncode  # a first notice: can it be given?
if status == 0:
    follows("2024-02-15 10:00:00", "2024年2月15日", "the clock set a day on", clock_set)
    follows("2024-02-14 10:00:00", "2024年2月14日", "the clock set a day back", clock_set)
else:
    print(f"skipped: the set-clock notice cannot be given here (status {status}, no CAP_SYS_TIME)")
follows("2024-02-16 10:00:00", "2024年2月16日", "a resume a day later", resumed)

app.close()
run.finish()
