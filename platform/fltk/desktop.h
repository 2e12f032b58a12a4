// The X11 desktop's side of the FLTK backend: what window managers,
// launchers and taskbars read of the program's windows. The display must be
// open (fl_display).
#pragma once
#include <X11/Xlib.h>

#include <string>

namespace platform::fltk::desktop {

// The Motif hints of a fixed window: moved and closed only, no resize border,
// no minimise or maximise.
void SetFixedHints(Window window);
// Whether another instance's window (X class instance `programId`) that the
// window manager manages has its top left corner near (x, y).
bool AnotherWindowAt(const std::string& programId, int x, int y);
// The launcher's startup notification: `window` (or None, for the message
// box) carries its id, and the launcher is told that the program has started.
void EndStartupNotification(Window window);
// Every window's icon, from the artwork built into the program.
void SetWindowIcons();
// The window answers the window manager's _NET_WM_PING, so that a desktop
// never marks it "not responding": from the event pump, which also runs
// between the frames of a run.
void AnswerPings(Window window);

// Whether the window manager keeps `window` minimised: WM_STATE Iconic, or
// _NET_WM_STATE_HIDDEN (where a window manager keeps minimised windows
// mapped). It asks the server: for a change of those properties only.
bool Minimised(Window window);
// Whether `event` tells that one of those properties of its window changed.
bool MinimisedMayHaveChanged(const XEvent& event);
// The window's property changes are reported (what the two above read),
// besides the events that FLTK asked for.
void WatchProperties(Window window);

}  // namespace platform::fltk::desktop
