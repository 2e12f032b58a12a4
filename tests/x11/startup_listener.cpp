// Listens, as a launcher does, for one startup-notification message on the
// root window (_NET_STARTUP_INFO_BEGIN and its continuations) and prints it.
// Prints "ready" first, once it is listening; ends after one message, or
// with status 1 after SECONDS.   Usage: startup_listener SECONDS
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: startup_listener SECONDS\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "startup_listener: cannot open the display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, PropertyChangeMask);
    const Atom begin = XInternAtom(display, "_NET_STARTUP_INFO_BEGIN", False);
    const Atom more = XInternAtom(display, "_NET_STARTUP_INFO", False);
    XSync(display, False);
    std::printf("ready\n");
    std::fflush(stdout);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[1]));
    std::string message;
    bool started = false;
    while (std::chrono::steady_clock::now() < end) {
        if (!XPending(display)) {
            pollfd connection{ConnectionNumber(display), POLLIN, 0};
            ::poll(&connection, 1, 100);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != ClientMessage || event.xclient.format != 8) continue;
        if (event.xclient.message_type == begin) {
            message.clear();
            started = true;
        } else if (event.xclient.message_type != more || !started) {
            continue;
        }
        for (int i = 0; i < 20; ++i) {
            const char c = event.xclient.data.b[i];
            if (c == '\0') {
                std::printf("%s\n", message.c_str());
                XCloseDisplay(display);
                return 0;
            }
            message += c;
        }
    }
    XCloseDisplay(display);
    return 1;
}
