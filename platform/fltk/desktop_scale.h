// The scale the desktop asks for, from its settings' text, as pure functions
// (the FLTK backend reads Xft.dpi from the X resource database and GDK_SCALE
// from the environment; a table test drives this directly).
#pragma once
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "platform/toolkit.h"

namespace platform::fltk {

inline constexpr int kBaseDpi = kDesignDpi;  // the scale 1 of DisplayScale
inline constexpr int kLegibleDpi = 72;       // below this the controls' text cannot be read
inline constexpr int kLargestDpi = 96 * 8;   // no screen asks for more
inline constexpr long kLargestFactor = 8;

// Xft.dpi as GNOME, KDE and xrdb set it (a number, maybe with decimals), else
// GDK_SCALE as a whole factor, else 96. A value that is not a number, not
// finite or out of any screen's range is ignored, so the next one counts; a
// small one is raised to the legible minimum. (The pictures' factor follows
// from it, as on every backend: platform::ScaleForDpi.)
inline int DesktopDpi(const char* xftDpi, const char* gdkScale) {
    int dpi = 0;
    if (xftDpi) {
        char* end = nullptr;
        const double asked = std::strtod(xftDpi, &end);
        if (end != xftDpi && std::isfinite(asked) && asked > 0 && asked <= kLargestDpi)
            dpi = std::max(kLegibleDpi, static_cast<int>(std::lround(asked)));
    }
    if (dpi == 0 && gdkScale) {
        char* end = nullptr;
        errno = 0;
        const long factor = std::strtol(gdkScale, &end, 10);
        if (end != gdkScale && errno == 0 && factor >= 1 && factor <= kLargestFactor)
            dpi = static_cast<int>(factor) * kBaseDpi;
    }
    return dpi == 0 ? kBaseDpi : dpi;
}

}  // namespace platform::fltk
