// Pings a window as a window manager does (_NET_WM_PING, EWMH) and waits for
// the answer, which the window sends back to the root window. Prints the
// time the answer took; status 1 when none came within the limit.
// Usage: ping_window WINDOW-ID [SECONDS]
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: ping_window WINDOW-ID [SECONDS]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "ping_window: cannot open the display\n");
        return 1;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const double limit = argc == 3 ? std::atof(argv[2]) : 2.0;
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    const long stamp = 0x5eed;  // told apart from any other ping
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(ping);
    event.xclient.data.l[1] = stamp;
    event.xclient.data.l[2] = static_cast<long>(window);
    const auto sent = std::chrono::steady_clock::now();
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    for (;;) {
        while (XPending(display)) {
            XEvent answer;
            XNextEvent(display, &answer);
            if (answer.type == ClientMessage && answer.xclient.window == root &&
                answer.xclient.message_type == protocols && answer.xclient.data.l[0] == static_cast<long>(ping) &&
                answer.xclient.data.l[1] == stamp && answer.xclient.data.l[2] == static_cast<long>(window)) {
                const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - sent;
                std::printf("answered in %.1f ms\n", took.count());
                XCloseDisplay(display);
                return 0;
            }
        }
        const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - sent;
        if (waited.count() >= limit) break;
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        ::poll(&connection, 1, 50);
    }
    std::fprintf(stderr, "ping_window: no answer within %.1f s\n", limit);
    XCloseDisplay(display);
    return 1;
}
