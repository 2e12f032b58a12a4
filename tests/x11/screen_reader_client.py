#!/usr/bin/python3
"""A screen reader's view of the program over AT-SPI: finds the fire window,
presses Start by its name, then Stop, and reads the rate from the label,
told of its change by the accessibility bus.   screen_reader_client.py"""
import re
import sys
import time

import pyatspi
from gi.repository import GLib

context = GLib.MainContext.default()
names_heard = []


def heard(event):
    if event.source.getRole() == pyatspi.ROLE_LABEL:
        names_heard.append(event.source.name)


def until(what, test, seconds=30):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        value = test()
        if value:
            return value
        time.sleep(0.05)
    sys.exit(f"FAIL: timed out: {what}")


def find(node, role, name=None):
    if node is None:
        return None
    if node.getRole() == role and (name is None or node.name == name):
        return node
    for i in range(node.childCount):
        found = find(node.getChildAtIndex(i), role, name)
        if found:
            return found
    return None


def app():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        child = desktop.getChildAtIndex(i)
        if child is not None and child.name == "fire":
            return child
    return None


pyatspi.Registry.registerEventListener(heard, "object:property-change:accessible-name")
fire = until("the program on the accessibility bus", app)
frame = until("the fire window", lambda: next(
    (w for w in (fire.getChildAtIndex(i) for i in range(fire.childCount))
     if w.name == "Fire" and w.getState().contains(pyatspi.STATE_SHOWING)), None))
button = until("the button Start", lambda: find(frame, pyatspi.ROLE_PUSH_BUTTON, "Start"))
if not button.getState().contains(pyatspi.STATE_FOCUSED):
    sys.exit("FAIL: the button does not have the focus")
picture = find(frame, pyatspi.ROLE_IMAGE, "Fire")
if picture is None:
    sys.exit("FAIL: no image named Fire")
label = find(frame, pyatspi.ROLE_LABEL)
print(f"found: window '{frame.name}', button '{button.name}', image '{picture.name}', label '{label.name}'")
action = button.queryAction()
if action.nActions < 1 or action.getName(0) != "click":
    sys.exit("FAIL: the button has no click action")
action.doAction(0)
until("Stop on the button", lambda: button.name == "Stop")
print("pressed Start: the button reads Stop")
time.sleep(1)
action.doAction(0)
until("Start on the button again", lambda: button.name == "Start")
rate = until("a rate in the label", lambda: re.fullmatch(r"\d+\.\d\d FPS", label.name) and label.name)
until("the label's change told", lambda: rate in names_heard)
print(f"pressed Stop: the label reads '{rate}', and the bus told of the change")
