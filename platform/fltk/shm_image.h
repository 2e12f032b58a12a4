// An X image in a shared-memory segment (MIT-SHM), set up and taken down in
// plain Xlib: the picture widget and the floor benchmark use the same one.
#pragma once
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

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

}  // namespace platform::x11
