#!/usr/bin/env python3
"""Reminders on the desktop, through python3-dbusmock's notification daemon on a session
bus of the run's own (dbus-run-session), zh_CN.UTF-8, a faked clock that starts where each
start needs it and runs on. The events are put into the store with --import before the
first start. Each Notify the daemon logs is one reminder shown:
1. started at 09:59:50: the reminder missed at 07:00 rings at once, the three due at 10:00
   (two events sharing the instant among them) ring then, not before; the one of 26 hours
   ago never; the idle program then wakes up no more than it does without reminders;
2. restarted at 10:05: nothing rings again;
3. started at 12:30 after a close: the two missed meanwhile ring once (a lunar all-day
   event's says its lunar date);
4. started at 13:00 with no notification daemon: the missed one is said on stderr and the
   program runs on; 5. a start at 13:05 with the daemon back does not ring it again;
6. the time zone changed under the running program, from Asia/Shanghai to Asia/Tokyo an
   hour ahead (its /etc a copy of the run's own, in a mount namespace of its own): the
   reminder of 16:00 local, an hour away in Shanghai, rings at 16:00 Tokyo time, seconds
   later. Without the rights for a mount namespace that part is skipped and says so;
7. running at 17:00 (in the machine's zone again: the reminders rung in Tokyo do not ring
   again), the clock then jumps to 18:30 as over a sleep, and logind's end-of-suspend signal
   (on a system bus of the run's own, where the run owns logind's name) rings the 18:00
   reminder missed meanwhile, once."""

import calendar
import os
import re
import shutil
import signal
import subprocess
import sys
import time
from pathlib import Path

# A session bus of the script's own, ending with it; the program is given it too.
from e2e import own_session_bus  # noqa: E402

own_session_bus()

from e2e import Run, _die_with_us, faketime_library, tool, wait_until

IDLE_SECONDS = 5
APP_NAME = "澄星万年历"
ICON = "io.github.chengxing.Calendar"

EVENTS = """BEGIN:VCALENDAR
VERSION:2.0
PRODID:-//test//reminders//EN
{events}END:VCALENDAR
"""


def event(uid: str, title: str, start: str, trigger: str, end: str | None = None, extra: str = "") -> str:
    """A VEVENT with a display alarm; a start of 8 digits is an all-day event."""
    value = ";VALUE=DATE" if len(start) == 8 else ""
    end_line = f"DTEND{value}:{end}\r\n" if end else ""
    return (f"BEGIN:VEVENT\r\nUID:{uid}\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:{title}\r\n"
            f"DTSTART{value}:{start}\r\n{end_line}{extra}"
            f"BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:{title}\r\nTRIGGER:{trigger}\r\nEND:VALARM\r\n"
            f"END:VEVENT\r\n")


FIXTURE = EVENTS.format(events="".join([
    event("meeting", "项目会议", "20240214T100000", "PT0S", "20240214T103000"),
    event("same-a", "同时提醒甲", "20240214T101500", "-PT15M"),
    event("same-b", "同时提醒乙", "20240214T100000", "PT0S"),
    event("morning", "早上的事", "20240214T070000", "PT0S"),
    event("too-old", "前天的事", "20240213T080000", "PT0S"),
    event("lunch", "午饭", "20240214T120000", "PT0S"),
    # 正月初六 every lunar year; 2024-02-15 is one, 13 hours before it is 11:00 the day before.
    event("lunar", "破五之后", "20240215", "-PT13H", "20240216", "RRULE:RSCALE=CHINESE;FREQ=YEARLY\r\n"),
    event("tea", "下午茶", "20240214T124500", "PT0S"),
    event("tokyo", "东京会议", "20240214T160000", "PT0S"),
    event("dinner", "晚饭", "20240214T180000", "PT0S"),
]))

NOTIFY = re.compile(r'^(\d+\.\d+) Notify "(.*?)" (\d+) "(.*?)" "(.*?)" "(.*?)" ')

run = Run(__doc__)
if not run.program:
    run.abort("--program is needed")
bus = os.environ["DBUS_SESSION_BUS_ADDRESS"]
python = "/usr/bin/python3" if Path("/usr/bin/python3").exists() else sys.executable


