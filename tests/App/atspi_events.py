#!/usr/bin/env python3
"""Listens, as a screen reader does, for the events one application sends.

Usage: atspi_events.py PID SECONDS EVENT...
Prints "listening" once the listeners are registered, then one JSON line per
event from that application (from every one when PID is 0, so that an
application started later knows of the listener from its start): its type,
its first detail, the name and role of its source, and its process.
Ends after SECONDS.
"""

import json
import sys

import pyatspi
from gi.repository import GLib


def main():
    pid = int(sys.argv[1])
    seconds = float(sys.argv[2])

    def heard(event):
        try:
            source = event.source
            sender = source.get_process_id() if source is not None else None
            if sender is None or (pid and sender != pid):
                return
            print(json.dumps({"type": event.type,
                              "pid": sender,
                              "detail1": event.detail1,
                              "name": source.name,
                              "role": source.getRoleName()}), flush=True)
        except Exception:
            pass

    for kind in sys.argv[3:]:
        pyatspi.Registry.registerEventListener(heard, kind)

    def listening():
        print("listening", flush=True)
        return False

    def stop():
        pyatspi.Registry.stop()
        return False

    GLib.idle_add(listening)
    GLib.timeout_add(int(seconds * 1000), stop)
    pyatspi.Registry.start()
    return 0


if __name__ == "__main__":
    sys.exit(main())
