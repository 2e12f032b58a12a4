// The floor for the window's loop on this X server: a plain Xlib client with
// no toolkit that presents a constant frame (100 x 100, or SIDE x SIDE for a
// picture drawn at a desktop's scale) with the program's
// protocol (two shared images, one frame in flight, the copy into shared
// memory each frame, platform/fltk/shm_image.h's put and wait), each round
// ended by its last completion. Once with a wait that sleeps at once, once
// with one that first keeps looking (as the program's does on more than one
// processor). Needs an X display with MIT-SHM; script/bench starts one.
// Usage: xlib_floor [SIDE]
// Prints: <fps> fps, spinning <fps> fps (the median of alternated rounds)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/median.h"
#include "platform/fltk/shm_image.h"

namespace {

constexpr int kSide = 100;  // the picture at 96 dpi
constexpr int kFrames = 20000;
constexpr int kRounds = 5;
// A wait with no time limit: a completion that never comes is a broken server.
const auto kNoDeadline = platform::x11::WaitClock::time_point::max();

}  // namespace

int main(int argc, char** argv) {
    const int side = argc > 1 ? std::atoi(argv[1]) : kSide;
    if (side < kSide || side > 16 * kSide) {
        std::fprintf(stderr, "usage: xlib_floor [SIDE], SIDE from %d to %d\n", kSide, 16 * kSide);
        return 2;
    }
    const int factor = side / kSide;  // the window's other parts at that scale
    Display* display = XOpenDisplay(nullptr);
    if (!display || !XShmQueryExtension(display)) {
        std::fprintf(stderr, "xlib_floor: needs an X display with MIT-SHM\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    Visual* visual = DefaultVisual(display, screen);
    const int depth = DefaultDepth(display, screen);
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 105, 103, 104 * factor,
                                              121 * factor, 0,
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
        if (!platform::x11::CreateShmImage(display, visual, depth, side, side, image)) {
            std::fprintf(stderr, "xlib_floor: cannot share images with the server\n");
            return 1;
        }
    const int completion = XShmGetEventBase(display) + ShmCompletion;
    const size_t bytes = static_cast<size_t>(images[0].image->bytes_per_line) * static_cast<size_t>(side);
    const std::vector<char> frame(bytes, 0x5A);
    const platform::x11::EventMatch isCompletion = [](Display*, XEvent* e, XPointer type) {
        return e->type == *reinterpret_cast<const int*>(type) ? True : False;
    };
    auto* type = reinterpret_cast<XPointer>(const_cast<int*>(&completion));

    // One round: kFrames frames with one in flight, ended by the last one's
    // completion, so that every round starts with nothing in flight.
    auto round = [&](bool spin) {
        int back = 0;
        bool inFlight = false;
        XEvent event;
        const auto start = platform::x11::WaitClock::now();
        for (int n = 0; n < kFrames; ++n) {
            std::memcpy(images[static_cast<size_t>(back)].image->data, frame.data(), bytes);
            if (inFlight && !platform::x11::TakeEvent(display, event, isCompletion, type, spin, kNoDeadline)) return 0.0;
            platform::x11::PutShmImage(display, window, gc, images[static_cast<size_t>(back)], 0, 0);
            inFlight = true;
            back ^= 1;
        }
        if (!platform::x11::TakeEvent(display, event, isCompletion, type, spin, kNoDeadline)) return 0.0;
        return kFrames / std::chrono::duration<double>(platform::x11::WaitClock::now() - start).count();
    };
    std::vector<double> sleeping, spinning;
    for (int n = 0; n < kRounds; ++n) {  // alternated, so that both see the same conditions
        sleeping.push_back(round(false));
        spinning.push_back(round(true));
    }
    std::printf("%.0f fps, spinning %.0f fps\n", bench::Median(sleeping), bench::Median(spinning));
    return 0;
}
