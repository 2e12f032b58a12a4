// Preloaded (LD_PRELOAD) into the Linux program on Wayland to count the
// buffers that the compositor hands back: each wl_buffer.release event the
// program receives adds one to the first 64-bit word of the file named by
// FIRE_RELEASE_COUNTER. A compositor releases a buffer once it has taken the
// frame after it, so the count is the compositor's own tally of the frames
// it took, to set against the rate the label shows.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace {

std::atomic<uint64_t>* Counter() {
    static std::atomic<uint64_t>* counter = [] {
        static std::atomic<uint64_t> none;
        const char* path = std::getenv("FIRE_RELEASE_COUNTER");
        const int fd = path ? ::open(path, O_RDWR) : -1;
        void* map = fd >= 0 ? ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
        if (fd >= 0) ::close(fd);
        return map == MAP_FAILED ? &none : static_cast<std::atomic<uint64_t>*>(map);
    }();
    return counter;
}

// Each buffer's own listener, which the counting one passes the event on to.
std::mutex mutex;
std::unordered_map<wl_proxy*, const wl_buffer_listener*>& Listeners() {
    static std::unordered_map<wl_proxy*, const wl_buffer_listener*> listeners;
    return listeners;
}

void Released(void* data, wl_buffer* buffer) {
    Counter()->fetch_add(1);
    const wl_buffer_listener* listener = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto found = Listeners().find(reinterpret_cast<wl_proxy*>(buffer));
        if (found != Listeners().end()) listener = found->second;
    }
    if (listener && listener->release) listener->release(data, buffer);
}
const wl_buffer_listener kCounting = {Released};

}  // namespace

extern "C" int wl_proxy_add_listener(wl_proxy* proxy, void (**implementation)(void), void* data) {
    using Add = int (*)(wl_proxy*, void (**)(void), void*);
    static const Add real = reinterpret_cast<Add>(::dlsym(RTLD_NEXT, "wl_proxy_add_listener"));
    if (std::strcmp(wl_proxy_get_class(proxy), wl_buffer_interface.name) == 0) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            Listeners()[proxy] = reinterpret_cast<const wl_buffer_listener*>(implementation);
        }
        implementation = reinterpret_cast<void (**)(void)>(const_cast<wl_buffer_listener*>(&kCounting));
    }
    return real(proxy, implementation, data);
}
