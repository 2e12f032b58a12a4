#include "platform/fltk/x11_picture.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform::fltk {
namespace {

bool attachRefused = false;
int NoteAttachRefusal(Display*, XErrorEvent*) {
    attachRefused = true;
    return 0;
}

}  // namespace

X11Picture::X11Picture(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {
    Display* display = fl_display;
    Visual* visual = fl_visual->visual;
    const int depth = fl_visual->depth;
    if (!TryShared(display, visual, depth)) {
        image_ = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                              static_cast<unsigned>(w), static_cast<unsigned>(h), 32, 0);
        image_->data = static_cast<char*>(std::calloc(static_cast<size_t>(image_->bytes_per_line),
                                                      static_cast<size_t>(h)));
        // Our pixels are little-endian words; Xlib reorders them for a server
        // that wants the other order.
        image_->byte_order = LSBFirst;
    }
    const unsigned long black = BlackPixel(display, DefaultScreen(display));
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) XPutPixel(image_, col, row, black);
    description_.bmWidth = w;
    description_.bmHeight = h;
    description_.bmWidthBytes = image_->bytes_per_line;
    description_.bmPlanes = 1;
    description_.bmBitsPixel = static_cast<int16_t>(image_->bits_per_pixel);
    PrepareConversion(visual);
}

void X11Picture::PrepareConversion(const Visual* visual) {
    const int bits = image_->bits_per_pixel;
    if (bits != 24 && bits != 32) return;  // 16-bit words are written as they stand
    const unsigned long masks[3] = {visual->blue_mask, visual->green_mask, visual->red_mask};
    if (masks[0] == 0xff && masks[1] == 0xff00 && masks[2] == 0xff0000) return;
    for (int c = 0; c < 3; ++c) {
        const unsigned long mask = masks[c];
        if (mask == 0) return;  // not a true-colour visual: nothing to map onto
        int shift = 0;
        while (!((mask >> shift) & 1)) ++shift;
        const unsigned long top = mask >> shift;  // the channel's largest value
        for (uint32_t v = 0; v < 256; ++v)
            channel_[static_cast<size_t>(c)][v] = static_cast<uint32_t>(((v * top + 127) / 255) << shift);
    }
    convert_ = true;
}

size_t X11Picture::CopyConverted(const uint8_t* bits, size_t count) {
    const size_t step = static_cast<size_t>(image_->bits_per_pixel / 8);
    const size_t size = static_cast<size_t>(image_->bytes_per_line) * static_cast<size_t>(image_->height);
    const size_t pixels = std::min(count, size) / step;
    auto* out = reinterpret_cast<uint8_t*>(image_->data);
    for (size_t p = 0; p < pixels; ++p) {
        const uint8_t* in = bits + p * step;  // blue, green, red (, unused)
        const uint32_t word = channel_[0][in[0]] | channel_[1][in[1]] | channel_[2][in[2]];
        std::memcpy(out + p * step, &word, step);  // little-endian, as the image is
    }
    return pixels * step;
}

bool X11Picture::TryShared(Display* display, Visual* visual, int depth) {
    // A shared image is in the server's byte order, so it is used only where
    // that order is ours.
    if (!XShmQueryExtension(display) || ImageByteOrder(display) != LSBFirst) return false;
    XImage* image = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr,
                                    &segment_, static_cast<unsigned>(w()), static_cast<unsigned>(h()));
    if (!image) return false;
    segment_.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(h()),
                            IPC_CREAT | 0600);
    if (segment_.shmid < 0) {
        XDestroyImage(image);
        return false;
    }
    segment_.shmaddr = image->data = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
    segment_.readOnly = False;
    // A server on another machine refuses to attach: note it and fall back.
    attachRefused = false;
    XErrorHandler previous = XSetErrorHandler(NoteAttachRefusal);
    const Status attached = segment_.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(display, &segment_);
    XSync(display, False);
    XSetErrorHandler(previous);
    shmctl(segment_.shmid, IPC_RMID, nullptr);  // freed once both sides detach
    if (!attached || attachRefused) {
        if (segment_.shmaddr != reinterpret_cast<char*>(-1)) shmdt(segment_.shmaddr);
        image->data = nullptr;
        XDestroyImage(image);
        return false;
    }
    image_ = image;
    shared_ = true;
    return true;
}

size_t X11Picture::CopyIn(const void* bits, size_t count) {
    AwaitServer();
    if (convert_) return CopyConverted(static_cast<const uint8_t*>(bits), count);
    const size_t size = static_cast<size_t>(image_->bytes_per_line) * static_cast<size_t>(image_->height);
    const size_t n = std::min(count, size);
    std::memcpy(image_->data, bits, n);
    return n;
}

void X11Picture::PutImage() {
    if (shared_) {
        XShmPutImage(fl_display, fl_window, fl_gc, image_, 0, 0, x(), y(), static_cast<unsigned>(w()),
                     static_cast<unsigned>(h()), False);
    } else {
        XPutImage(fl_display, fl_window, fl_gc, image_, 0, 0, x(), y(), static_cast<unsigned>(w()),
                  static_cast<unsigned>(h()));
    }
}

void X11Picture::AwaitServer() {
    if (!serverMayRead_) return;
    XSync(fl_display, False);
    serverMayRead_ = false;
}

// A redraw (an expose, say) puts the image without waiting; the next copy into
// a shared image waits for the server first.
void X11Picture::draw() {
    PutImage();
    serverMayRead_ = shared_;
}

void X11Picture::RepaintNow() {
    Fl_Window* win = window();
    if (!win || !win->shown()) return;
    win->make_current();
    PutImage();
    // The round trip: the server has drawn the frame (and is done reading the
    // shared memory) before the next frame is written into it.
    XSync(fl_display, False);
    serverMayRead_ = false;
}

}  // namespace platform::fltk
