#!/usr/bin/python3
# A test double of chengxing-calendar-sync for the window's tests, never installed: it
# answers each command with the reply the test wrote in replies.json beside it, and logs
# every call (its arguments, its whole stdin, and whether another call was still running)
# to calls.jsonl there. It reads stdin to the end, so a caller that leaves it open hangs.
import json
import os
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
command = sys.argv[1] if len(sys.argv) > 1 else ""
stdin = sys.stdin.buffer.read().decode("utf-8")

lock = os.path.join(here, "running")
overlap = False
try:
    with open(lock, "x") as held:
        held.write(str(os.getpid()))
except FileExistsError:
    try:
        with open(lock) as held:
            os.kill(int(held.read()), 0)
        overlap = True
    except (ValueError, ProcessLookupError):  # left by a call that was killed
        with open(lock, "w") as held:
            held.write(str(os.getpid()))

with open(os.path.join(here, "calls.jsonl"), "a", encoding="utf-8") as log:
    log.write(json.dumps({"args": sys.argv[1:], "stdin": stdin, "overlap": overlap,
                          "pid": os.getpid()}, ensure_ascii=False) + "\n")

with open(os.path.join(here, "replies.json"), encoding="utf-8") as replies:
    reply = json.load(replies).get(command, {})
time.sleep(reply.get("sleep", 0))
sys.stdout.buffer.write(reply.get("stdout", "").encode("utf-8"))
sys.stderr.buffer.write(reply.get("stderr", "").encode("utf-8"))
sys.stdout.flush()
if not overlap:
    os.remove(lock)
sys.exit(reply.get("status", 0))
