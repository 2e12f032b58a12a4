// The Wayland desktop's side of the FLTK backend, what the toolkit leaves
// out: the launcher's activation token (XDG_ACTIVATION_TOKEN, the
// counterpart of X11's startup notification) given back with the window, so
// that the desktop knows the launch is done and lets the window have the
// keyboard.
#pragma once

struct wl_surface;

namespace platform::fltk::wayland {

// The first time a window is shown: where the launcher gave a token and the
// compositor takes one, the window's surface is activated with it, and the
// token is taken out of the environment (it was for this launch only).
void ActivateWithLaunchToken(wl_surface* window);

}  // namespace platform::fltk::wayland
