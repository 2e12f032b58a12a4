#!/usr/bin/python3
"""The session's accessibility service, hung: it owns org.a11y.Bus on the
session bus and takes every GetAddress call without ever answering it.
Prints "ready" once it owns the name.   silent_a11y_bus.py"""
from gi.repository import Gio, GLib

INTERFACE = """<node><interface name="org.a11y.Bus">
  <method name="GetAddress"><arg type="s" direction="out"/></method>
</interface></node>"""
held = []  # the calls, kept unanswered

bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
bus.register_object("/org/a11y/bus", Gio.DBusNodeInfo.new_for_xml(INTERFACE).interfaces[0],
                    lambda *call: held.append(call[-1]), None, None)
loop = GLib.MainLoop()
Gio.bus_own_name_on_connection(bus, "org.a11y.Bus", Gio.BusNameOwnerFlags.NONE,
                               lambda *_: print("ready", flush=True), lambda *_: loop.quit())
loop.run()
