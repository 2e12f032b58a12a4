/*
 * Shows an image as a subsurface fed from two shared-memory buffers. The constructor binds the
 * compositor's globals and makes the buffers; after that, CopyIn writes a frame into the back
 * buffer, and RepaintNow commits it and swaps the two. The busy flags and the frame request are
 * cleared by listeners that run only while the picture's own queue is dispatched, so the waits
 * here are what move that state on. The subsurface is made late, by draw or RepaintNow, because it
 * needs the window's surface. A broken connection ends the program through Lost.
 */
#include "platform/fltk/wayland_picture.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/platform.H>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/backend.h"
#include "platform/fltk/x_session.h"

namespace platform::fltk {
namespace {

// Buffer scale came in wl_compositor's third version, damage in buffer pixels in its fourth.
constexpr uint32_t kCompositorVersion = 4;

}  // namespace

// Runs during the constructor's round trip. A compositor global below the fourth version is passed
// over, which leaves compositor_ null and the picture not ready; a newer one is still bound at
// exactly the fourth.
void WaylandPicture::Global(void* picture, wl_registry* registry, uint32_t name, const char* interface,
                            uint32_t version) {
    auto* self = static_cast<WaylandPicture*>(picture);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0 && version >= kCompositorVersion)
        self->compositor_ = static_cast<wl_compositor*>(
            wl_registry_bind(registry, name, &wl_compositor_interface, kCompositorVersion));
    else if (std::strcmp(interface, wl_subcompositor_interface.name) == 0)
        self->subcompositor_ =
            static_cast<wl_subcompositor*>(wl_registry_bind(registry, name, &wl_subcompositor_interface, 1));
    else if (std::strcmp(interface, wl_shm_interface.name) == 0)
        self->shm_ = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
}

// The listener's data is the address of the buffer's own busy flag, which stays put because
// buffers_ is a member array.
void WaylandPicture::Released(void* busy, wl_buffer*) { *static_cast<bool*>(busy) = false; }

// A frame callback fires once. Clearing frame_ lets the next Commit ask again.
void WaylandPicture::FrameDone(void* picture, wl_callback* callback, uint32_t) {
    auto* self = static_cast<WaylandPicture*>(picture);
    wl_callback_destroy(callback);
    self->frame_ = nullptr;
    self->seen_ = true;
}

void WaylandPicture::Lost() {
    std::fprintf(stderr, "%s: lost the connection to the Wayland compositor; ending.\n", session::Id());
    session::End(1);
}

// The factor is rounded down and is at least 1: a box 700 wide for an image 320 wide gives 2. Each
// early return leaves ready_ false, and the destructor copes with whatever was made by then.
WaylandPicture::WaylandPicture(int x, int y, int w, int h, int imageWidth, int imageHeight)
    : PictureBox(x, y, w, h), factor_(std::max(1, imageWidth > 0 ? w / imageWidth : 1)) {
    description_.bmWidth = imageWidth;
    description_.bmHeight = imageHeight;
    description_.bmWidthBytes = RowBytes(imageWidth, 32);
    description_.bmPlanes = 1;
    description_.bmBitsPixel = 32;
    display_ = fl_wl_display();
    if (!display_ || imageWidth <= 0 || imageHeight <= 0) return;
    // The picture's own globals, bound on its own queue.
    queue_ = wl_display_create_queue(display_);
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display_));
    if (!queue_ || !wrapper) return;
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue_);
    wl_registry* registry = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    static const wl_registry_listener listener = {Global, [](void*, wl_registry*, uint32_t) {}};
    wl_registry_add_listener(registry, &listener, this);
    if (wl_display_roundtrip_queue(display_, queue_) < 0) Lost();
    wl_registry_destroy(registry);
    if (!compositor_ || !subcompositor_ || !shm_) return;
    ready_ = MakeBuffers(1);
}

// The picture's proxies go before the queue they are attached to; the display is the toolkit's and
// stays.
WaylandPicture::~WaylandPicture() {
    Detach();
    DropBuffers();
    if (shm_) wl_shm_destroy(shm_);
    if (subcompositor_) wl_subcompositor_destroy(subcompositor_);
    if (compositor_) wl_compositor_destroy(compositor_);
    if (queue_) wl_event_queue_destroy(queue_);
}

