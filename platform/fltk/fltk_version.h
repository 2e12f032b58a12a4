// What differs between the two FLTKs the program is built on: 1.3 (Debian
// 12), on X11 only, and 1.4 (Debian 13), which has Wayland and X11 in one
// library and chooses between them as it opens the display. Everything that
// depends on the version is here, behind the version's checks.
#pragma once
#include <X11/Xlib.h>

namespace platform::fltk::version {

// True when this FLTK can run on Wayland.
bool HasWayland();

// The address space (ulimit -v) the start needs, in bytes; 0 when the
// toolkit survives any refusal of memory itself. FLTK 1.4's text (Pango,
// Cairo, Fontconfig) does not: short of memory, those libraries crash part
// way through their start. It starts in 80 MB; this leaves a margin.
inline constexpr unsigned long kAddressSpace14 = 96ul << 20;
unsigned long AddressSpaceToStart();

// The toolkit reads and writes no preference files. Call before anything can
// ask the toolkit for an option (drawing a focus box does).
void KeepOptionsInMemory();

// The toolkit on the X display the session opened.
void UseX11Display(Display* display);
// The toolkit on Wayland, the compositor's connection made by the toolkit
// itself (only where HasWayland()). False when it could not be made.
bool UseWayland();
// Whether the toolkit runs on Wayland (after one of the two above).
bool OnWayland();

}  // namespace platform::fltk::version
