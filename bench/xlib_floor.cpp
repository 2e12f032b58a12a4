// The floor for the window's loop on this X server: a plain Xlib client with
// no toolkit that presents a constant 100 x 100 frame with the program's
// protocol (two shared images, one frame in flight, the copy into shared
// memory each frame). Needs an X display with MIT-SHM; script/bench starts one.
// Prints: <fps> fps (best of several rounds)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kSide = 100;
constexpr int kFrames = 20000;
constexpr int kRounds = 5;

struct Shared {
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
};

bool MakeShared(Display* display, Visual* visual, int depth, Shared& out) {
    out.image = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &out.segment,
                                kSide, kSide);
    if (!out.image) return false;
    out.segment.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(out.image->bytes_per_line) * kSide, IPC_CREAT | 0600);
    if (out.segment.shmid < 0) return false;
    out.segment.shmaddr = out.image->data = static_cast<char*>(shmat(out.segment.shmid, nullptr, 0));
    out.segment.readOnly = False;
    const bool attached = XShmAttach(display, &out.segment);
    XSync(display, False);
    shmctl(out.segment.shmid, IPC_RMID, nullptr);
    return attached;
}

}  // namespace

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (!display || !XShmQueryExtension(display)) {
        std::fprintf(stderr, "xlib_floor: needs an X display with MIT-SHM\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    Visual* visual = DefaultVisual(display, screen);
    const int depth = DefaultDepth(display, screen);
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 105, 103, 104, 121, 0,
                                              BlackPixel(display, screen), WhitePixel(display, screen));
    XSelectInput(display, window, ExposureMask | StructureNotifyMask);
    XMapWindow(display, window);
    for (XEvent event;;) {
        XNextEvent(display, &event);
        if (event.type == Expose) break;
    }
    const GC gc = XCreateGC(display, window, 0, nullptr);
    std::array<Shared, 2> images;
    for (Shared& image : images)
        if (!MakeShared(display, visual, depth, image)) {
            std::fprintf(stderr, "xlib_floor: cannot share images with the server\n");
            return 1;
        }
    const int completion = XShmGetEventBase(display) + ShmCompletion;
    const size_t bytes = static_cast<size_t>(images[0].image->bytes_per_line) * kSide;
    const std::vector<char> frame(bytes, 0x5A);

    double best = 0;
    for (int round = 0; round < kRounds; ++round) {
        int back = 0;
        bool inFlight = false;
        const auto start = std::chrono::steady_clock::now();
        for (int n = 0; n < kFrames; ++n) {
            std::memcpy(images[static_cast<size_t>(back)].image->data, frame.data(), bytes);
            if (inFlight) {
                XEvent event;
                XIfEvent(
                    display, &event, [](Display*, XEvent* e, XPointer type) {
                        return e->type == *reinterpret_cast<int*>(type) ? True : False;
                    },
                    reinterpret_cast<XPointer>(const_cast<int*>(&completion)));
            }
            XShmPutImage(display, window, gc, images[static_cast<size_t>(back)].image, 0, 0, 0, 0, kSide, kSide,
                         True);
            XFlush(display);
            inFlight = true;
            back ^= 1;
        }
        XSync(display, False);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best = std::max(best, kFrames / seconds);
    }
    std::printf("%.0f fps\n", best);
    return 0;
}
