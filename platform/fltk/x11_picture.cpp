#include "platform/fltk/x11_picture.h"

#include "platform/bitmap_copy.h"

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
    : Fl_Widget(x, y, w, h), factor_(std::max(1, imageWidth > 0 ? w / imageWidth : 1)) {
    Display* display = fl_display;
    Visual* visual = fl_visual->visual;
    const int depth = fl_visual->depth;
    if (!TryShared(display, visual, depth)) {
        XImage* image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                                     static_cast<unsigned>(w), static_cast<unsigned>(h), 32, 0);
        image->data = static_cast<char*>(std::calloc(static_cast<size_t>(image->bytes_per_line),
                                                     static_cast<size_t>(h)));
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
    // The image as the program writes it: its own size, rows of whole
    // 32-bit units as the screen's images have.
    const int bitsPerPixel = images_[0].image->bits_per_pixel;
    description_.bmWidth = imageWidth;
    description_.bmHeight = imageHeight;
    description_.bmWidthBytes = factor_ == 1 ? images_[0].image->bytes_per_line : (imageWidth * bitsPerPixel + 31) / 32 * 4;
    description_.bmPlanes = 1;
    description_.bmBitsPixel = static_cast<int16_t>(bitsPerPixel);
    if (factor_ > 1) row_.resize(static_cast<size_t>(images_[0].image->bytes_per_line));
    PrepareConversion(visual);
}

void X11Picture::PrepareConversion(const Visual* visual) {
    const int bits = images_[0].image->bits_per_pixel;
    if (bits != 16 && bits != 24 && bits != 32) return;
    const unsigned long masks[3] = {visual->blue_mask, visual->green_mask, visual->red_mask};
    // The layouts the fire writes itself: 5-6-5 words, and 8-8-8.
    if (bits == 16 && masks[0] == 0x1f && masks[1] == 0x7e0 && masks[2] == 0xf800) return;
    if (bits != 16 && masks[0] == 0xff && masks[1] == 0xff00 && masks[2] == 0xff0000) return;
    // Each of the fire's channel values (5, 6 and 5 bits in a word; 8 bits
    // otherwise) mapped onto the visual's channel, rounded to the nearest.
    const uint32_t fireTop[3] = {bits == 16 ? 31u : 255u, bits == 16 ? 63u : 255u, bits == 16 ? 31u : 255u};
    for (int c = 0; c < 3; ++c) {
        const unsigned long mask = masks[c];
        if (mask == 0) return;  // not a true-colour visual: nothing to map onto
        int shift = 0;
        while (!((mask >> shift) & 1)) ++shift;
        const unsigned long top = mask >> shift;  // the channel's largest value
        const uint32_t from = fireTop[c];
        for (uint32_t v = 0; v <= from; ++v)
            channel_[static_cast<size_t>(c)][v] = static_cast<uint32_t>(((v * top + from / 2) / from) << shift);
    }
    convert_ = true;
}

size_t X11Picture::CopyConverted(const uint8_t* bits, uint32_t count) {
    XImage* image = images_[static_cast<size_t>(back_)].image;
    const size_t step = static_cast<size_t>(image->bits_per_pixel / 8);
    const size_t size = static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(image->height);
    const size_t pixels = platform::BitsToCopy(count, size) / step;
    auto* out = reinterpret_cast<uint8_t*>(image->data);
    for (size_t p = 0; p < pixels; ++p) {
        const uint32_t word = ScreenPixel(bits + p * step, step);
        std::memcpy(out + p * step, &word, step);  // little-endian, as the image is
    }
    return pixels * step;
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
    spin_ = x11::MayRunOnSeveralProcessors();
    completionType_ = XShmGetEventBase(display) + ShmCompletion;
    Fl::add_system_handler(NoteCompletion, this);
    return true;
}

int X11Picture::NoteCompletion(void* event, void* picture) {
    auto* self = static_cast<X11Picture*>(picture);
    if (!IsOurCompletion(nullptr, static_cast<XEvent*>(event), static_cast<XPointer>(picture))) return 0;
    if (self->completed_ < self->sent_) ++self->completed_;
    return 1;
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
        if (x11::TakeEvent(display, event, IsOurCompletion, reinterpret_cast<XPointer>(this), spin_, deadline)) {
            NoteCompletion(&event, this);
            continue;
        }
        // No completion in time (a put that failed sends none): once the
        // round trip is back, the server has finished every put.
        XSync(display, False);
        while (XCheckIfEvent(display, &event, IsOurCompletion, reinterpret_cast<XPointer>(this))) {}
        completed_ = sent_;
        return;
    }
}

uint32_t X11Picture::ScreenPixel(const uint8_t* in, size_t step) const {
    if (step == 2) {  // a 5-6-5 word, blue in the low bits
        const unsigned word = in[0] | (in[1] << 8);
        return convert_ ? channel_[0][word & 31] | channel_[1][(word >> 5) & 63] | channel_[2][word >> 11] : word;
    }
    if (convert_) return channel_[0][in[0]] | channel_[1][in[1]] | channel_[2][in[2]];
    uint32_t pixel = 0;
    std::memcpy(&pixel, in, step);
    return pixel;
}

// At a factor above 1 each image pixel becomes factor x factor screen
// pixels: a screen row is made once per image row and repeated.
size_t X11Picture::CopyScaled(const uint8_t* bits, uint32_t count) {
    XImage* image = images_[static_cast<size_t>(back_)].image;
    const size_t step = static_cast<size_t>(image->bits_per_pixel / 8);
    const auto stride = static_cast<size_t>(description_.bmWidthBytes);
    const size_t copied = platform::BitsToCopy(count, stride * static_cast<size_t>(description_.bmHeight));
    const size_t rows = copied / stride;
    const auto k = static_cast<size_t>(factor_);
    const auto width = static_cast<size_t>(description_.bmWidth);
    const auto screenStride = static_cast<size_t>(image->bytes_per_line);
    for (size_t r = 0; r < rows; ++r) {
        const uint8_t* in = bits + r * stride;
        uint8_t* out = row_.data();
        for (size_t c = 0; c < width; ++c) {
            const uint32_t pixel = ScreenPixel(in + c * step, step);
            for (size_t i = 0; i < k; ++i, out += step) std::memcpy(out, &pixel, step);  // little-endian, as the image is
        }
        for (size_t i = 0; i < k; ++i)
            std::memcpy(image->data + (r * k + i) * screenStride, row_.data(), width * k * step);
    }
    return rows * stride;
}

size_t X11Picture::CopyIn(const void* bits, uint32_t count) {
    if (!bits) return 0;
    if (factor_ > 1) return CopyScaled(static_cast<const uint8_t*>(bits), count);
    if (convert_) return CopyConverted(static_cast<const uint8_t*>(bits), count);
    XImage* image = images_[static_cast<size_t>(back_)].image;
    const size_t size = static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(image->height);
    return platform::CopyBits({reinterpret_cast<uint8_t*>(image->data), size},
                              count, bits);
}

void X11Picture::Put(const Image& image, Drawable drawable, GC gc) {
    if (shared_) {
        x11::PutShmImage(fl_display, drawable, gc, image, x(), y());
        ++sent_;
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
    Put(images_[static_cast<size_t>(back_)], xid, gc_);
    back_ ^= 1;
}

void X11Picture::AwaitRepaints() {
    if (shared_) AwaitCompletions();
}

}  // namespace platform::fltk
