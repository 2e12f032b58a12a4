// A picture box whose persistent image is an X image in the display's own
// visual and pixmap format, shared with the server through MIT-SHM where it
// offers that and sent with XPutImage where not. FLTK has no image class in
// the display's native format, so this one widget is written on Xlib.
#pragma once
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <FL/Fl_Widget.H>
#include <cstddef>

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

    XImage* image_ = nullptr;
    XShmSegmentInfo segment_{};
    bool shared_ = false;
    fire::BITMAP description_{};
};

}  // namespace platform::fltk
