// The program's session with the X server, apart from its windows: the
// connection opened under a time limit and its refusals told in one line,
// the toolkit's messages and the X error handlers, termination signals, and
// the one way out that leaves nothing behind.
#pragma once
#include <X11/Xlib.h>

#include <string>

namespace platform::fltk::session {

// The program's id, its X class and the prefix of its messages.
void SetProgramId(std::string id);
const std::string& ProgramId();
const char* Id();

// Whether `wanted` more files (at most 16) can be opened now; errno tells why not.
bool DescriptorsFree(int wanted);
// Whether the limit of address space lets the toolkit start; when not, the
// reason is told in one line.
bool AddressSpaceEnough();

// Where the program's windows go, chosen as GTK and Qt choose: Wayland when
// the session has a compositor (WAYLAND_DISPLAY) and it answers, X11
// otherwise; FLTK_BACKEND=x11 asks for X11 (XWayland), =wayland for Wayland
// only. Neither once the reason is told in one line on standard error.
enum class Backend { Wayland, X11, Neither };
Backend ChooseBackend();
// The toolkit on the Wayland compositor (ChooseBackend's Wayland): false
// when it could not be had, the reason told.
bool OpenWayland();
// The display DISPLAY names, the toolkit prepared for it; nullptr when it
// cannot be had, once the reason is told in one line on standard error.
Display* OpenDisplay();
// Once the toolkit has the display: a lost display, a protocol error and a
// termination signal each end the program as it should (one line, status 1,
// or as the signal would).
void WatchDisplay();

// The program's end: what it made outside itself removed, its output written.
[[noreturn]] void End(int status);
// One of its windows destroyed by another program: one line, then the end.
[[noreturn]] void WindowDestroyed();

}  // namespace platform::fltk::session
