// A picture box whose persistent image is an X image in the display's own
// visual and pixmap format, shared with the server through MIT-SHM where it
// offers that and sent with XPutImage where not. FLTK has no image class in
// the display's native format, so this one widget is written on Xlib.
// The fire's 24- and 32-bit pixels are 8-8-8; on a display whose channels lie
// otherwise (10-10-10, or blue and red swapped) the picture converts each
// pixel as it is copied in, so that the colours are the fire's own.
#pragma once
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <FL/Fl_Widget.H>
#include <array>
#include <cstddef>
#include <cstdint>

#include "fire/surface.h"

namespace platform::fltk {

class X11Picture : public Fl_Widget {
public:
    // The display must be open. The image starts in the display's black.
    X11Picture(int x, int y, int w, int h);

    const fire::BITMAP& Description() const { return description_; }
    // Copies up to the image's size; returns the bytes copied.
    size_t CopyIn(const void* bits, size_t count);
    // Puts the image on the screen now and waits until the server has it.
    void RepaintNow();
    bool Shared() const { return shared_; }

protected:
    void draw() override;

private:
    bool TryShared(Display* display, Visual* visual, int depth);
    void PutImage();
    // Before the image is written: a shared image that the server may still
    // be reading is waited for.
    void AwaitServer();
    void PrepareConversion(const Visual* visual);
    size_t CopyConverted(const uint8_t* bits, size_t count);

    XImage* image_ = nullptr;
    XShmSegmentInfo segment_{};
    bool shared_ = false;
    bool serverMayRead_ = false;  // a put of the shared image not yet waited for
    fire::BITMAP description_{};
    // Each 8-bit channel's value in the display's pixel, when that is not 8-8-8.
    bool convert_ = false;
    std::array<std::array<uint32_t, 256>, 3> channel_{};  // blue, green, red
};

}  // namespace platform::fltk
