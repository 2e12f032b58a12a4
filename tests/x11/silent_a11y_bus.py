#!/usr/bin/python3
"""The session's accessibility service gone wrong. It owns org.a11y.Bus on the
session bus and, as `silent_a11y_bus.py` (hung), takes every GetAddress call
without ever answering it; as `silent_a11y_bus.py --session` (confused),
answers with the session bus's own address, where no registry is.
Prints "ready" once it owns the name."""
import os
import sys

from gi.repository import Gio, GLib

INTERFACE = """<node><interface name="org.a11y.Bus">
  <method name="GetAddress"><arg type="s" direction="out"/></method>
</interface></node>"""
held = []  # the calls, kept unanswered
confused = "--session" in sys.argv[1:]


def called(*call):
    invocation = call[-1]
    if confused:
        invocation.return_value(GLib.Variant("(s)", (os.environ["DBUS_SESSION_BUS_ADDRESS"],)))
    else:
        held.append(invocation)


bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
bus.register_object("/org/a11y/bus", Gio.DBusNodeInfo.new_for_xml(INTERFACE).interfaces[0], called, None, None)
loop = GLib.MainLoop()
Gio.bus_own_name_on_connection(bus, "org.a11y.Bus", Gio.BusNameOwnerFlags.NONE,
                               lambda *_: print("ready", flush=True), lambda *_: loop.quit())
loop.run()
