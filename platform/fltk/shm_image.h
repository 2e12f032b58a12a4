// An X image in a shared-memory segment (MIT-SHM) and the one-frame-in-flight
// protocol around it, in plain Xlib and XCB: the picture widget and the floor
// benchmark use the same code. Per frame the protocol costs one write (the
// put, through XCB on the display's own connection: Xlib's XFlush reads after
// it writes) and, for the completion, a look in Xlib's queue, one read, and a
// sleep in poll only when that read found nothing.
#pragma once
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <chrono>

namespace platform::x11 {

struct ShmImage {
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
};

// A width x height image in the visual's format, attached on both sides.
// False (and `out` empty) when the segment cannot be made or the server
// refuses to attach it, as a server on another machine does.
bool CreateShmImage(Display* display, Visual* visual, int depth, int width, int height, ShmImage& out);

// Detaches and frees an image that CreateShmImage made; `image` is then empty.
void DestroyShmImage(Display* display, ShmImage& image);

// Puts the whole image at (x, y) of `drawable` and asks for its completion
// event: one write, no read. Returns the put's request number, which its
// completions carry (the low 32 bits of their serial).
unsigned long PutShmImage(Display* display, Drawable drawable, GC gc, const ShmImage& image, int x, int y);

using EventMatch = Bool (*)(Display*, XEvent*, XPointer);
using WaitClock = std::chrono::steady_clock;
// How long a wait keeps looking before it sleeps, where another processor
// serves the display (spin_choice.h): waking a halted processor costs tens of
// microseconds.
inline constexpr auto kSpinBeforeSleep = std::chrono::microseconds(100);

// Takes the first event that `match` accepts out of the queue into `out`:
// looks in Xlib's queue, reads once what has arrived, and sleeps in poll
// until more arrives only when that read found nothing; with `spin`, it
// first keeps looking (yielding the processor between looks) for
// kSpinBeforeSleep. Other events it reads stay queued for the toolkit.
// False once `deadline` has passed.
bool TakeEvent(Display* display, XEvent& out, EventMatch match, XPointer arg, bool spin, WaitClock::time_point deadline);

}  // namespace platform::x11
