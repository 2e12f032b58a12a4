/*
 * Hands the launcher's activation token to the compositor for one surface, within a single
 * blocking round trip on a private event queue. The round trip lists the registry's globals; the
 * activation request goes out only if the compositor announced the activation global. An empty
 * token, a null surface or an absent display returns before anything is created.
 */
#include "platform/fltk/wayland_desktop.h"

#include <wayland-client.h>

#include <FL/platform.H>
#include <cstdlib>
#include <cstring>

#include "xdg-activation-v1-client-protocol.h"

namespace platform::fltk::wayland {

void ActivateWithLaunchToken(wl_surface* window) {
    const char* token = std::getenv("XDG_ACTIVATION_TOKEN");
    wl_display* display = fl_wl_display();
    if (!token || !*token || !window || !display) return;
    // The global is bound on a queue of our own, so that the toolkit's
    // events are left where they are.
    wl_event_queue* queue = wl_display_create_queue(display);
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    if (!queue || !wrapper) {
        if (wrapper) wl_proxy_wrapper_destroy(wrapper);
        if (queue) wl_event_queue_destroy(queue);
        return;
    }
    // Proxies made through the wrapper inherit its queue, so the registry's events land here;
    // setting the queue on the display itself would move the toolkit's events too.
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
    wl_registry* registry = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    xdg_activation_v1* activation = nullptr;
    static const wl_registry_listener listener = {
        [](void* found, wl_registry* r, uint32_t name, const char* interface, uint32_t) {
            if (std::strcmp(interface, xdg_activation_v1_interface.name) == 0)
                *static_cast<xdg_activation_v1**>(found) =
                    static_cast<xdg_activation_v1*>(wl_registry_bind(r, name, &xdg_activation_v1_interface, 1));
        },
        [](void*, wl_registry*, uint32_t) {},
    };
    wl_registry_add_listener(registry, &listener, &activation);
    // The listener runs inside this call, so activation is settled, bound or still null, when it
    // returns.
    wl_display_roundtrip_queue(display, queue);
    if (activation) {
        xdg_activation_v1_activate(activation, token, window);
        xdg_activation_v1_destroy(activation);
        wl_display_flush(display);
    }
    wl_registry_destroy(registry);
    wl_event_queue_destroy(queue);
    unsetenv("XDG_ACTIVATION_TOKEN");
}

}  // namespace platform::fltk::wayland
