// The Wayland floor: a bare client committing a constant 100 x 100 frame in
// wl_shm buffers to a desynchronised subsurface of a plain window, two
// buffers and one frame in flight (a buffer is written once the compositor
// has released it), as fast as the compositor takes them. The window comes
// from the toolkit; the loop is Wayland's calls alone. Needs a compositor
// (WAYLAND_DISPLAY); script/bench starts one on Debian 13.
// Prints: <fps> fps (the median of alternated rounds)
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/platform.H>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/median.h"

namespace {

constexpr int kSide = 100;
constexpr int kFrames = 20000;  // a round's
constexpr int kRounds = 5;
using Clock = std::chrono::steady_clock;

// Starts out null and is filled by Global during the registry roundtrip; a member still null after
// it means the compositor did not announce that interface, and main stops there.
struct Globals {
    wl_compositor* compositor = nullptr;
    wl_subcompositor* subcompositor = nullptr;
    wl_shm* shm = nullptr;
};

// Called once for each global the compositor announces; interfaces not named here are ignored. The
// compositor is bound at version 4 because surfaces inherit its version and
// wl_surface_damage_buffer exists only from 4 on.
void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* g = static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0)
        g->compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    else if (std::strcmp(interface, wl_subcompositor_interface.name) == 0)
        g->subcompositor = static_cast<wl_subcompositor*>(wl_registry_bind(registry, name, &wl_subcompositor_interface, 1));
    else if (std::strcmp(interface, wl_shm_interface.name) == 0)
        g->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
}

// The listener's data is the address of that buffer's own busy flag, so a release needs no lookup.
void Released(void* busy, wl_buffer*) { *static_cast<bool*>(busy) = false; }

[[noreturn]] void Die(const char* why) {
    std::fprintf(stderr, "wayland_floor: %s\n", why);
    std::exit(1);
}

}  // namespace

int main() {
    // Must come before the display is opened, since FLTK picks its backend then.
    setenv("FLTK_BACKEND", "wayland", 1);
    fl_open_display();
    wl_display* display = fl_wl_display();
    if (!display) Die("no Wayland compositor");
    Fl_Window window(kSide + 4, kSide + 21, "floor");
    window.end();
    window.show();
    while (!fl_wl_xid(&window) || !fl_wl_surface(fl_wl_xid(&window))) Fl::wait(0.01);
    for (int i = 0; i < 20; ++i) Fl::wait(0.01);  // configured and drawn

    // A queue of its own lets the loop wait for buffer releases without running the toolkit's
    // handlers. The registry is made through a wrapper already set to this queue, and what is
    // created from it (globals, pool, buffers) inherits the queue, so no event can land on the
    // default one first.
    wl_event_queue* queue = wl_display_create_queue(display);
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
    wl_registry* registry = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    Globals g;
    static const wl_registry_listener listener = {Global, [](void*, wl_registry*, uint32_t) {}};
    wl_registry_add_listener(registry, &listener, &g);
    wl_display_roundtrip_queue(display, queue);
    if (!g.compositor || !g.subcompositor || !g.shm) Die("the compositor lacks a core global");

    // 100 pixels of 4 bytes give a stride of 400 and 40000 bytes a buffer; the pool holds 80000,
    // with the second buffer at offset 40000.
    const size_t stride = kSide * 4, each = stride * kSide;
    const int fd = memfd_create("floor", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(2 * each)) != 0) Die("no shared memory");
    auto* memory = static_cast<uint8_t*>(mmap(nullptr, 2 * each, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    if (memory == MAP_FAILED) Die("no shared memory");
    wl_shm_pool* pool = wl_shm_create_pool(g.shm, fd, static_cast<int32_t>(2 * each));
    // The descriptor was duplicated when the request was queued, and the mapping keeps the memory,
    // so this copy can go.
    close(fd);
    struct Buffer {
        wl_buffer* buffer;
        bool busy;
    };
    std::array<Buffer, 2> buffers{};
    static const wl_buffer_listener released = {Released};
    for (size_t i = 0; i < 2; ++i) {
        buffers[i].buffer = wl_shm_pool_create_buffer(pool, static_cast<int32_t>(i * each), kSide, kSide,
                                                      static_cast<int32_t>(stride), WL_SHM_FORMAT_XRGB8888);
        wl_buffer_add_listener(buffers[i].buffer, &released, &buffers[i].busy);
    }
    wl_surface* surface = wl_compositor_create_surface(g.compositor);
    wl_subsurface* sub = wl_subcompositor_get_subsurface(g.subcompositor, surface, fl_wl_surface(fl_wl_xid(&window)));
    // Desynchronised, the subsurface's commits take effect without waiting for a commit of the
    // parent.
    wl_subsurface_set_desync(sub);
    wl_subsurface_set_position(sub, 2, 0);
    // The subsurface's position is applied only when the parent surface is committed.
    wl_surface_commit(fl_wl_surface(fl_wl_xid(&window)));
    const std::vector<uint8_t> constant(each, 0x5A);

    std::vector<double> rounds;
    int back = 0;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = Clock::now();
        for (int frame = 0; frame < kFrames; ++frame) {
            Buffer& b = buffers[static_cast<size_t>(back)];
            // Frame 0 writes buffer 0 and frame 1 buffer 1; frame 2 waits here until Released
            // clears buffer 0's flag during the dispatch.
            while (b.busy)
                if (wl_display_dispatch_queue(display, queue) < 0) Die("lost the compositor");
            std::memcpy(memory + static_cast<size_t>(back) * each, constant.data(), each);
            wl_surface_attach(surface, b.buffer, 0, 0);
            wl_surface_damage_buffer(surface, 0, 0, kSide, kSide);
            wl_surface_commit(surface);
            // Set before this queue is dispatched again, so the release of this commit cannot be
            // overwritten.
            b.busy = true;
            wl_display_flush(display);
            back ^= 1;
            wl_display_dispatch_pending(display);  // the toolkit's events, as the program's pump takes them
        }
        // Every round ends only when the compositor has handled all its requests, so the time
        // covers the queued commits too.
        if (wl_display_roundtrip_queue(display, queue) < 0) Die("lost the compositor");
        rounds.push_back(kFrames / std::chrono::duration<double>(Clock::now() - start).count());
        // Runs after the round's time has been taken, so the toolkit's work is not counted.
        Fl::check();
    }
    std::printf("%.0f fps\n", bench::Median(rounds));
    return 0;
}
