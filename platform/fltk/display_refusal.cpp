/*
 * Takes the screen part out of a display name, sorts a failed connection into a DisplayRefusal,
 * and words the line the user sees. The name functions all rest on ScreenDot, so they agree on
 * where the screen part starts. ClassifyRefusal never returns NoSuchScreen: that reason has to
 * come from the caller, which passes RefusalMessage the reason and its facts. No state is kept
 * between calls.
 */
#include "platform/fltk/display_refusal.h"

#include <cerrno>

namespace platform::fltk {

namespace {
constexpr std::string_view kSession =
    " Run it from a desktop session, or set DISPLAY to a running X server (for example DISPLAY=:0).";

constexpr std::string_view kWaylandSession =
    " Run it from a desktop session, or set WAYLAND_DISPLAY to a running Wayland compositor or DISPLAY to a "
    "running X server (for example DISPLAY=:0).";

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Where the screen part starts: the dot after the last colon, or npos.
size_t ScreenDot(std::string_view name) {
    // The last colon is found first because a host name may hold dots: in "my.host:0.1" the search
    // starts at index 7 and finds the dot at 9, not the one at 2.
    const size_t colon = name.rfind(':');
    if (colon == std::string_view::npos) return std::string_view::npos;
    return name.find('.', colon);
}
}  // namespace

std::optional<std::string_view> ScreenPart(std::string_view name) {
    const size_t dot = ScreenDot(name);
    if (dot == std::string_view::npos) return std::nullopt;
    return name.substr(dot + 1);
}

std::optional<long> ScreenOfDisplayName(std::string_view name) {
    const std::optional<std::string_view> given = ScreenPart(name);
    if (!given) return std::nullopt;
    const std::string_view part = *given;
    // At most nine digits, so the largest value, 999999999, fits even a 32-bit long and the sum
    // below cannot overflow.
    if (part.empty() || part.size() > 9) return -1;
    long screen = 0;
    for (const char c : part) {
        if (c < '0' || c > '9') return -1;
        screen = screen * 10 + (c - '0');
    }
    return screen;
}

// Without a screen part ScreenDot gives npos, and substr then keeps the whole name.
std::string WithoutScreen(std::string_view name) { return std::string(name.substr(0, ScreenDot(name))); }

// The server's words come before errno, which counts only when there are none. The client limit is
// tested first, then authority; other words give Other.
DisplayRefusal ClassifyRefusal(std::string_view words, int error) {
    if (Contains(words, "Maximum number of clients")) return DisplayRefusal::ClientLimit;
    // The first letter is left out so that "Authorization" and "authorization" both match.
    if (Contains(words, "uthoriz") || Contains(words, "MIT-MAGIC-COOKIE") || Contains(words, "not authorized"))
        return DisplayRefusal::Authority;
    if (!words.empty()) return DisplayRefusal::Other;
    if (error == EMFILE || error == ENFILE) return DisplayRefusal::NoDescriptors;
    return DisplayRefusal::NoServer;
}

std::string RefusalMessage(DisplayRefusal why, const RefusalFacts& f) {
    const std::string id(f.id), display(f.display), words(f.serverWords);
    switch (why) {
    case DisplayRefusal::NoServer:
        // The Wayland wording is for an empty DISPLAY only; with one set, the X display is named
        // instead.
        if (f.waylandToo && display.empty()) {
            const std::string compositor =
                f.wayland.empty() ? std::string(": neither WAYLAND_DISPLAY nor DISPLAY is set")
                                  : ": cannot reach the Wayland compositor \"" + std::string(f.wayland) +
                                        "\" (WAYLAND_DISPLAY), and DISPLAY is not set";
            return id + compositor + ", so there is no display to open." + std::string(kWaylandSession) + "\n";
        }
        if (display.empty()) return id + ": DISPLAY is not set, so there is no X display to open." + std::string(kSession) + "\n";
        return id + ": cannot open the X display \"" + display + "\"." + std::string(kSession) + "\n";
    case DisplayRefusal::Authority:
        return id + ": the X display \"" + display + "\" refused the connection (" + words +
               "). Check that XAUTHORITY (" + (f.authority.empty() ? std::string("not set") : std::string(f.authority)) +
               ") names this display's authority file, or run it as the user of that desktop session.\n";
    case DisplayRefusal::ClientLimit:
        return id + ": the X display \"" + display + "\" refused the connection (" + words +
               "): it has as many programs connected as it takes. Close some of them and try again.\n";
    case DisplayRefusal::NoDescriptors:
        return id + ": cannot connect to the X display \"" + display +
               "\": the program may open no more files (the limit of open files, ulimit -n, is too low). Raise "
               "the limit and try again.\n";
    case DisplayRefusal::NoSuchScreen:
        return id + ": the X display \"" + display + "\" has no screen " + std::string(f.screen) + " (it has " +
               std::to_string(f.screens) + (f.screens == 1 ? " screen, numbered 0" : " screens, from 0") +
               "). Set DISPLAY without a screen, or with one of those.\n";
    case DisplayRefusal::Other:
        // Leaves the switch for the general line below, which quotes the server's words.
        break;
    }
    return id + ": the X display \"" + display + "\" refused the connection (" + words + ").\n";
}

}  // namespace platform::fltk
