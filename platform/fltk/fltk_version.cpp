#include "platform/fltk/fltk_version.h"

#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <FL/x.H>
#include <cstdlib>

#if FL_MAJOR_VERSION == 1 && FL_MINOR_VERSION == 3
// FLTK 1.3 reads its options from preference files the first time anything
// asks for one, and in reading them writes those files
// (/etc/fltk/fltk.org/fltk.prefs, ~/.fltk/fltk.org/fltk.prefs); even its
// setter reads first. So the program fills FLTK's own option storage with
// FLTK's defaults and marks it read. The class keeps that storage private;
// these are its exported names in the library. That reaches into the
// library's layout: the 1.3 series keeps five one-byte options (1.3.8 and
// 1.3.11 alike, and one ABI for the whole series, which the soname holds to).
static_assert(Fl::OPTION_LAST == 5,
              "this FLTK 1.3 keeps another number of options than the five set here");
extern unsigned char fltkOptionsRead __asm__("_ZN2Fl13options_read_E");
extern unsigned char fltkOptions[Fl::OPTION_LAST] __asm__("_ZN2Fl8options_E");
#define FIRE_FLTK_13 1
#elif FL_MAJOR_VERSION == 1 && FL_MINOR_VERSION == 4
#include <FL/Fl_Preferences.H>
#define FIRE_FLTK_13 0
#else
#error "the program is built on FLTK 1.3 or 1.4"
#endif

#if !FIRE_FLTK_13 && defined(FLTK_USE_WAYLAND)
#define FIRE_FLTK_WAYLAND 1
#else
#define FIRE_FLTK_WAYLAND 0
#endif

namespace platform::fltk::version {

#if !FIRE_FLTK_13
namespace {
// FLTK 1.4 scales every window by the desktop's scale itself (from Xft.dpi
// on X11) and lets Ctrl and +/- zoom it. The program lays out at the
// desktop's scale on its own, as on 1.3, so the toolkit's factor stays 1.
void KeepOwnScale() {
    Fl::keyboard_screen_scaling(0);
    for (int screen = 0; screen < Fl::screen_count(); ++screen) Fl::screen_scale(screen, 1.0f);
}
}  // namespace
#endif

bool HasWayland() { return FIRE_FLTK_WAYLAND; }

unsigned long AddressSpaceToStart() { return FIRE_FLTK_13 ? 0 : kAddressSpace14; }

void KeepOptionsInMemory() {
#if FIRE_FLTK_13
    fltkOptions[Fl::OPTION_ARROW_FOCUS] = 0;
    fltkOptions[Fl::OPTION_VISIBLE_FOCUS] = 1;
    fltkOptions[Fl::OPTION_DND_TEXT] = 1;
    fltkOptions[Fl::OPTION_SHOW_TOOLTIPS] = 1;
    fltkOptions[Fl::OPTION_FNFC_USES_GTK] = 1;
    fltkOptionsRead = 1;
#else
    Fl_Preferences::file_access(Fl_Preferences::NONE);
#endif
}

void UseX11Display(Display* display) {
#if FIRE_FLTK_13
    fl_open_display(display);
#else
#if FIRE_FLTK_WAYLAND
    // The toolkit would otherwise choose Wayland where WAYLAND_DISPLAY is set
    // as well, beside the display given here.
    setenv("FLTK_BACKEND", "x11", 1);
#endif
    fl_x11_use_display(display);
    fl_open_display();
    KeepOwnScale();
#endif
}

bool UseWayland() {
#if FIRE_FLTK_WAYLAND
    setenv("FLTK_BACKEND", "wayland", 1);
    fl_open_display();
    if (!fl_wl_display()) return false;
    KeepOwnScale();
    return true;
#else
    return false;
#endif
}

bool OnWayland() {
#if FIRE_FLTK_WAYLAND
    return fl_wl_display() != nullptr;
#else
    return false;
#endif
}

}  // namespace platform::fltk::version
