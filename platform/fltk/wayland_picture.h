// A picture box on Wayland: a subsurface of its window, desynchronised so
// that each of its commits reaches the screen at once rather than with the
// window's next one. Two wl_shm buffers in XRGB8888, the format every
// compositor takes (so the fire's 32-bit pixels go as they are), alternate
// with one frame in flight: a buffer is written only once the compositor has
// released it, which it does once it has taken the frame after it. That is
// the counterpart of the shared-memory completion on X11.
//
// The buffers are at the window's buffer scale, each fire pixel a whole
// square of buffer pixels, so the picture is exact at every whole scale.
// The picture's objects live on an event queue of its own, which its waits
// dispatch; the toolkit's events that those waits read stay queued for the
// toolkit (DispatchToolkitEvents).
#pragma once
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "fire/surface.h"
#include "platform/fltk/picture_box.h"
#include "platform/fltk/pixel_copy.h"

struct wl_buffer;
struct wl_callback;
struct wl_compositor;
struct wl_display;
struct wl_event_queue;
struct wl_registry;
struct wl_shm;
struct wl_subcompositor;
struct wl_subsurface;
struct wl_surface;

namespace platform::fltk {

class WaylandPicture : public PictureBox {
public:
    // The toolkit must be on Wayland. The image, imageWidth x imageHeight,
    // is shown in the w x h box at a whole factor (w / imageWidth).
    WaylandPicture(int x, int y, int w, int h, int imageWidth, int imageHeight);
    ~WaylandPicture() override;

    bool Ready() const override { return ready_; }
    const fire::BITMAP& Description() const override { return description_; }
    size_t CopyIn(const void* bits, uint32_t count) override;
    // Commits the image just written; before that, waits until the
    // compositor has taken the frame before it.
    void RepaintNow() override;
    // Returns once the compositor has taken every commit so far.
    void AwaitRepaints() override;
    // Whether the compositor draws the picture: it answers a commit's frame
    // request when it next draws the surface, within a refresh or two, and
    // not at all while the window cannot be seen (minimised, on another
    // workspace). A request unanswered for kUnseenAfter says unseen; the
    // answer, when it comes, says seen again.
    bool Seen() override;
    static constexpr std::chrono::milliseconds kUnseenAfter{120};

    // The toolkit's events that the picture's waits read from the
    // connection, dispatched: from the pump, which no wait on the connection
    // would otherwise wake for them.
    static void DispatchToolkitEvents();

protected:
    // The subsurface shows the picture; a draw of the window makes it the
    // first time (and after the window is shown again), with the last image.
    void draw() override;

private:
    struct Buffer {
        wl_buffer* buffer = nullptr;
        uint8_t* pixels = nullptr;
        bool busy = false;  // the compositor holds it
    };
    static void Global(void* picture, wl_registry* registry, uint32_t name, const char* interface,
                       uint32_t version);
    static void Released(void* busy, wl_buffer* buffer);
    static void FrameDone(void* picture, wl_callback* callback, uint32_t time);
    bool MakeBuffers(int scale);
    void DropBuffers();
    // The subsurface, on the window's surface: its place takes effect with
    // the window's next commit, which `commitWindow` makes at once.
    bool Attach(bool commitWindow);
    // Whether the subsurface is on the window's current surface.
    bool Attached();
    void Detach();
    // The subsurface at the box's place in the window (the window's state).
    void Place();
    void AwaitFree(Buffer& buffer);
    // The buffer attached and committed whole, with a frame request when
    // none is unanswered (what Seen reads).
    void Commit(Buffer& buffer);
    [[noreturn]] static void Lost();

    wl_display* display_ = nullptr;
    wl_event_queue* queue_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_subcompositor* subcompositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    wl_surface* parent_ = nullptr;  // the window's surface that the subsurface is of
    wl_surface* surface_ = nullptr;
    wl_subsurface* subsurface_ = nullptr;
    int placedX_ = 0, placedY_ = 0;  // where the subsurface was placed in the window
    std::array<Buffer, 2> buffers_{};
    void* memory_ = nullptr;  // both buffers' pixels, mapped
    size_t mapped_ = 0;
    int back_ = 0;  // the buffer the next frame is written into
    bool committed_ = false;
    wl_callback* frame_ = nullptr;  // the frame request unanswered, if any
    std::chrono::steady_clock::time_point asked_{};  // when it was made
    bool seen_ = true;
    int scale_ = 0;    // the buffers' scale
    int factor_ = 1;   // box pixels a side for each image pixel
    size_t stride_ = 0;  // a buffer row's bytes
    bool ready_ = false;
    fire::BITMAP description_{};
    PixelConversion convert_{32, {0xff, 0xff00, 0xff0000}};  // XRGB8888 is the fire's 32-bit layout
};

}  // namespace platform::fltk
