#!/usr/bin/python3
# A test double of chengxing-calendar-sync for the window's tests, never installed: it
# answers each command with the reply the test wrote in replies.json beside it, and logs
# every call (its arguments, its whole stdin, and whether another call was still running)
# to calls.jsonl there. It reads stdin to the end, so a caller that leaves it open hangs.
import fcntl
import json
import os
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
command = sys.argv[1] if len(sys.argv) > 1 else ""
stdin = sys.stdin.buffer.read().decode("utf-8")

# Held for the call's life (a killed call lets go of it too): a second call that cannot
# take it ran beside another.
running = open(os.path.join(here, "running"), "w")
try:
    fcntl.flock(running, fcntl.LOCK_EX | fcntl.LOCK_NB)
    overlap = False
except BlockingIOError:
    overlap = True

with open(os.path.join(here, "calls.jsonl"), "a", encoding="utf-8") as log:
    log.write(json.dumps({"args": sys.argv[1:], "stdin": stdin, "overlap": overlap,
                          "pid": os.getpid()}, ensure_ascii=False) + "\n")

with open(os.path.join(here, "replies.json"), encoding="utf-8") as replies:
    reply = json.load(replies).get(command, {})
time.sleep(reply.get("sleep", 0))
sys.stdout.buffer.write(reply.get("stdout", "").encode("utf-8"))
sys.stderr.buffer.write(reply.get("stderr", "").encode("utf-8"))
sys.stdout.flush()
sys.exit(reply.get("status", 0))
