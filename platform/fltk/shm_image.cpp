#include "platform/fltk/shm_image.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstddef>

namespace platform::x11 {
namespace {

bool attachRefused = false;
int NoteAttachRefusal(Display*, XErrorEvent*) {
    attachRefused = true;
    return 0;
}

char* const kNotAttached = reinterpret_cast<char*>(-1);

}  // namespace

bool CreateShmImage(Display* display, Visual* visual, int depth, int width, int height, ShmImage& out) {
    out = {};
    XShmSegmentInfo& segment = out.segment;
    XImage* image = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &segment,
                                    static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (!image) return false;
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
    XSync(display, False);
    XSetErrorHandler(previous);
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
    XSync(display, False);
    shmdt(image.segment.shmaddr);
    image.image->data = nullptr;
    XDestroyImage(image.image);
    image = {};
}

}  // namespace platform::x11
