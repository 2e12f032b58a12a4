// A picture box whose persistent image is an X image in the display's own
// visual and pixmap format. FLTK has no image class in the display's native
// format, so this one widget is written on Xlib.
//
// Where the server offers MIT-SHM, two shared images alternate, one frame in
// flight: a repaint waits for the server's completion of the previous put,
// puts the image just filled and returns at once, and the next frame is
// computed while the server copies this one. The client only ever writes the
// image that the server has finished with; the put and the wait are the
// protocol of platform/fltk/shm_image.h. Without MIT-SHM, XPutImage sends the
// pixels and a round trip ends the repaint.
//
// The fire's 16-bit pixels are 5-6-5 words and its 24- and 32-bit pixels
// 8-8-8; on a display whose channels lie otherwise (5-5-5 at depth 15,
// 10-10-10, or blue and red swapped) the picture converts each pixel as it
// is copied in, so that the colours are the fire's own.
#pragma once
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "fire/surface.h"
#include "platform/fltk/picture_box.h"
#include "platform/fltk/pixel_copy.h"
#include "platform/fltk/spin_choice.h"
#include "platform/fltk/shm_image.h"

namespace platform::fltk {

class X11Picture : public PictureBox {
public:
    // The display must be open. The image, imageWidth x imageHeight, is shown
    // in the w x h box at a whole factor (w / imageWidth), every pixel an
    // equal square. It starts in the display's black.
    X11Picture(int x, int y, int w, int h, int imageWidth, int imageHeight);

    bool Ready() const override { return images_[0].image != nullptr; }
    const fire::BITMAP& Description() const override { return description_; }
    size_t CopyIn(const void* bits, uint32_t count) override;
    // Puts the image on the screen. With shared images it returns once the
    // put is sent, after the previous one has been drawn; otherwise once the
    // server has drawn it.
    void RepaintNow() override;
    // Returns once every put so far has been drawn by the server.
    void AwaitRepaints() override;

protected:
    void draw() override;

private:
    using Image = x11::ShmImage;  // an unshared image leaves its segment empty
    bool TryShared(Display* display, Visual* visual, int depth);
    void Put(const Image& image, Drawable drawable, GC gc);
    // Counts a completion of one of our puts; FLTK's pump and our own waits
    // both hand them here.
    static int NoteCompletion(void* event, void* picture);
    void AwaitCompletions();
    // Counts one completion of the put numbered `request`.
    void CountCompletion(unsigned long request);
    void LearnCompletionsPerPut(unsigned long request);
    static Bool IsOurCompletion(Display*, XEvent* event, XPointer picture);

    std::array<Image, 2> images_{};  // the second only when shared
    int back_ = 0;                   // the image the next frame is written into
    bool shared_ = false;
    SpinChoice spin_;  // whether the wait keeps looking before it sleeps
    GC gc_ = nullptr;  // the repaints' GC, made at the first
    int completionType_ = -1;
    uint64_t sent_ = 0, completed_ = 0;  // shared puts, and their completions seen
    // A server that draws on several screens (Xinerama) answers each put
    // with a completion from each screen, all with the put's request number,
    // and only the last says the put is drawn. The first put finds out how
    // many come (a round trip); a put counts as drawn once that many of its
    // number have come, or a later put's.
    unsigned long counting_ = 0;  // the request number whose completions are being counted
    int ofCounting_ = 0;          // of them, those seen
    int perPut_ = 0;              // completions a put gets; 0 before the first put
    fire::BITMAP description_{};
    int factor_ = 1;  // screen pixels a side for each image pixel
    PixelConversion convert_{0, {}};  // the fire's pixels as the display's
    bool plain_ = false;              // the image takes the fire's bytes as they are
};

}  // namespace platform::fltk
