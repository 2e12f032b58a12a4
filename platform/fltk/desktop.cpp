// The X11 desktop's side of the FLTK backend: the window manager's hints for
// a fixed window, the scan for another instance's window, the launcher's
// startup notification, the windows' icons and the answer to pings.
#include "platform/fltk/desktop.h"

#include <FL/Fl.H>
#include <FL/Fl_PNG_Image.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/fltk/window_icons.h"

namespace platform::fltk::desktop {
namespace {

// What a window manager may offer for a window, in the Motif hints that
// window managers read: a fixed window can be moved and closed only, so it
// gets neither a resize border nor minimise and maximise buttons.
struct MotifHints {
    unsigned long flags, functions, decorations;
    long inputMode;
    unsigned long status;
};
constexpr unsigned long kMotifFunctions = 1, kMotifDecorations = 2;
constexpr unsigned long kMotifMove = 4, kMotifClose = 32;
constexpr unsigned long kMotifBorder = 2, kMotifTitle = 8, kMotifMenu = 16;

// A ping is sent to the window and answered by sending it back to the root
// window, as the EWMH asks; any other event goes on to FLTK.
int AnswerPing(void* event, void*) {
    auto* e = static_cast<XEvent*>(event);
    static const Atom protocols = XInternAtom(fl_display, "WM_PROTOCOLS", False);
    static const Atom ping = XInternAtom(fl_display, "_NET_WM_PING", False);
    const Window root = DefaultRootWindow(fl_display);
    if (e->type != ClientMessage || e->xclient.message_type != protocols ||
        static_cast<Atom>(e->xclient.data.l[0]) != ping || e->xclient.window == root)
        return 0;
    XClientMessageEvent reply = e->xclient;
    reply.window = root;
    XSendEvent(fl_display, root, False, SubstructureNotifyMask | SubstructureRedirectMask,
               reinterpret_cast<XEvent*>(&reply));
    XFlush(fl_display);
    return 1;
}

}  // namespace

// FLTK's own hints for a fixed size mark every function but resize and
// maximise, which some window managers (openbox among them) read as all
// functions; these name the allowed ones instead.
void SetFixedHints(Window window) {
    Display* display = fl_display;
    const Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    const MotifHints hints{kMotifFunctions | kMotifDecorations, kMotifMove | kMotifClose,
                           kMotifBorder | kMotifTitle | kMotifMenu, 0, 0};
    XChangeProperty(display, window, motif, motif, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&hints), 5);
}

// Whether a window of the program's (X class instance `programId`) that the window manager manages
// (another instance's) has its top left corner near (x, y). Without a window
// manager there is none to ask, and nobody to place a window either.
bool AnotherWindowAt(const std::string& programId, int x, int y) {
    Display* display = fl_display;
    const Window root = DefaultRootWindow(display);
    const Atom list = XInternAtom(display, "_NET_CLIENT_LIST", True);
    if (list == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, root, list, 0, 4096, False, XA_WINDOW, &type, &format, &count, &left, &data) !=
            Success ||
        !data)
        return false;
    constexpr int kNear = 48;  // a frame's border and title bar lie within this
    bool taken = false;
    const auto* windows = reinterpret_cast<const Window*>(data);
    for (unsigned long i = 0; i < count && !taken; ++i) {
        XClassHint hint{};
        if (!XGetClassHint(display, windows[i], &hint)) continue;
        const bool ours = hint.res_name && programId == hint.res_name;
        if (hint.res_name) XFree(hint.res_name);
        if (hint.res_class) XFree(hint.res_class);
        int atX = 0, atY = 0;
        Window child = None;
        if (ours && XTranslateCoordinates(display, windows[i], root, 0, 0, &atX, &atY, &child))
            taken = atX >= x && atX <= x + kNear && atY >= y && atY <= y + kNear;
    }
    XFree(data);
    return taken;
}

