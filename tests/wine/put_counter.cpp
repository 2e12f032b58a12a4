// Preloaded (LD_PRELOAD) into Wine or the Linux program to count the images
// that reach the X server: each XPutImage call adds one to the first counter
// in the file named by FIRE_PUT_COUNTER, each XShmPutImage or
// xcb_shm_put_image call one to the second (two 64-bit words), so that a
// test can compare a run's rate with the frames it really showed.
// The file is mapped, not written at exit, because Wine ends its processes
// without running destructors.
#include <X11/Xlib.h>
#include <xcb/shm.h>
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

xcb_void_cookie_t xcb_shm_put_image(xcb_connection_t* c, xcb_drawable_t drawable, xcb_gcontext_t gc,
                                    uint16_t totalWidth, uint16_t totalHeight, uint16_t srcX, uint16_t srcY,
                                    uint16_t srcWidth, uint16_t srcHeight, int16_t dstX, int16_t dstY, uint8_t depth,
                                    uint8_t format, uint8_t sendEvent, xcb_shm_seg_t shmseg, uint32_t offset) {
    using Put = xcb_void_cookie_t (*)(xcb_connection_t*, xcb_drawable_t, xcb_gcontext_t, uint16_t, uint16_t,
                                      uint16_t, uint16_t, uint16_t, uint16_t, int16_t, int16_t, uint8_t, uint8_t,
                                      uint8_t, xcb_shm_seg_t, uint32_t);
    static const Put real = Next<Put>("xcb_shm_put_image");
    Counters()[1].fetch_add(1);
    return real(c, drawable, gc, totalWidth, totalHeight, srcX, srcY, srcWidth, srcHeight, dstX, dstY, depth, format,
                sendEvent, shmseg, offset);
}

}  // extern "C"
