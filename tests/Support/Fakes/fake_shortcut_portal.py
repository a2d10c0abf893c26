#!/usr/bin/env python3
"""A desktop portal offering global shortcuts, on the session bus, for tests.

Prints "ready" once it owns its name and "bind <trigger>" for each shortcut
bound. Its own methods, org.velmarch.FakePortal.*: Press presses the bound
one without a time stamp, as some portals do; Flood(n) sends n activations
stamped with one moment, at once; PressAt(offsets) sends at once one press
stamped at each offset in milliseconds, the last one stamped now, as presses
heard late all together; PressEvery(n, interval)
presses n times without time stamps, at least interval milliseconds apart,
and prints "pressed every" after the last. With --wrong-types, every list of
shortcuts it sends is a(ii), as from a broken portal.
"""
import sys
import time

import dbus
import dbus.lowlevel
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NAME = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
SHORTCUTS = "org.freedesktop.portal.GlobalShortcuts"
TRIGGER = "Ctrl+Alt+Super+D"


def now_ms():
    return int(time.monotonic() * 1000)


class Portal(dbus.service.Object):
    def __init__(self, bus, wrong_types):
        super().__init__(bus, PATH)
        self.bus = bus
        self.wrong_types = wrong_types
        self.sessions = []
        self.bound = []

    def respond(self, sender, token, results):
        request = "/org/freedesktop/portal/desktop/request/%s/%s" % (
            sender[1:].replace(".", "_"), token)

        def send():
            message = dbus.lowlevel.SignalMessage(request, "org.freedesktop.portal.Request",
                                                  "Response")
            message.append(dbus.UInt32(0), dbus.Dictionary(results, signature="sv"),
                           signature="ua{sv}")
            self.bus.send_message(message)
            return False

        # After the method's own reply, as a real portal answers.
        GLib.idle_add(send)
        return dbus.ObjectPath(request)

    def shortcuts(self):
        if self.wrong_types:
            return dbus.Array([dbus.Struct((dbus.Int32(1), dbus.Int32(2)))], signature="(ii)")
        return dbus.Array([dbus.Struct((i, dbus.Dictionary(
            {"description": d, "trigger_description": TRIGGER}, signature="sv")))
            for i, d in self.bound], signature="(sa{sv})")

    @dbus.service.method(SHORTCUTS, in_signature="a{sv}", out_signature="o",
                         sender_keyword="sender")
    def CreateSession(self, options, sender=None):
        session = "/org/freedesktop/portal/desktop/session/%s/%s" % (
            sender[1:].replace(".", "_"), options.get("session_handle_token", "s"))
        self.sessions.append(session)
        return self.respond(sender, options["handle_token"], {"session_handle": session})

    @dbus.service.method(SHORTCUTS, in_signature="oa{sv}", out_signature="o",
                         sender_keyword="sender")
    def ListShortcuts(self, session, options, sender=None):
        return self.respond(sender, options["handle_token"], {"shortcuts": self.shortcuts()})

    @dbus.service.method(SHORTCUTS, in_signature="oa(sa{sv})sa{sv}", out_signature="o",
                         sender_keyword="sender")
    def BindShortcuts(self, session, shortcuts, parent, options, sender=None):
        for shortcut_id, properties in shortcuts:
            self.bound.append((str(shortcut_id), str(properties.get("description", ""))))
            print("bind %s" % properties.get("preferred_trigger", ""), flush=True)
        return self.respond(sender, options["handle_token"], {"shortcuts": self.shortcuts()})

    @dbus.service.signal(SHORTCUTS, signature="osta{sv}")
    def Activated(self, session, shortcut_id, timestamp, options):
        pass

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        if interface == SHORTCUTS and name == "version":
            return dbus.UInt32(1)
        raise dbus.exceptions.DBusException("no such property",
                                            name="org.freedesktop.DBus.Error.InvalidArgs")

    @dbus.service.method("org.velmarch.FakePortal")
    def Change(self):
        for session in self.sessions:
            # Low level: the signature follows what is sent, right or wrong.
            message = dbus.lowlevel.SignalMessage(PATH, SHORTCUTS, "ShortcutsChanged")
            message.append(dbus.ObjectPath(session), self.shortcuts())
            self.bus.send_message(message)
        self.bus.flush()
        print("changed", flush=True)

    def activate(self, timestamp):
        for session in self.sessions:
            message = dbus.lowlevel.SignalMessage(PATH, SHORTCUTS, "Activated")
            message.append(dbus.ObjectPath(session), "show-display", dbus.UInt64(timestamp),
                           dbus.Dictionary({}, signature="sv"), signature="osta{sv}")
            self.bus.send_message(message)

    @dbus.service.method("org.velmarch.FakePortal", in_signature="u")
    def Flood(self, count):
        moment = now_ms()
        for _ in range(count):
            self.activate(moment)
        self.bus.flush()
        print("flooded", flush=True)

    @dbus.service.method("org.velmarch.FakePortal", in_signature="au")
    def PressAt(self, offsets):
        start = now_ms() - max(offsets)
        for offset in offsets:
            self.activate(start + int(offset))
        self.bus.flush()

    @dbus.service.method("org.velmarch.FakePortal", in_signature="uu")
    def PressEvery(self, count, interval):
        def press(left):
            self.activate(0)
            self.bus.flush()
            if left > 1:
                # Scheduled from this press: a slow machine stretches the gap, never shortens it.
                GLib.timeout_add(interval, press, left - 1)
            else:
                print("pressed every", flush=True)
            return False

        GLib.idle_add(press, count)

    @dbus.service.method("org.velmarch.FakePortal")
    def Press(self):
        for session in self.sessions:
            for shortcut_id, _ in self.bound:
                self.Activated(dbus.ObjectPath(session), shortcut_id, dbus.UInt64(0),
                               dbus.Dictionary({}, signature="sv"))


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    portal = Portal(bus, "--wrong-types" in sys.argv)
    name = dbus.service.BusName(NAME, bus)
    print("ready", flush=True)
    GLib.MainLoop().run()
    del name, portal


if __name__ == "__main__":
    sys.exit(main())