// The launcher's startup notification (freedesktop's protocol): the first
// window that a user sees carries the id the launcher gave in
// DESKTOP_STARTUP_ID, and the "remove" message tells the launcher that the
// program has started, so that its busy cursor ends now, not at a timeout.
// `window` may be None (the message box, which the toolkit makes).
void EndStartupNotification(Window window) {
    const char* given = std::getenv("DESKTOP_STARTUP_ID");
    if (!given || !*given) return;
    const std::string id = given;
    ::unsetenv("DESKTOP_STARTUP_ID");  // for this program alone, not for anything it might start
    Display* display = fl_display;
    const Window root = DefaultRootWindow(display);
    if (window != None) {
        const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
        XChangeProperty(display, window, XInternAtom(display, "_NET_STARTUP_ID", False), utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(id.data()), static_cast<int>(id.size()));
    }
    // The message, with the id quoted, goes to the root window in pieces of
    // 20 bytes, the first of type _BEGIN, ended by its terminating zero.
    std::string message = "remove: ID=\"";
    for (const char c : id) {
        if (c == '"' || c == '\\') message += '\\';
        message += c;
    }
    message += '"';
    message += '\0';
    const Atom begin = XInternAtom(display, "_NET_STARTUP_INFO_BEGIN", False);
    const Atom more = XInternAtom(display, "_NET_STARTUP_INFO", False);
    for (size_t at = 0; at < message.size(); at += 20) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.display = display;
        event.xclient.window = window != None ? window : root;
        event.xclient.message_type = at == 0 ? begin : more;
        event.xclient.format = 8;
        message.copy(event.xclient.data.b, 20, at);
        XSendEvent(display, root, False, PropertyChangeMask, &event);
    }
    XFlush(display);
}

// Every window's icon (_NET_WM_ICON), at each size the artwork comes in, so
// that title bars and taskbars show it rather than their placeholder.
void SetWindowIcons() {
    std::vector<std::unique_ptr<Fl_PNG_Image>> images;
    std::vector<const Fl_RGB_Image*> icons;
    for (int i = 0; i < kWindowIconCount; ++i) {
        const WindowIcon& icon = kWindowIcons[i];
        auto image = std::make_unique<Fl_PNG_Image>(nullptr, icon.png, icon.size);
        if (image->w() <= 0 || image->d() < 3) continue;  // a file the toolkit cannot read
        icons.push_back(image.get());
        images.push_back(std::move(image));
    }
    if (!icons.empty()) Fl_Window::default_icons(icons.data(), static_cast<int>(icons.size()));  // it keeps copies
}

void AnswerPings(Window window) {
    static const bool handling = [] {
        Fl::add_system_handler(AnswerPing, nullptr);
        return true;
    }();
    (void)handling;
    // FLTK names WM_DELETE_WINDOW alone; the list is replaced whole.
    Atom protocols[] = {XInternAtom(fl_display, "WM_DELETE_WINDOW", False),
                        XInternAtom(fl_display, "_NET_WM_PING", False)};
    XSetWMProtocols(fl_display, window, protocols, 2);
}

namespace {
constexpr long kIconicState = 3;  // WM_STATE's state for an iconified window (ICCCM 4.1.3.1)

Atom StateAtom() {
    static const Atom atom = XInternAtom(fl_display, "WM_STATE", False);
    return atom;
}
Atom NetStateAtom() {
    static const Atom atom = XInternAtom(fl_display, "_NET_WM_STATE", False);
    return atom;
}
}  // namespace

bool Minimised(Window window) {
    Display* display = fl_display;
    bool minimised = false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, StateAtom(), 0, 2, False, StateAtom(), &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        if (format == 32 && count >= 1) minimised = reinterpret_cast<const long*>(data)[0] == kIconicState;
        XFree(data);
    }
    data = nullptr;
    static const Atom hidden = XInternAtom(display, "_NET_WM_STATE_HIDDEN", False);
    if (XGetWindowProperty(display, window, NetStateAtom(), 0, 64, False, XA_ATOM, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        if (format == 32)
            for (unsigned long i = 0; i < count; ++i)
                if (reinterpret_cast<const Atom*>(data)[i] == hidden) minimised = true;
        XFree(data);
    }
    return minimised;
}

bool MinimisedMayHaveChanged(const XEvent& event) {
    return event.type == PropertyNotify && (event.xproperty.atom == StateAtom() || event.xproperty.atom == NetStateAtom());
}

void WatchProperties(Window window) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(fl_display, window, &attributes)) return;
    XSelectInput(fl_display, window, attributes.your_event_mask | PropertyChangeMask);
}

}  // namespace platform::fltk::desktop
