// The floor for the window's loop on this X server: a plain Xlib client with
// no toolkit that presents a constant 100 x 100 frame with the program's
// protocol (two shared images, one frame in flight, the copy into shared
// memory each frame). Needs an X display with MIT-SHM; script/bench starts one.
// Prints: <fps> fps (best of several rounds)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/fltk/shm_image.h"

namespace {

constexpr int kSide = 100;
constexpr int kFrames = 20000;
constexpr int kRounds = 5;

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
    std::array<platform::x11::ShmImage, 2> images;
    for (platform::x11::ShmImage& image : images)
        if (!platform::x11::CreateShmImage(display, visual, depth, kSide, kSide, image)) {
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
