// Two faults of FLTK 1.4's Wayland driver, mended where the library calls out
// of itself: the program's definitions of these two library functions come
// first for the toolkit's calls, and pass them on to the real ones.
//
// - The toolkit names its windows (the xdg app_id) after the program's file,
//   not its desktop entry, so a dock could not match the window to its entry
//   and icon: the name is replaced by the entry's id.
// - The toolkit aborts on a keyboard's keymap of any format but XKB's; a
//   compositor sends "no keymap" (as sway does when a virtual keyboard
//   connects). Such a keymap is dropped, and the keyboard keeps the last one.
#include <dlfcn.h>
#include <unistd.h>
#include <wayland-client.h>

#include <array>
#include <atomic>
#include <cstring>
#include <utility>

struct libdecor_frame;

namespace {

template <class Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// The toolkit's keyboard listeners (one per seat at most), each with its
// copy that guards the keymap event.
struct GuardedListener {
    const wl_keyboard_listener* original = nullptr;
    wl_keyboard_listener guarded{};
};
std::array<GuardedListener, 4> guarded;
std::atomic<int> guardedCount{0};

template <size_t kIndex>
void KeymapGuard(void* data, wl_keyboard* keyboard, uint32_t format, int32_t fd, uint32_t size) {
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
        ::close(fd);
        return;
    }
    guarded[kIndex].original->keymap(data, keyboard, format, fd, size);
}

template <size_t... kIndex>
constexpr auto MakeGuards(std::index_sequence<kIndex...>) {
    using Keymap = decltype(wl_keyboard_listener::keymap);
    return std::array<Keymap, sizeof...(kIndex)>{KeymapGuard<kIndex>...};
}
constexpr auto kGuards = MakeGuards(std::make_index_sequence<guarded.size()>{});

const wl_keyboard_listener* Guard(const wl_keyboard_listener* listener) {
    const int n = guardedCount.load();
    for (int i = 0; i < n; ++i)
        if (guarded[static_cast<size_t>(i)].original == listener) return &guarded[static_cast<size_t>(i)].guarded;
    if (n == static_cast<int>(guarded.size()) || !listener->keymap) return listener;
    GuardedListener& g = guarded[static_cast<size_t>(n)];
    g.original = listener;
    g.guarded = *listener;
    g.guarded.keymap = kGuards[static_cast<size_t>(n)];
    guardedCount.store(n + 1);
    return &g.guarded;
}

}  // namespace

extern "C" {

int wl_proxy_add_listener(wl_proxy* proxy, void (**implementation)(void), void* data) {
    using Add = int (*)(wl_proxy*, void (**)(void), void*);
    static const Add real = Next<Add>("wl_proxy_add_listener");
    if (std::strcmp(wl_proxy_get_class(proxy), wl_keyboard_interface.name) == 0)
        implementation = reinterpret_cast<void (**)(void)>(const_cast<wl_keyboard_listener*>(
            Guard(reinterpret_cast<const wl_keyboard_listener*>(implementation))));
    return real(proxy, implementation, data);
}

void libdecor_frame_set_app_id(libdecor_frame* frame, const char*) {
    using Set = void (*)(libdecor_frame*, const char*);
    static const Set real = Next<Set>("libdecor_frame_set_app_id");
    if (real) real(frame, FIRE_APP_ID);
}

}  // extern "C"