// Both buffers lie end to end in one mapping. A 320x200 image at factor 2 and scale 2 gives k = 4:
// 1280x800 pixels, a stride of 5120 bytes, 4096000 bytes each, so the second buffer starts at byte
// 4096000.
bool WaylandPicture::MakeBuffers(int scale) {
    DropBuffers();
    const int k = factor_ * scale;
    const int width = description_.bmWidth * k, height = description_.bmHeight * k;
    stride_ = static_cast<size_t>(width) * 4;
    const size_t each = stride_ * static_cast<size_t>(height);
    const int fd = memfd_create("fire-picture", MFD_CLOEXEC);
    if (fd < 0) return false;
    if (ftruncate(fd, static_cast<off_t>(2 * each)) != 0) {
        close(fd);
        return false;
    }
    void* memory = mmap(nullptr, 2 * each, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        close(fd);
        return false;
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, static_cast<int32_t>(2 * each));
    close(fd);  // the pool holds the memory now
    memory_ = memory;
    mapped_ = 2 * each;
    for (size_t i = 0; i < buffers_.size(); ++i) {
        Buffer& b = buffers_[i];
        b.buffer = wl_shm_pool_create_buffer(pool, static_cast<int32_t>(i * each), width, height,
                                             static_cast<int32_t>(stride_), WL_SHM_FORMAT_XRGB8888);
        static const wl_buffer_listener listener = {Released};
        wl_buffer_add_listener(b.buffer, &listener, &b.busy);
        b.pixels = static_cast<uint8_t*>(memory) + i * each;
        b.busy = false;
    }
    // Buffers already made from the pool keep its memory alive in the compositor.
    wl_shm_pool_destroy(pool);
    scale_ = scale;
    return true;  // the memory starts as zeros: black
}

// Resetting each entry also clears busy: a destroyed buffer's release event never reaches its
// listener, so a flag left set would be waited on for ever.
void WaylandPicture::DropBuffers() {
    for (Buffer& b : buffers_) {
        if (b.buffer) wl_buffer_destroy(b.buffer);
        b = {};
    }
    if (memory_) munmap(memory_, mapped_);
    memory_ = nullptr;
    mapped_ = 0;
    committed_ = false;
}

// Showing a window again gives it another surface, so a subsurface tied to the old parent is torn
// down here and the caller attaches anew.
bool WaylandPicture::Attached() {
    if (surface_ && fl_wl_surface(fl_wl_xid(window())) != parent_) Detach();
    return surface_ != nullptr;
}

void WaylandPicture::draw() {
    Fl_Window* win = window();
    if (!ready_ || !win || !win->shown()) return;
    if (Attached()) {
        // Moved (the window widened for a long rate): the toolkit's commit
        // of the window, as this draw ends, takes the subsurface there.
        if (x() != placedX_ || y() != placedY_) Place();
        return;
    }
    if (!Attach(false)) return;
    // The image last committed (black before the first frame); the toolkit
    // commits the window as this draw ends.
    Buffer& front = buffers_[static_cast<size_t>(back_ ^ 1)];
    // Drawing does not wait for a release: if the front is still held, the surface gets its
    // content from the next RepaintNow.
    if (!front.busy) Commit(front);
}

void WaylandPicture::Commit(Buffer& buffer) {
    wl_surface_attach(surface_, buffer.buffer, 0, 0);
    wl_surface_damage_buffer(surface_, 0, 0, INT32_MAX, INT32_MAX);
    // The frame request is part of the state that a commit applies, so it has to come before the
    // commit. While one is unanswered no other is made, and asked_ keeps the time of the oldest.
    if (!frame_) {
        static const wl_callback_listener listener = {FrameDone};
        frame_ = wl_surface_frame(surface_);
        wl_callback_add_listener(frame_, &listener, this);
        asked_ = std::chrono::steady_clock::now();
    }
    wl_surface_commit(surface_);
    buffer.busy = true;
    committed_ = true;
}