class Daemon:
    """dbusmock's notification daemon on the run's bus; its log lists every Notify."""

    def __init__(self, name: str):
        self.log = run.work / f"{name}.txt"
        self.log.unlink(missing_ok=True)
        self.process = subprocess.Popen([python, "-m", "dbusmock", "--template", "notification_daemon",
                                         "-l", str(self.log)], stdout=subprocess.DEVNULL,
                                        stderr=open(run.work / f"{name}-stderr.txt", "w"),
                                        start_new_session=True, preexec_fn=_die_with_us)
        run.processes.append(self.process)
        if not wait_until(lambda: "org.freedesktop.Notifications" in names(), 20):
            run.abort("the notification daemon did not start")

    def calls(self) -> list[tuple[float, str, str, str, str]]:
        """(when, application, icon, summary, body) of each Notify so far."""
        try:
            text = self.log.read_text(encoding="utf-8")
        except OSError:
            return []
        found = []
        for line in text.splitlines():
            m = NOTIFY.match(line)
            if m:
                found.append((float(m.group(1)), m.group(2), m.group(4), m.group(5), m.group(6)))
        return found

    def stop(self) -> None:
        self.process.send_signal(signal.SIGTERM)
        self.process.wait(timeout=10)
        wait_until(lambda: "org.freedesktop.Notifications" not in names(), 10)


