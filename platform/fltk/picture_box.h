// The picture box as the backend drives it, whatever the display: the X11
// picture (platform/fltk/x11_picture.h) or the Wayland one
// (platform/fltk/wayland_picture.h). One frame in flight on both: the image
// written is always one that the display has finished with.
#pragma once
#include <FL/Fl_Widget.H>
#include <cstddef>
#include <cstdint>

#include "fire/surface.h"

namespace platform::fltk {

class PictureBox : public Fl_Widget {
public:
    using Fl_Widget::Fl_Widget;
    // False when the display refused the image (nothing can be shown then).
    virtual bool Ready() const = 0;
    virtual const fire::BITMAP& Description() const = 0;
    // Copies `count` bytes (no more than the image holds: the front bounds
    // them) into the image the next repaint shows; returns the bytes copied.
    virtual size_t CopyIn(const void* bits, uint32_t count) = 0;
    // Sends the image to the display, once the display has taken the one
    // before it.
    virtual void RepaintNow() = 0;
    // Returns once the display has taken every image sent so far.
    virtual void AwaitRepaints() = 0;
    // Whether the display shows the picture to anyone, where the picture is
    // what can tell (on X11 its window's events tell instead).
    virtual bool Seen() { return true; }
};

}  // namespace platform::fltk