bool WaylandPicture::Attach(bool commitWindow) {
    Fl_Window* win = window();
    wl_surface* parent = fl_wl_surface(fl_wl_xid(win));
    if (!parent) return false;
    surface_ = wl_compositor_create_surface(compositor_);
    subsurface_ = wl_subcompositor_get_subsurface(subcompositor_, surface_, parent);
    parent_ = parent;
    // Clicks and keys go to the window, as they do where there is no picture.
    wl_region* none = wl_compositor_create_region(compositor_);
    // An empty region takes no input, whereas a null one would take all of it. The compositor
    // copies the region, so it can be destroyed straight away.
    wl_surface_set_input_region(surface_, none);
    wl_region_destroy(none);
    wl_subsurface_set_desync(subsurface_);
    Place();
    const int scale = std::max(1, fl_wl_buffer_scale(win));
    if (scale != scale_ && !MakeBuffers(scale)) return false;
    // The surface's size is the buffer's divided by this scale: 1280 buffer pixels at scale 2
    // cover 640 units of the window. MakeBuffers multiplies by the scale, so the division is
    // exact.
    wl_surface_set_buffer_scale(surface_, scale_);
    if (commitWindow) wl_surface_commit(parent_);
    return true;
}

void WaylandPicture::Place() {
    placedX_ = x();
    placedY_ = y();
    wl_subsurface_set_position(subsurface_, placedX_, placedY_);
}

// With the request gone nothing is left to time out, so seen_ goes back to true. The buffers are
// kept, and their releases still arrive on the queue.
void WaylandPicture::Detach() {
    if (frame_) wl_callback_destroy(frame_);
    frame_ = nullptr;
    seen_ = true;
    if (subsurface_) wl_subsurface_destroy(subsurface_);
    if (surface_) wl_surface_destroy(surface_);
    subsurface_ = nullptr;
    surface_ = nullptr;
    parent_ = nullptr;
}

void WaylandPicture::AwaitFree(Buffer& buffer) {
    // Dispatching sends out pending requests, blocks for events and runs Released, which ends the
    // loop.
    while (buffer.busy)
        if (wl_display_dispatch_queue(display_, queue_) < 0) Lost();
}

size_t WaylandPicture::CopyIn(const void* bits, uint32_t count) {
    if (!ready_) return 0;
    Buffer& back = buffers_[static_cast<size_t>(back_)];
    AwaitFree(back);
    // The front keeps the count within the image.
    return CopyImage(static_cast<const uint8_t*>(bits), count, static_cast<size_t>(description_.bmWidthBytes),
                     static_cast<size_t>(description_.bmWidth), static_cast<size_t>(factor_ * scale_), convert_,
                     back.pixels, stride_);
}

void WaylandPicture::RepaintNow() {
    Fl_Window* win = window();
    if (!ready_ || !win || !win->shown()) return;
    // A new scale (the window on another output) takes new buffers, and a
    // window shown again has a new surface: the picture follows both.
    if (surface_ && std::max(1, fl_wl_buffer_scale(win)) != scale_) Detach();
    if (!Attached() && !Attach(true)) return;
    // The position is applied by the parent's commit, not the subsurface's, so a move outside a
    // window draw has to commit the parent itself.
    if (x() != placedX_ || y() != placedY_) {
        Place();
        wl_surface_commit(parent_);
    }
    Buffer& back = buffers_[static_cast<size_t>(back_)];
    AwaitFree(back);  // CopyIn waited already, unless nothing was copied in
    Commit(back);
    // EAGAIN only means that the socket is full; the unsent requests stay buffered for a later
    // flush.
    if (wl_display_flush(display_) < 0 && errno != EAGAIN) Lost();
    back_ ^= 1;
}

void WaylandPicture::AwaitRepaints() {
    // Once a round trip is back, the compositor has taken every commit
    // before it: a desynchronised subsurface's commit takes effect at once.
    if (committed_ && wl_display_roundtrip_queue(display_, queue_) < 0) Lost();
}

bool WaylandPicture::Seen() {
    if (!frame_) return seen_;
    // The answer may be read already (a wait on the connection reads all).
    if (wl_display_dispatch_queue_pending(display_, queue_) < 0) Lost();
    // The dispatch above may have run FrameDone, hence the second look at frame_. A request 150 ms
    // old turns seen_ false; one 100 ms old leaves it as it was.
    if (frame_ && std::chrono::steady_clock::now() - asked_ > kUnseenAfter) seen_ = false;
    return seen_;
}

void WaylandPicture::DispatchToolkitEvents() {
    // Runs handlers for events already queued and does not read the socket, so it does not block
    // for new ones.
    if (wl_display* display = fl_wl_display()) wl_display_dispatch_pending(display);
}

}  // namespace platform::fltk
