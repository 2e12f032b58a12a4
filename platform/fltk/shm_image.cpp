/*
 * Keeps an image's pixels in memory shared with the X server, sends it, and waits for the events
 * that answer. CreateShmImage fills the ShmImage that PutShmImage reads and DestroyShmImage
 * empties. Creation and destruction each wait on a round trip, while a put is only written out.
 * Creation swaps Xlib's process-wide error handler and uses one shared flag, so two creations must
 * not overlap.
 */
#include "platform/fltk/shm_image.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <sched.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>

#include <cstddef>

namespace platform::x11 {
namespace {

bool attachRefused = false;
int NoteAttachRefusal(Display*, XErrorEvent*) {
    attachRefused = true;
    return 0;
}

// shmat reports failure as -1, not null, so a null test would miss it.
char* const kNotAttached = reinterpret_cast<char*>(-1);

}  // namespace

bool CreateShmImage(Display* display, Visual* visual, int depth, int width, int height, ShmImage& out) {
    out = {};
    XShmSegmentInfo& segment = out.segment;
    XImage* image = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &segment,
                                    static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (!image) return false;
    // Sized by bytes_per_line, which includes row padding: 404 bytes a row and 10 rows make 4040.
    segment.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(height),
                           IPC_CREAT | 0600);
    if (segment.shmid < 0) {
        XDestroyImage(image);
        out = {};
        return false;
    }
    segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    segment.readOnly = False;
    attachRefused = false;
    XErrorHandler previous = XSetErrorHandler(NoteAttachRefusal);
    const Status attached = segment.shmaddr != kNotAttached && XShmAttach(display, &segment);
    // XShmAttach only queues its request, so its result says nothing of the server's answer. The
    // round trip brings any refusal in while NoteAttachRefusal is still installed.
    XSync(display, False);
    XSetErrorHandler(previous);
    // After the sync, because the server finds the segment by its id when it attaches.
    shmctl(segment.shmid, IPC_RMID, nullptr);  // freed once both sides detach
    if (!attached || attachRefused) {
        if (segment.shmaddr != kNotAttached) shmdt(segment.shmaddr);
        image->data = nullptr;
        XDestroyImage(image);
        out = {};
        return false;
    }
    out.image = image;
    return true;
}

void DestroyShmImage(Display* display, ShmImage& image) {
    if (!image.image) return;
    XShmDetach(display, &image.segment);
    // The server has handled the detach, and any put before it, before the pixels are unmapped
    // here.
    XSync(display, False);
    shmdt(image.segment.shmaddr);
    image.image->data = nullptr;
    XDestroyImage(image.image);
    image = {};
}

unsigned long PutShmImage(Display* display, Drawable drawable, GC gc, const ShmImage& image, int x, int y) {
    // Xlib holds changes to a GC until a request of its own uses it; this
    // request is XCB's, so they go first (XCB sends Xlib's buffer before its own).
    XFlushGC(display, gc);
    xcb_connection_t* connection = XGetXCBConnection(display);
    const auto width = static_cast<uint16_t>(image.image->width);
    const auto height = static_cast<uint16_t>(image.image->height);
    const xcb_void_cookie_t put = xcb_shm_put_image(connection, static_cast<xcb_drawable_t>(drawable),
                      static_cast<xcb_gcontext_t>(XGContextFromGC(gc)), width, height, 0, 0, width, height,
                      static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<uint8_t>(image.image->depth),
                      XCB_IMAGE_FORMAT_Z_PIXMAP, 1, static_cast<xcb_shm_seg_t>(image.segment.shmseg), 0);
    xcb_flush(connection);
    return put.sequence;
}

bool TakeEvent(Display* display, XEvent& out, EventMatch match, XPointer arg, bool spin,
               WaitClock::time_point deadline) {
    const WaitClock::time_point spinUntil = spin ? WaitClock::now() + kSpinBeforeSleep : WaitClock::time_point{};
    for (;;) {
        // The queue first, which costs no system call when it is empty; a
        // queue of other events costs XCheckIfEvent's own read.
        if (XQLength(display) > 0 && XCheckIfEvent(display, &out, match, arg)) return true;
        // One read of what has arrived.
        const int before = XQLength(display);
        // With an empty queue, two arrivals give 2 > 0 and another look. With three events already
        // rejected the count stays 3, so the wait goes on.
        if (XEventsQueued(display, QueuedAfterReading) > before) continue;
        const WaitClock::time_point now = WaitClock::now();
        // Tested after the look, so a deadline already past still gets one.
        if (now >= deadline) return false;
        if (now < spinUntil) {
            sched_yield();
            continue;
        }
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        // Rounded up: 0.4 ms left becomes 1, where 0 would make poll return at once and the loop
        // spin. Whatever ends the poll, the loop looks again.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
        ::poll(&connection, 1, static_cast<int>(left));
    }
}

}  // namespace platform::x11
