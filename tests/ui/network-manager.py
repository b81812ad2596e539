#!/usr/bin/python3
# A stand-in for NetworkManager on a test's own bus, for the window tests: it owns the name
# org.freedesktop.NetworkManager, prints "ready", then emits StateChanged(u) on
# /org/freedesktop/NetworkManager with each number read from stdin, one a line.
import sys

import dbus
import dbus.lowlevel

bus = dbus.bus.BusConnection(sys.argv[1])
if bus.request_name("org.freedesktop.NetworkManager") != dbus.bus.REQUEST_NAME_REPLY_PRIMARY_OWNER:
    sys.exit("the name is taken")
print("ready", flush=True)
for line in sys.stdin:
    signal = dbus.lowlevel.SignalMessage("/org/freedesktop/NetworkManager",
                                         "org.freedesktop.NetworkManager", "StateChanged")
    signal.append(dbus.UInt32(int(line)))
    bus.send_message(signal)
    bus.flush()
    print("sent", line.strip(), flush=True)
