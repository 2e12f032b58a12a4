#!/usr/bin/python3
"""A screen reader's view of the program over AT-SPI: finds the fire window,
presses Start by its name, then Stop, and reads the rate from the label,
told of its change by the accessibility bus; then the keyboard goes to
another window and back, on X11 (the default) or on sway (or not at all).
    screen_reader_client.py [x11|sway|stay]"""
import re
import subprocess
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
    sys.exit(f"FAIL: timed out: {what} (window events: {window_events})")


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
window_events = []


def window_event(event):
    window_events.append((str(event.type).rstrip(":").split(":")[-1], event.source.name, bool(event.detail1)))


pyatspi.Registry.registerEventListener(window_event, "window:activate", "window:deactivate",
                                       "object:state-changed:focused")
fire = until("the program on the accessibility bus", app)
frame = until("the fire window", lambda: next(
    (w for w in (fire.getChildAtIndex(i) for i in range(fire.childCount))
     if w.name == "Fire" and w.getState().contains(pyatspi.STATE_SHOWING)), None))
button = until("the button Start", lambda: find(frame, pyatspi.ROLE_PUSH_BUTTON, "Start"))
# The button has the focus while its window has the keyboard, and only then
# (this X server has no window manager to give it; it comes below).
if button.getState().contains(pyatspi.STATE_FOCUSED) != frame.getState().contains(pyatspi.STATE_ACTIVE):
    sys.exit("FAIL: the button's focus is not its window's: "
             f"focused {button.getState().contains(pyatspi.STATE_FOCUSED)}, "
             f"active {frame.getState().contains(pyatspi.STATE_ACTIVE)}")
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

# Where things stand, for a magnifier, flat review or the pointer: the
# controls inside their window, the button found at its own middle, and the
# window where X says it is (the test compares the line printed here).
names = [fire.getChildAtIndex(i).name for i in range(fire.childCount)]
if names != ["Fire"]:
    sys.exit(f"FAIL: the program's windows on the bus are {names}, not the fire window alone")
screen = pyatspi.DESKTOP_COORDS
window_box = frame.queryComponent().getExtents(screen)
for control in (button, label, picture):
    box = control.queryComponent().getExtents(screen)
    inside = (box.x >= window_box.x and box.y >= window_box.y and box.width > 0 and box.height > 0 and
              box.x + box.width <= window_box.x + window_box.width and
              box.y + box.height <= window_box.y + window_box.height)
    if not inside:
        sys.exit(f"FAIL: {control.name} at {box} is not inside the window at {window_box}")
box = button.queryComponent().getExtents(screen)
at_middle = frame.queryComponent().getAccessibleAtPoint(box.x + box.width // 2, box.y + box.height // 2, screen)
if at_middle is None or at_middle.name != button.name:
    sys.exit(f"FAIL: at the button's middle the window has {at_middle and at_middle.name}")
# The label's text, as a screen reader reads it character by character or
# whole, asked often (a client that asks a lot must not flood anything).
for _ in range(50):
    text = label.queryText()
    whole = text.getText(0, -1)
    if whole != label.name or text.characterCount != len(label.name):
        sys.exit(f"FAIL: the label's text is '{whole}' ({text.characterCount}), its name '{label.name}'")
    line = text.getStringAtOffset(0, pyatspi.TEXT_GRANULARITY_LINE)
    if line[0] != label.name:
        sys.exit(f"FAIL: the label's line is '{line[0]}'")
    button.queryComponent().getExtents(screen)
print(f"window at {window_box.x} {window_box.y} {window_box.width} {window_box.height}")
print(f"the label's text reads '{whole}'; the button is found at its middle")

# The keyboard comes to the window, goes elsewhere and comes back, as when
# the user switches windows: the screen reader is told the window is
# active, left and active again, and the button has the focus again.
def run(*args):
    return subprocess.run(list(args), check=True, capture_output=True, text=True).stdout.split()


if sys.argv[1:] == ["stay"]:
    sys.exit(0)
if sys.argv[1:] == ["sway"]:
    # The compositor gives the new window the keyboard; another workspace
    # takes it away.
    window_events.clear()
    until("the window active", lambda: frame.getState().contains(pyatspi.STATE_ACTIVE))
    def away():
        run("swaymsg", "workspace", "2")

    def back():
        run("swaymsg", "workspace", "1")
else:
    fire_xid = run("xdotool", "search", "--name", "^Fire$")[0]
    root_xid = run("xwininfo", "-root")[3]
    window_events.clear()

    def away():
        run("xdotool", "windowfocus", "--sync", root_xid)

    def back():
        run("xdotool", "windowfocus", "--sync", fire_xid)

    back()  # the test's X server has no window manager to give it
    until("the window told active", lambda: ("activate", "Fire", False) in window_events and
          frame.getState().contains(pyatspi.STATE_ACTIVE))
away()
until("the window told left", lambda: ("deactivate", "Fire", False) in window_events and
      not frame.getState().contains(pyatspi.STATE_ACTIVE) and not button.getState().contains(pyatspi.STATE_FOCUSED))
back()
until("the window told active again", lambda: ("activate", "Fire", False) in window_events and
      ("focused", "Start", True) in window_events and frame.getState().contains(pyatspi.STATE_ACTIVE) and
      button.getState().contains(pyatspi.STATE_FOCUSED))
print(f"switched away and back: {[e for e in window_events]}")
