#include "platform/fltk/x11_picture.h"

#include "platform/backend.h"

#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <FL/Fl.H>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace platform::fltk {
// A shared put that no completion answers (it failed) is waited for this long
// before a round trip makes sure that the server is done with the image.
constexpr int kCompletionWaitMs = 250;

X11Picture::X11Picture(int x, int y, int w, int h, int imageWidth, int imageHeight)
    : PictureBox(x, y, w, h), factor_(std::max(1, imageWidth > 0 ? w / imageWidth : 1)) {
    Display* display = fl_display;
    Visual* visual = fl_visual->visual;
    const int depth = fl_visual->depth;
    if (!TryShared(display, visual, depth)) {
        XImage* image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                                     static_cast<unsigned>(w), static_cast<unsigned>(h), 32, 0);
        if (!image) return;  // Ready() says so
        image->data = static_cast<char*>(std::calloc(static_cast<size_t>(image->bytes_per_line),
                                                     static_cast<size_t>(h)));
        if (!image->data) {
            XDestroyImage(image);
            return;
        }
        // Our pixels are little-endian words; Xlib reorders them for a server
        // that wants the other order.
        image->byte_order = LSBFirst;
        images_[0].image = image;
    }
    const unsigned long black = BlackPixel(display, DefaultScreen(display));
    for (const Image& image : images_) {
        if (!image.image) continue;
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col) XPutPixel(image.image, col, row, black);
    }
    // The image as the program writes it: its own size, in the contract's
    // rows (platform::RowBytes), whatever the screen's images pad to.
    const int bitsPerPixel = images_[0].image->bits_per_pixel;
    description_.bmWidth = imageWidth;
    description_.bmHeight = imageHeight;
    description_.bmWidthBytes = RowBytes(imageWidth, bitsPerPixel);
    description_.bmPlanes = 1;
    description_.bmBitsPixel = static_cast<int16_t>(bitsPerPixel);
    convert_ = PixelConversion(bitsPerPixel, {visual->blue_mask, visual->green_mask, visual->red_mask});
    // The plain copy: one image pixel a screen pixel, the same layout and rows.
    plain_ = factor_ == 1 && !convert_.Converts() && images_[0].image->bytes_per_line == description_.bmWidthBytes;
}

bool X11Picture::TryShared(Display* display, Visual* visual, int depth) {
    // A shared image is in the server's byte order, so it is used only where
    // that order is ours.
    if (!XShmQueryExtension(display) || ImageByteOrder(display) != LSBFirst) return false;
    if (!x11::CreateShmImage(display, visual, depth, w(), h(), images_[0])) return false;
    if (!x11::CreateShmImage(display, visual, depth, w(), h(), images_[1])) {
        x11::DestroyShmImage(display, images_[0]);
        return false;
    }
    shared_ = true;
    completionType_ = XShmGetEventBase(display) + ShmCompletion;
    Fl::add_system_handler(NoteCompletion, this);
    return true;
}

int X11Picture::NoteCompletion(void* event, void* picture) {
    auto* self = static_cast<X11Picture*>(picture);
    auto* e = static_cast<XEvent*>(event);
    if (!IsOurCompletion(nullptr, e, static_cast<XPointer>(picture))) return 0;
    self->CountCompletion(e->xany.serial);
    return 1;
}

void X11Picture::CountCompletion(unsigned long request) {
    request &= 0xffffffffUL;  // XCB's own number of the put, however Xlib widened it
    if (request != counting_ || ofCounting_ == 0) {
        // A later put's completion: the server takes requests in order, so
        // a put still short of its count is drawn too.
        if (ofCounting_ > 0 && ofCounting_ < perPut_ && completed_ < sent_) ++completed_;
        counting_ = request;
        ofCounting_ = 0;
    }
    if (++ofCounting_ == std::max(perPut_, 1) && completed_ < sent_) ++completed_;
}

// After the first put: once the round trip is back, every completion of it is
// in Xlib's queue, and their number is the server's number of screens.
void X11Picture::LearnCompletionsPerPut(unsigned long request) {
    Display* display = fl_display;
    XSync(display, False);
    int count = 0;
    XEvent event;
    while (XCheckIfEvent(display, &event, IsOurCompletion, reinterpret_cast<XPointer>(this)))
        if ((event.xany.serial & 0xffffffffUL) == (request & 0xffffffffUL)) ++count;
    perPut_ = std::max(count, 1);  // none: the put failed; one is what a plain server sends
    completed_ = sent_;
    counting_ = request & 0xffffffffUL;
    ofCounting_ = perPut_;
}

