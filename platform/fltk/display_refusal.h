// Why the X display could not be had, and what the user should do about it:
// the one line the program says, chosen from what Xlib caught of the
// server's words, the error of the connection and the screen asked for.
// Pure, so that the table of cases is tested without a server.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace platform::fltk {

enum class DisplayRefusal {
    NoServer,       // nothing answered at the address
    Authority,      // the server wants a cookie that we do not have
    ClientLimit,    // the server has as many clients as it takes
    NoDescriptors,  // the program could open no more files
    NoSuchScreen,   // the server is there, the screen asked for is not
    Other,          // the server refused for another reason, which it gave
};

// The screen part of a display name ("host:display.screen") as written;
// nullopt when the name gives none.
std::optional<std::string_view> ScreenPart(std::string_view name);
// That part as a number: nullopt when the name gives none, -1 when the part
// is not a whole number from 0.
std::optional<long> ScreenOfDisplayName(std::string_view name);
// The name without its screen part, as a connection to the server's first
// screen takes it.
std::string WithoutScreen(std::string_view name);

// From what the server said (Xlib's words, empty when none answered) and
// the connection's errno.
DisplayRefusal ClassifyRefusal(std::string_view serverWords, int error);

struct RefusalFacts {
    std::string_view id;           // the program's, the line's prefix
    std::string_view display;      // DISPLAY, made safe to print
    std::string_view serverWords;  // made safe to print
    std::string_view authority;    // XAUTHORITY, made safe; empty when unset
    std::string_view screen;       // the screen part asked for (NoSuchScreen)
    int screens = 0;               // the server's screens (NoSuchScreen)
    bool waylandToo = false;       // the program runs on Wayland as well
    std::string_view wayland;      // WAYLAND_DISPLAY, made safe; empty when unset
};
// The one line, with its newline.
std::string RefusalMessage(DisplayRefusal why, const RefusalFacts& facts);

}  // namespace platform::fltk
