// The desktop's scale from its settings' text (platform/fltk/desktop_scale.h):
// what GNOME, KDE, xrdb and GDK_SCALE set, and what a hostile or broken
// setting must not do (undefined conversions, unreadable text, a good
// GDK_SCALE ignored).
#include <gtest/gtest.h>

#include "platform/fltk/desktop_scale.h"
#include "platform/toolkit.h"

namespace {

// DesktopDpi picks the DPI from the two texts, and ScaleForDpi derives the picture factor from it.
// A text that is no number or out of range counts as not set, so the next source decides.
TEST(DesktopScale, FromXftDpiElseGdkScaleElse96) {
    struct Case {
        const char* what;
        const char* xftDpi;    // nullptr: not set
        const char* gdkScale;  // nullptr: not set
        // The factor is the whole part of dpi / 96, but at least 1: 144 gives 1, 288 gives 3, and
        // 72, whose quotient is 0, still gives 1.
        int dpi, factor;
    };
    // Where a bad Xft.dpi comes with GDK_SCALE 2, the expected 192 proves that the good setting is
    // still used; 96 would mean it was lost too. Low values part ways: 1 and 48 are raised to 72,
    // but 0 and -96 are ignored.
    const Case cases[] = {
        {"nothing set", nullptr, nullptr, 96, 1},
        {"Xft.dpi 96", "96", nullptr, 96, 1},
        {"Xft.dpi 120", "120", nullptr, 120, 1},
        {"Xft.dpi 144.4 rounds", "144.4", nullptr, 144, 1},
        {"Xft.dpi 192: pictures twice", "192", nullptr, 192, 2},
        {"Xft.dpi wins over GDK_SCALE", "120", "2", 120, 1},
        {"GDK_SCALE 2", nullptr, "2", 192, 2},
        {"GDK_SCALE 3", nullptr, "3", 288, 3},
        {"Xft.dpi 48 is raised to the legible minimum", "48", nullptr, 72, 1},
        {"Xft.dpi 1 is raised too", "1", nullptr, 72, 1},
        {"Xft.dpi nan is ignored", "nan", "2", 192, 2},
        {"Xft.dpi inf is ignored", "inf", "2", 192, 2},
        {"Xft.dpi -inf is ignored", "-inf", nullptr, 96, 1},
        {"Xft.dpi 1e308 is ignored", "1e308", "2", 192, 2},
        {"Xft.dpi 2147483648 is ignored", "2147483648", "2", 192, 2},
        {"Xft.dpi 769, more than any screen, is ignored", "769", nullptr, 96, 1},
        {"Xft.dpi 768, the largest", "768", nullptr, 768, 8},
        {"Xft.dpi 0 is ignored", "0", "2", 192, 2},
        {"Xft.dpi -96 is ignored", "-96", nullptr, 96, 1},
        {"Xft.dpi empty is ignored", "", "2", 192, 2},
        {"Xft.dpi not a number is ignored", "large", "2", 192, 2},
        {"GDK_SCALE 0 is ignored", nullptr, "0", 96, 1},
        {"GDK_SCALE 9, more than any screen, is ignored", nullptr, "9", 96, 1},
        {"GDK_SCALE huge is ignored", nullptr, "99999999999999999999", 96, 1},
        {"GDK_SCALE not a number is ignored", nullptr, "two", 96, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const platform::DisplayScale scale = platform::ScaleForDpi(platform::fltk::DesktopDpi(c.xftDpi, c.gdkScale));
        EXPECT_EQ(scale.dpi, c.dpi);
        EXPECT_EQ(scale.pictureFactor, c.factor);
    }
}

}  // namespace