Bool X11Picture::IsOurCompletion(Display*, XEvent* event, XPointer picture) {
    const auto* self = reinterpret_cast<const X11Picture*>(picture);
    if (event->type != self->completionType_) return False;
    const auto* done = reinterpret_cast<const XShmCompletionEvent*>(event);
    for (const Image& image : self->images_)
        if (image.image && done->shmseg == image.segment.shmseg) return True;
    return False;
}

void X11Picture::AwaitCompletions() {
    Display* display = fl_display;
    const auto deadline = x11::WaitClock::now() + std::chrono::milliseconds(kCompletionWaitMs);
    // The pump may take a completion too (NoteCompletion): the count is shared.
    while (completed_ < sent_) {
        XEvent event;
        if (x11::TakeEvent(display, event, IsOurCompletion, reinterpret_cast<XPointer>(this), spin_.Spin(),
                           deadline)) {
            NoteCompletion(&event, this);
            continue;
        }
        // No completion in time (a put that failed sends none): once the
        // round trip is back, the server has finished every put.
        XSync(display, False);
        while (XCheckIfEvent(display, &event, IsOurCompletion, reinterpret_cast<XPointer>(this))) {}
        completed_ = sent_;
        ofCounting_ = 0;
        return;
    }
}

size_t X11Picture::CopyIn(const void* bits, uint32_t count) {
    if (!Ready()) return 0;
    XImage* image = images_[static_cast<size_t>(back_)].image;
    const auto stride = static_cast<size_t>(description_.bmWidthBytes);
    const size_t n = count;  // the front keeps it within the image
    if (plain_) {
        std::memcpy(image->data, bits, n);
        return n;
    }
    // Converted, scaled or padded otherwise: row by row.
    return CopyImage(static_cast<const uint8_t*>(bits), n, stride, static_cast<size_t>(description_.bmWidth),
                     static_cast<size_t>(factor_), convert_, reinterpret_cast<uint8_t*>(image->data),
                     static_cast<size_t>(image->bytes_per_line));
}

void X11Picture::Put(const Image& image, Drawable drawable, GC gc) {
    if (shared_) {
        const unsigned long request = x11::PutShmImage(fl_display, drawable, gc, image, x(), y());
        ++sent_;
        if (perPut_ == 0) LearnCompletionsPerPut(request);
    } else {
        XPutImage(fl_display, drawable, gc, image.image, 0, 0, x(), y(), static_cast<unsigned>(w()),
                  static_cast<unsigned>(h()));
    }
}

// A redraw (an expose, say) puts the image last put, the one on the screen,
// in the toolkit's drawing context (its clip is the exposed part); when shared
// it takes part in the protocol, so its completion is counted and awaited
// before the next put like a frame's.
void X11Picture::draw() { Put(images_[static_cast<size_t>(shared_ ? back_ ^ 1 : 0)], fl_window, fl_gc); }

void X11Picture::RepaintNow() {
    Fl_Window* win = window();
    if (!win || !win->shown()) return;
    // The picture's own GC, not the toolkit's current one: making a window
    // current resets that GC's clip, a request every frame that would go out
    // as a write of its own before the put.
    const Window xid = fl_xid(win);
    if (!gc_) gc_ = XCreateGC(fl_display, xid, 0, nullptr);
    if (!shared_) {
        Put(images_[0], xid, gc_);
        // The round trip: the server has drawn the frame before the next
        // frame is made.
        XSync(fl_display, False);
        return;
    }
    // The other image is free once the previous put is drawn: the next frame
    // goes into it while the server copies this one.
    AwaitCompletions();
    spin_.FrameEnded(SpinChoice::Clock::now());
    Put(images_[static_cast<size_t>(back_)], xid, gc_);
    back_ ^= 1;
}

void X11Picture::AwaitRepaints() {
    if (shared_) AwaitCompletions();
}

}  // namespace platform::fltk
