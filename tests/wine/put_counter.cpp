// Preloaded into Wine (LD_PRELOAD) to count the images that reach the X
// server: each XPutImage and XShmPutImage call adds one to a counter in the
// file named by FIRE_PUT_COUNTER (two 64-bit words: plain puts, shared puts),
// so that a test can compare a run's rate with the frames it really showed.
// The file is mapped, not written at exit, because Wine ends its processes
// without running destructors.
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace {

std::atomic<uint64_t>* Counters() {
    static std::atomic<uint64_t>* counters = [] {
        static std::atomic<uint64_t> none[2];
        const char* path = std::getenv("FIRE_PUT_COUNTER");
        const int fd = path ? ::open(path, O_RDWR) : -1;
        void* map = fd >= 0 ? ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
        if (fd >= 0) ::close(fd);
        return map == MAP_FAILED ? none : static_cast<std::atomic<uint64_t>*>(map);
    }();
    return counters;
}

template <class Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int XPutImage(Display* d, Drawable w, GC gc, XImage* i, int sx, int sy, int dx, int dy, unsigned width,
              unsigned height) {
    using Put = int (*)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned, unsigned);
    static const Put real = Next<Put>("XPutImage");
    Counters()[0].fetch_add(1);
    return real(d, w, gc, i, sx, sy, dx, dy, width, height);
}

Bool XShmPutImage(Display* d, Drawable w, GC gc, XImage* i, int sx, int sy, int dx, int dy, unsigned width,
                  unsigned height, Bool sendEvent) {
    using Put = Bool (*)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned, unsigned, Bool);
    static const Put real = Next<Put>("XShmPutImage");
    Counters()[1].fetch_add(1);
    return real(d, w, gc, i, sx, sy, dx, dy, width, height, sendEvent);
}

}  // extern "C"
