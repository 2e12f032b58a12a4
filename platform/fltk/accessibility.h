// What a screen reader sees of the program: accessible objects on ATK, which
// the AT-SPI bridge serves on the accessibility bus. FLTK 1.3 has none of its
// own. The objects are served from the program's own event loop (the toolkit
// watches the bus's connections and runs GLib's main context when they have
// something), so every request reaches the program on its one thread,
// between frames; a press is run from the toolkit's loop
// after the request has been answered, so that a run never holds the bus.
#pragma once
#include <FL/Fl_Button.H>
#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>
#include <X11/Xlib.h>

#include <functional>
#include <string>

namespace platform::fltk::accessibility {

// Makes the application `program`'s objects and looks for the accessibility
// bus beside the program (accessibility_bus.h); the bridge serves the objects
// there once the bus has answered. Without a bus to look for (no session
// bus, or NO_AT_BRIDGE set) every call below does nothing.
void Start(const std::string& program);
// Leaves the bus as the program ends, removing what the bridge made for it
// (the socket that clients connect to directly, under XDG_RUNTIME_DIR or
// ~/.cache): the program ends with _exit, so nothing would remove it
// otherwise. Does nothing when not started; safe to call again.
void Stop();

using Object = void*;  // an accessible object; nullptr when there is none

// Each object tells where it stands on the screen (AtkComponent) from its
// widget; a label and a button give their text (AtkText) as well.
Object AddWindow(const std::string& caption, Fl_Widget* window);
// The button's name is its caption; `press` runs as a click does.
Object AddButton(Object window, const std::string& caption, Fl_Widget* button, std::function<void()> press);
Object AddLabel(Object window, const std::string& text, Fl_Widget* label);
// A message box (the toolkit's own window `box`, its text `message` and its
// button `ok`): an alert named by its title, with the text and the button,
// which a screen reader says as the box appears. Shown with SetShowing, its
// focus told with SetActive and SetFocused, as a window's.
struct Alert {
    Object alert = nullptr;
    Object button = nullptr;
};
Alert AddAlert(const std::string& title, const std::string& text, Fl_Window* box, Fl_Widget* message, Fl_Button* ok);
// A picture: an image named as its window.
Object AddPicture(Object window, Fl_Widget* picture);

// The label's text is the control's description, following its text.
void Describe(Object control, Object label);
// Each new text of the label is announced politely, where ATK carries
// announcements (2.50 and later).
void MarkLive(Object label);

// A new caption or text: the object's name changes, which screen readers
// announce; a describing or live label's change is passed on once the
// current step is over.
void SetName(Object object, const std::string& name);
void SetShowing(Object window, bool showing);
// A shown window minimised (or unmapped) by the window manager: iconified,
// neither showing nor visible, until it is restored.
void SetIconified(Object window, bool iconified);
// A control has the keyboard: only while its window is active.
void SetFocused(Object object, bool focused);
// A key pressed or released in one of the program's windows goes to the
// screen reader first (its commands are keys typed in any window); true when
// it took the key for itself, and the program must not act on it.
bool KeyTaken(const XKeyEvent& key);
// The window has the keyboard (X's input focus) or has lost it: its active
// state, and the activate or deactivate that screen readers follow.
void SetActive(Object window, bool active);

}  // namespace platform::fltk::accessibility