def names() -> str:
    return tool("dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                "/org/freedesktop/DBus", "org.freedesktop.DBus.ListNames")


def program_env() -> dict[str, str]:
    return {"DBUS_SESSION_BUS_ADDRESS": bus}


def summaries(calls) -> list[str]:
    return sorted(c[3] for c in calls)


def wakeups(pid: int, seconds: float) -> dict[str, int]:
    """Context switches of each thread of a process (by name) over a span, those that woke
    only (a thread that ends in between is lost, one that starts counts from zero)."""
    def reading() -> dict[str, tuple[str, int]]:
        counts = {}
        for task in Path(f"/proc/{pid}/task").iterdir():
            try:
                lines = (task / "status").read_text().splitlines()
                name = (task / "comm").read_text().strip()
            except OSError:
                continue
            counts[task.name] = (name, sum(int(l.split()[1]) for l in lines if "ctxt_switches" in l))
        return counts
    before = reading()
    time.sleep(seconds)
    woken: dict[str, int] = {}
    for tid, (name, n) in reading().items():
        if n > before.get(tid, (name, 0))[1]:
            woken[f"{name}/{tid}"] = n - before.get(tid, (name, 0))[1]
    return woken


# --- the events, imported before any start ----------------------------------------------
fixture = run.work / "events.ics"
fixture.write_text(FIXTURE, encoding="utf-8")
imported = subprocess.run([run.program, "--import", str(fixture)], env=run.program_env("zh_CN.UTF-8"),
                          capture_output=True, text=True, timeout=60)
if imported.returncode != 0:
    run.abort(f"--import failed ({imported.returncode}): {imported.stderr}")

daemon = Daemon("notifications-1")

# --- 1. on time, the missed one at once ---------------------------------------------------
began = time.time()
app = run.start_shown(clock="2024-02-14 09:59:50", env=program_env(), label="09:59:50")
run.check(wait_until(lambda: len(daemon.calls()) >= 1, 15), "the reminder missed at 07:00 rang at the start",
          "no reminder at the start")
wait_until(lambda: len(daemon.calls()) >= 4, 20)
time.sleep(1)
calls = daemon.calls()
run.check(summaries(calls) == sorted(["早上的事", "项目会议", "同时提醒甲", "同时提醒乙"]),
          f"four reminders, once each: {summaries(calls)}",
          f"the reminders rung are {summaries(calls)}, expected 早上的事, 项目会议, 同时提醒甲, 同时提醒乙 once each")
on_time = [c for c in calls if c[3] != "早上的事"]
# The faked clock reads 10:00:00 ten seconds after the start.
late = [round(c[0] - began, 1) for c in on_time]
run.check(len(on_time) == 3 and all(9 <= t <= 14 for t in late),
          f"the 10:00 reminders rang at 10:00 ({late} s after the start at 09:59:50)",
          f"the 10:00 reminders rang {late} s after the start at 09:59:50, expected 10 s")
meeting = [c for c in calls if c[3] == "项目会议"]
if meeting:
    _, application, icon, _, body = meeting[0]
    run.check((application, icon, body) == (APP_NAME, ICON, "今天 10:00"),
              f"a notice from {application} with icon {icon} says '{body}'",
              f"the notice says application '{application}', icon '{icon}', body '{body}'")
# Idle once the work of the start and the notices is over (a busy machine can leave a
# reply or a paint late): two quiet seconds first, at most 15 s of waiting. A program
# that wakes periodically finds none, or wakes in the measured span.
settled = wait_until(lambda: not wakeups(app.pid, 2), 15, 0)
woken = wakeups(app.pid, IDLE_SECONDS)
run.check(settled and not woken, f"idle with the next reminder set: no wake-ups in {IDLE_SECONDS} s",
          f"idle with the next reminder set: {'settled' if settled else 'never 2 s quiet'}, then wake-ups "
          f"in {IDLE_SECONDS} s (thread: count) {woken}, expected none")
app.close()

# --- 2. a restart rings nothing again ---------------------------------------------------
count = len(daemon.calls())
app = run.start_shown(clock="2024-02-14 10:05:00", env=program_env(), label="10:05")
time.sleep(3)
run.check(len(daemon.calls()) == count, "a restart rings nothing again",
          f"a restart rang {summaries(daemon.calls()[count:])}")
app.close()

# --- 3. the ones missed while closed ring once ------------------------------------------
app = run.start_shown(clock="2024-02-14 12:30:00", env=program_env(), label="12:30")
wait_until(lambda: len(daemon.calls()) >= count + 2, 15)
time.sleep(2)
missed = daemon.calls()[count:]
run.check(sorted((c[3], c[4]) for c in missed) == sorted([("午饭", "今天 12:00"), ("破五之后", "明天（农历正月初六）全天")]),
          f"the two missed while closed rang once: {[(c[3], c[4]) for c in missed]}",
          f"after the close rang {[(c[3], c[4]) for c in missed]}, expected 午饭 (今天 12:00) and "
          "破五之后 (明天（农历正月初六）全天) once each")
app.close()

# --- 4. no notification daemon ----------------------------------------------------------
daemon.stop()
app = run.start_shown(clock="2024-02-14 13:00:00", env=program_env(), label="13:00", errors="no-daemon")
said = wait_until(lambda: "下午茶" in app.errors.read_text(encoding="utf-8", errors="replace"), 15)
run.check(said, "without a notification daemon the reminder is said on stderr",
          f"nothing on stderr without a notification daemon: {app.errors.read_text()[-500:]}")
run.check(app.alive() and app.answers(), "the program runs on without a notification daemon",
          "the program did not run on without a notification daemon")
app.close()

# --- 5. ... and counts as rung ----------------------------------------------------------
daemon = Daemon("notifications-2")
app = run.start_shown(clock="2024-02-14 13:05:00", env=program_env(), label="13:05")
time.sleep(3)
run.check(daemon.calls() == [], "the reminder said on stderr does not ring again",
          f"rang again: {summaries(daemon.calls())}")
app.close()

# --- 6. a changed time zone -------------------------------------------------------------
etc = run.work / "etc"
shutil.rmtree(etc, ignore_errors=True)
shutil.copytree("/etc", etc, symlinks=True, ignore_dangling_symlinks=True,
                ignore=lambda folder, names: [n for n in names if not os.access(os.path.join(folder, n), os.R_OK)])


def set_zone(zone: str) -> None:
    scratch = etc / "localtime.new"
    scratch.unlink(missing_ok=True)
    scratch.symlink_to(f"/usr/share/zoneinfo/{zone}")
    os.replace(scratch, etc / "localtime")  # replaced as timedatectl does: a new link renamed


set_zone("Asia/Shanghai")
own_etc = ["unshare", "-m", "--propagation", "private", "sh", "-c", 'mount --bind "$0" /etc && exec "$@"', str(etc)]
probe = subprocess.run([*own_etc, "true"], capture_output=True, text=True)
zone_changed = probe.returncode == 0
if not zone_changed:
    print(f"skipped: no mount namespace for a time zone of the run's own: {probe.stderr.strip()}")
else:
    wrapper = run.work / "own-etc.sh"
    wrapper.write_text("#!/bin/sh\nexec " + " ".join(f"'{a}'" for a in own_etc) + f" '{run.program}'\n")
    wrapper.chmod(0o755)
    count = len(daemon.calls())
    # 14:59:40 in Shanghai; the reminder of 16:00 is due at 07:00 UTC in Tokyo, 08:00 in Shanghai.
    start = calendar.timegm((2024, 2, 14, 6, 59, 40, 0, 0, 0))
    began = time.time()
    app = run.start_shown(clock=None, program=str(wrapper), label="zone", env={
        **program_env(), "LD_PRELOAD": faketime_library(), "FAKETIME_DONT_FAKE_MONOTONIC": "1",
        "FAKETIME": f"@{start}", "FAKETIME_FMT": "%s"})
    time.sleep(2)
    switched = time.time() - began
    early = daemon.calls()[count:]
    set_zone("Asia/Tokyo")
    wait_until(lambda: len(daemon.calls()) > count, 30)
    time.sleep(1)
    after = [(c[3], c[4], round(c[0] - began, 1)) for c in daemon.calls()[count:]]
    run.check(switched < 18 and not early and [a[:2] for a in after] == [("东京会议", "今天 16:00")]
              and 19 <= after[0][2] <= 25,
              f"after the zone changed {switched:.0f} s in, 16:00 Tokyo rang 20 s after the start: {after}",
              f"zone changed {switched:.0f} s after the start (rang before: {early}); then rang {after}, "
              "expected 东京会议 (今天 16:00) once, 20 s after the start")
    app.close()

# --- 7. a resume rings what the sleep missed ----------------------------------------------
try:
    import dbus
    import dbus.lowlevel
except ImportError as missing:
    run.abort(f"python3-dbus is needed: {missing}")
system_bus = run.work / "system-bus"
system_bus.unlink(missing_ok=True)
run.processes.append(subprocess.Popen(
    ["dbus-daemon", "--session", "--nofork", "--nopidfile", f"--address=unix:path={system_bus}"],
    start_new_session=True, preexec_fn=_die_with_us, stdout=open(run.work / "system-bus.txt", "w"),
    stderr=subprocess.STDOUT))
if not wait_until(system_bus.exists, 10):
    run.abort("the run's system bus did not start")
logind = dbus.bus.BusConnection(f"unix:path={system_bus}")
logind.request_name("org.freedesktop.login1")
clock_file = run.work / "clock.txt"


def set_fake_clock(moment: str) -> None:
    scratch = clock_file.with_suffix(".new")
    scratch.write_text(f"@{moment}\n")
    os.replace(scratch, clock_file)  # never half a line for the program to read


set_fake_clock("2024-02-14 17:00:00")
count = len(daemon.calls())
app = run.start_shown(clock=None, label="17:00", env={
    **program_env(), "LD_PRELOAD": faketime_library(), "FAKETIME_DONT_FAKE_MONOTONIC": "1",
    "FAKETIME_TIMESTAMP_FILE": str(clock_file), "FAKETIME_NO_CACHE": "1",
    "DBUS_SYSTEM_BUS_ADDRESS": f"unix:path={system_bus}"})
time.sleep(3)
if zone_changed:
    run.check(len(daemon.calls()) == count, "at 17:00 nothing rings again, the reminders rung in Tokyo included",
              f"at 17:00 rang {summaries(daemon.calls()[count:])}")
else:
    # Never rung in Tokyo, the reminder of 16:00 is a missed one at 17:00.
    wait_until(lambda: len(daemon.calls()) > count, 15)
    time.sleep(1)
    run.check(summaries(daemon.calls()[count:]) == ["东京会议"], "at 17:00 the reminder of 16:00 rang as missed",
              f"at 17:00 rang {summaries(daemon.calls()[count:])}, expected 东京会议 alone")
    count = len(daemon.calls())
set_fake_clock("2024-02-14 18:30:00")
time.sleep(0.5)
run.check(len(daemon.calls()) == count, "the clock moved on as over a sleep: nothing rings before the resume",
          f"rang before the resume: {summaries(daemon.calls()[count:])}")
resume = dbus.lowlevel.SignalMessage("/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep")
resume.append(False, signature="b")
logind.send_message(resume)
logind.flush()
wait_until(lambda: len(daemon.calls()) > count, 10)
time.sleep(1)
woke = [(c[3], c[4]) for c in daemon.calls()[count:]]
run.check(woke == [("晚饭", "今天 18:00")], f"the resume rang the reminder the sleep missed, once: {woke}",
          f"after the resume rang {woke}, expected 晚饭 (今天 18:00) once")
app.close()
run.finish()
