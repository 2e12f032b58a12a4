// Opens one fire window of the given pixel format (16, 24 or 32) on the
// program's own FLTK backend, whatever the display's depth, so that the tests
// can look at how a window manager treats each window's style.
// Usage: show_window 16|24|32
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/fire_window.h"
#include "platform/toolkit.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: show_window 16|24|32\n");
        return 2;
    }
    if (!platform::Start(app::kProgram)) return 1;
    std::unique_ptr<app::FireWindowBase> window;
    if (std::strcmp(argv[1], "16") == 0) window = std::make_unique<app::frmFire_16>();
    if (std::strcmp(argv[1], "24") == 0) window = std::make_unique<app::frmFire_24>();
    if (std::strcmp(argv[1], "32") == 0) window = std::make_unique<app::frmFire_32>();
    if (!window) return 2;
    window->Show();
    platform::RunEventLoop();
    return 0;
}
