// The FLTK backend, for Linux: FLTK windows, buttons and labels, FLTK's
// message box, Fl::check() as the event pump, and a monotonic millisecond
// counter; on X11 with FLTK 1.3 or 1.4, and on Wayland with FLTK 1.4 (where
// the session has a compositor). The session with the display (choosing and
// opening it, its errors, signals, the end) is platform/fltk/x_session.h;
// what differs between the two FLTKs is platform/fltk/fltk_version.h.
//
// Implements: the whole of platform/backend.h; RepaintNow with one frame in
//   flight, over MIT-SHM on X11 (synchronous without it) and over a
//   subsurface's wl_shm buffers on Wayland; fixed-size windows as fixed for
//   the window manager; the user's decimal separator; the display scale from
//   Xft.dpi (or GDK_SCALE) on X11: text by dpi / 96, the picture drawn at its
//   whole factor; on Wayland the output's scale, which the compositor gives
//   as a buffer scale. Windows carry the program's X class or app_id (its id).
// Leaves out (GetCapabilities): taskbarButton (the window manager decides);
//   names (nothing outside the program reads them); onRescale (the scale is
//   read once, at Start); on Wayland, fractional scales other than through
//   the compositor's scaling of the window's whole buffer.
#include <langinfo.h>
#include <locale.h>
#include <time.h>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xresource.h>
#include <X11/Xft/Xft.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/fltk/accessibility.h"
#include "platform/fltk/desktop.h"
#include "platform/fltk/desktop_scale.h"
#include "platform/fltk/fltk_version.h"
#include "platform/fltk/locale_text.h"
#include "platform/fltk/x11_picture.h"
#if FIRE_FLTK_WAYLAND
#include "platform/fltk/wayland_desktop.h"
#include "platform/fltk/wayland_picture.h"
#endif
#include "platform/fltk/x_session.h"
#include "platform/backend.h"

namespace platform {
namespace {

namespace desktop = fltk::desktop;
namespace session = fltk::session;
using session::Id;
using session::ProgramId;
using fltk::kBaseDpi;
using fltk::version::OnWayland;

constexpr long kPumpEveryNs = 1000000;  // the toolkit's pass at least this often while a loop pumps
constexpr int kAccessibilityDescriptors = 6;  // free files the accessibility bridge needs to start
constexpr int kTextSize = 11;  // pixels at 96 DPI: the desktop's small dialog text (8 points)

int& Dpi() {
    static int dpi = kBaseDpi;
    return dpi;
}

// The user's decimal separator, read at Start.
std::string& Separator() {
    static std::string separator = ".";
    return separator;
}

// A length at 96 DPI on this display, rounded to the nearest pixel.
int Scaled(int v) { return (v * Dpi() + kBaseDpi / 2) / kBaseDpi; }

// The scale the desktop sets (platform/fltk/desktop_scale.h): Xft.dpi in the
// resource database (what GNOME, KDE and xrdb set on X11 and XWayland), else
// GDK_SCALE.
int ReadDesktopDpi(Display* display) {
    std::string xftDpi;
    bool found = false;
    if (const char* resources = XResourceManagerString(display)) {
        XrmInitialize();
        if (XrmDatabase database = XrmGetStringDatabase(resources)) {
            char* type = nullptr;
            XrmValue value{};
            if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
                xftDpi = value.addr;
                found = true;
            }
            XrmDestroyDatabase(database);
        }
    }
    return fltk::DesktopDpi(found ? xftDpi.c_str() : nullptr, std::getenv("GDK_SCALE"));
}

// Whether Fontconfig knows any font to draw text with.
bool AnyFont() {
    FcPattern* any = FcPatternCreate();
    FcObjectSet* family = FcObjectSetBuild(FC_FAMILY, static_cast<char*>(nullptr));
    FcFontSet* fonts = any && family ? FcFontList(nullptr, any, family) : nullptr;
    const bool found = fonts && fonts->nfont > 0;
    if (fonts) FcFontSetDestroy(fonts);
    if (family) FcObjectSetDestroy(family);
    if (any) FcPatternDestroy(any);
    return found;
}

struct Entry;

class TopLevel : public Fl_Window {
public:
    TopLevel(const WindowStyle& style, Entry& entry)
        : Fl_Window(style.client.x, style.client.y, style.client.width, style.client.height),
          fixed_(style.border && !style.resizable && !style.minMaxButtons), entry_(entry) {
        copy_label(style.caption.c_str());
        end();
        if (!style.border) border(0);
        if (style.resizable) {
            // An empty box in the far corner takes all the growth, so the
            // controls keep their places and sizes when the window is resized.
            auto* corner = new Fl_Box(style.client.width, style.client.height, 0, 0);
            add(corner);
            resizable(corner);
            // Never smaller than laid out, as large as the user likes. Said
            // outright: FLTK 1.4 takes a resizable of no size for a window
            // that cannot grow.
            size_range(style.client.width, style.client.height, 0, 0);
        } else {
            size_range(style.client.width, style.client.height, style.client.width, style.client.height);
        }
        callback([](Fl_Widget* w, void*) {
            // Escape closes FLTK windows by default; here only a real close does.
            if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
            // FLTK reports a window destroyed by another program as a close;
            // that is no user's close, and ends the program as a lost display does.
            if (!OnWayland() && fl_xevent && fl_xevent->type == DestroyNotify) session::WindowDestroyed();
            front::CloseAsked(static_cast<TopLevel*>(w)->Handle());
        });
    }
    Entry& Of() { return entry_; }
    platform::Handle Handle() const;

    // Ctrl+Q ends the program as a close does, as desktop programs expect.
    int handle(int event) override {
        if (event == FL_SHORTCUT && (Fl::event_state() & FL_CTRL) && (Fl::event_key() == 'q' || Fl::event_key() == 'Q')) {
            front::CloseAsked(Handle());
            return 1;
        }
        return Fl_Window::handle(event);
    }

    using Fl_Window::show;
    void show() override {
        const bool first = !shown();
        if (OnWayland()) {
            // The compositor places windows, and tells nothing of them to
            // other programs; what follows is X11's.
            Fl_Window::show();
#if FIRE_FLTK_WAYLAND
            if (first && border()) fltk::wayland::ActivateWithLaunchToken(fl_wl_surface(fl_wl_xid(this)));
#endif
            return;
        }
        // Another of the program's windows already where this one asks to
        // be (a second instance): the window manager places this one.
        if (first && desktop::AnotherWindowAt(ProgramId(), x(), y())) free_position();
        Fl_Window::show();
        if (first) desktop::WatchProperties(fl_xid(this));
        if (first && fixed_) SetFixedHints();
        if (first && border()) desktop::AnswerPings(fl_xid(this));
        if (first && border()) desktop::EndStartupNotification(fl_xid(this));
    }

    // The client area's new size, its top left corner kept; a fixed window
    // stays fixed at the new size.
    void SetClientSize(int width, int height) {
        if (width == w() && height == h()) return;
        if (fixed_) size_range(width, height, width, height);
        size(width, height);
        if (fixed_ && shown() && !OnWayland()) SetFixedHints();
    }

    // Whether anyone can see the window: mapped, and not minimised by the
    // window manager, as its last events told (FollowSight).
    bool Seen() { return shown() && mapped_ && !minimised_ && (!picture_ || picture_->Seen()); }
    // The window's picture, which on Wayland is what can tell of its sight.
    void HasPicture(fltk::PictureBox* picture) { picture_ = picture; }
    // What an event of this window says of that. True when it changed.
    bool Follow(const XEvent& event) {
        const bool before = Seen();
        if (event.type == MapNotify) mapped_ = true;
        if (event.type == UnmapNotify) mapped_ = false;
        if (desktop::MinimisedMayHaveChanged(event)) minimised_ = desktop::Minimised(fl_xid(this));
        return Seen() != before;
    }

private:
    void SetFixedHints() { desktop::SetFixedHints(fl_xid(this)); }

    bool fixed_;
    Entry& entry_;
    fltk::PictureBox* picture_ = nullptr;
    bool mapped_ = true;  // asked to be by show(); the server's Map and Unmap tell from then on
    bool minimised_ = false;
};

// A push button that Enter presses too, as Space does, while it has the focus.
class PushButton : public Fl_Button {
public:
    using Fl_Button::Fl_Button;
    int handle(int event) override {
        if (event == FL_KEYBOARD && Fl::focus() == this &&
            (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter)) {
            do_callback();
            return 1;
        }
        return Fl_Button::handle(event);
    }
};

// A window or control: the widget, and what a screen reader sees of it.
struct Entry : Object {
    Fl_Widget* widget = nullptr;
    fltk::PictureBox* picture = nullptr;               // pictures
    bool label = false;                                // labels
    fltk::accessibility::Object accessible = nullptr;  // what a screen reader sees of it
    fltk::accessibility::Object focus = nullptr;       // windows: their button's, which has the focus
};

platform::Handle TopLevel::Handle() const { return entry_.handle; }

Entry& EntryOf(Object& object) { return static_cast<Entry&>(object); }
TopLevel& WindowOf(Object& window) { return static_cast<TopLevel&>(*EntryOf(window).widget); }

template <class Widget>
Widget* AddTo(Object& window, Widget* widget) {
    WindowOf(window).add(widget);
    return widget;
}

// The locale that the C library's "" names for numbers: the first of
// LC_ALL, LC_NUMERIC and LANG that is set.
const char* NumericLocaleName() {
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"})
        if (const char* name = std::getenv(variable); name && *name) return name;
    return "C";
}

// The program's window that an event is about, or nullptr.
TopLevel* WindowOfEvent(Window xid) {
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
        if (auto* top = dynamic_cast<TopLevel*>(w); top && fl_xid(top) == xid) return top;
    return nullptr;
}

// The message box while it is on the screen: the toolkit's own window, and
// what a screen reader sees of it.
struct OpenMessageBox {
    Fl_Window* window = nullptr;
    fltk::accessibility::Alert accessible;
};
OpenMessageBox& MessageBoxOpen() {
    static OpenMessageBox box;
    return box;
}

// The toolkit's box as a screen reader is shown it, found once it is on the
// screen (FLTK 1.4 makes its window only as the box opens): the window that
// is none of the program's and holds a return button; its text is the box
// whose label is the message.
struct PendingBox {
    bool waiting = false;
    std::string title, text;
};
PendingBox& BoxToShow() {
    static PendingBox pending;
    return pending;
}
// True once the box is shown to the screen reader, or when none is waiting.
bool FindBox() {
    PendingBox& pending = BoxToShow();
    OpenMessageBox& box = MessageBoxOpen();
    if (!pending.waiting || box.window) return true;
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w)) {
        if (dynamic_cast<TopLevel*>(w) || !w->shown()) continue;
        Fl_Widget* words = nullptr;
        Fl_Button* ok = nullptr;
        for (int i = 0; i < w->children(); ++i) {
            Fl_Widget* child = w->child(i);
            if (auto* button = dynamic_cast<Fl_Return_Button*>(child)) ok = button;
            else if (!words && dynamic_cast<Fl_Box*>(child) && child->label() && pending.text == child->label())
                words = child;
        }
        if (!ok) continue;
        box.window = w;
        box.accessible = fltk::accessibility::AddAlert(pending.title, pending.text, w, words, ok);
        fltk::accessibility::SetShowing(box.accessible.alert, true);
        pending.waiting = false;
        return true;  // its focus comes with the keyboard's events, as a window's
    }
    return false;
}
void ShowBoxToScreenReader(void*) {
    if (!FindBox()) Fl::repeat_timeout(0.01, ShowBoxToScreenReader);  // not on the screen yet
}

// The keyboard coming to one of the program's windows (or the message box)
// or leaving it, as screen readers are told: the window active, then its
// button focused; the focus goes before the window stops being active. The
// caller has looked for the message box (FindBox): its keyboard may come
// before its loop's first pass.
void TellKeyboard(Fl_Window* window, bool came) {
    fltk::accessibility::Object accessible = nullptr, focus = nullptr;
    if (auto* top = dynamic_cast<TopLevel*>(window)) {
        accessible = top->Of().accessible;
        focus = top->Of().focus;
    } else if (const OpenMessageBox& box = MessageBoxOpen(); window && box.window == window) {
        accessible = box.accessible.alert;
        focus = box.accessible.button;
    } else {
        return;
    }
    if (came) {
        fltk::accessibility::SetActive(accessible, true);
        fltk::accessibility::SetFocused(focus, true);
    } else {
        fltk::accessibility::SetFocused(focus, false);
        fltk::accessibility::SetActive(accessible, false);
    }
}

// X's input focus coming to one of the program's windows or leaving it.
// Focus moving within a window (NotifyInferior) changes nothing.
int FollowInputFocus(void* event, void*) {
    const auto* e = static_cast<const XEvent*>(event);
    if (e->type == KeyPress || e->type == KeyRelease) return fltk::accessibility::KeyTaken(e->xkey) ? 1 : 0;
    if ((e->type != FocusIn && e->type != FocusOut) || e->xfocus.detail == NotifyInferior ||
        e->xfocus.mode == NotifyGrab || e->xfocus.mode == NotifyUngrab)
        return 0;
    FindBox();  // the box is one of the windows that may have it
    Fl_Window* window = WindowOfEvent(e->xfocus.window);
    if (const OpenMessageBox& box = MessageBoxOpen();
        !window && box.window && box.window->shown() && fl_xid(box.window) == e->xfocus.window)
        window = box.window;
    TellKeyboard(window, e->type == FocusIn);
    return 0;  // FLTK handles it as well
}

// The same on Wayland, where the toolkit tells the keyboard's coming and
// going to a window as its focus events, which pass here first.
int FollowKeyboard(int event, Fl_Window* window) {
    if (event == FL_FOCUS || event == FL_UNFOCUS) {
        FindBox();
        TellKeyboard(window, event == FL_FOCUS);
    }
    return Fl::handle_(event, window);
}

// A window mapped or unmapped, or its window manager's state changed: what
// IsSeen answers from, with no round trip of its own.
int FollowSight(void* event, void*) {
    const auto* e = static_cast<const XEvent*>(event);
    if (e->type != MapNotify && e->type != UnmapNotify && !desktop::MinimisedMayHaveChanged(*e)) return 0;
    const Window xid = e->type == PropertyNotify ? e->xproperty.window : e->xany.window;
    if (TopLevel* top = WindowOfEvent(xid); top && top->Follow(*e))
        fltk::accessibility::SetIconified(top->Of().accessible, !top->Seen() && top->shown());
    return 0;  // FLTK handles it as well
}

}  // namespace

namespace backend {

// A program of a terminal: the answer goes there.
bool TellCommandLineAnswer(const ProgramIdentity& program, std::string_view out, std::string_view err) {
    return front::WriteToStandardStreams(program, out, err);
}
bool Start(const ProgramIdentity& program) {
    session::SetProgramId(std::string(program.id));
    if (!session::AddressSpaceEnough()) return false;
    // A locale the C library does not know is the C locale; the fonts are
    // chosen for it as for C ("en"), not after a warning of Fontconfig's.
    if (!std::getenv("FC_LANG")) {
        if (locale_t known = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0)))
            freelocale(known);
        else
            setenv("FC_LANG", "en", 1);
    }
    const session::Backend backend = session::ChooseBackend();
    if (backend == session::Backend::Neither) return false;
    Display* display = nullptr;
    if (backend == session::Backend::Wayland) {
        // The compositor scales the window's buffers itself: the program
        // lays out at 96 DPI and the toolkit draws at the output's scale.
        if (!session::OpenWayland()) return false;
    } else {
        display = session::OpenDisplay();
        if (!display) return false;
        fltk::version::UseX11Display(display);
        Dpi() = ReadDesktopDpi(display);
    }
    desktop::SetWindowIcons();
    // No font at all: FLTK 1.3 ends in these words; 1.4's Pango would draw
    // every letter as a box. The program ends alike on both.
    if (!AnyFont()) {
        std::fprintf(stderr, "%s: Unable to find fonts. Check your FontConfig configuration.\n", Id());
        EndProgram(1);
    }
    // The fonts before the accessibility bus's thread: on a low limit of open
    // files (ulimit -n 8) that thread's connections would take the descriptors
    // that Fontconfig needs to start, and the program could not draw text.
    fl_font(FL_HELVETICA, static_cast<Fl_Fontsize>(Scaled(kTextSize)));
    fl_width("0");
    // The bridge's connections, wake-ups and server need several more; with
    // fewer, GLib would abort in it. The program then goes without.
    if (session::DescriptorsFree(kAccessibilityDescriptors)) fltk::accessibility::Start(ProgramId());
    FL_NORMAL_SIZE = static_cast<Fl_Fontsize>(Scaled(FL_NORMAL_SIZE));  // the message box's text and button
    session::WatchDisplay();
    if (display) {
        Fl::add_system_handler(FollowInputFocus, nullptr);
        Fl::add_system_handler(FollowSight, nullptr);
    } else {
        Fl::event_dispatch(FollowKeyboard);
    }
    if (display && fl_visual->c_class != TrueColor) {
        // Xft's XRender path draws text as solid boxes on colormapped displays,
        // which is where the depth message is shown: draw glyphs without it.
        if (FcPattern* defaults = FcPatternCreate()) {
            FcPatternAddBool(defaults, XFT_RENDER, FcFalse);
            XftDefaultSet(display, defaults);
        }
    }
    // The user's decimal separator, read without changing the program's
    // locale, in UTF-8 whatever the locale's character set: its bytes are in
    // the set of the numeric locale, so that locale gives the set as well.
    if (locale_t user = newlocale(LC_NUMERIC_MASK | LC_CTYPE_MASK, NumericLocaleName(), static_cast<locale_t>(0))) {
        const char* radix = nl_langinfo_l(RADIXCHAR, user);
        Separator() = fltk::ToUtf8(radix ? radix : "", nl_langinfo_l(CODESET, user));
        freelocale(user);
    }
    fl_close = "OK";
    // The program's own X class (its id, and FLTK makes the class from it
    // with a capital), not the toolkit's, so that taskbars, window rules and
    // the desktop entry know its windows.
    Fl_Window::default_xclass(Id());
    return true;
}

Capabilities GetCapabilities() {
    Capabilities c;
    c.minMaxButtons = true;  // a fixed window offers neither; a resizable one what the window manager gives
    c.displayScale = true;
    c.windowPosition = true;
    return c;
}

int DisplayDpi() { return Dpi(); }

std::string DecimalSeparator() { return Separator(); }

std::unique_ptr<Object> CreateTopLevel(Handle, const WindowStyle& style) {
    Fl_Group::current(nullptr);
    auto entry = std::make_unique<Entry>();
    entry->widget = new TopLevel(style, *entry);
    entry->accessible = fltk::accessibility::AddWindow(style.caption, entry->widget);
    return entry;
}

std::unique_ptr<Object> CreateButton(Object& window, Handle self, std::string_view, Rect place,
                                     std::string_view caption) {
    Fl_Group::current(nullptr);
    auto entry = std::make_unique<Entry>();
    auto* button = AddTo(window, new PushButton(place.x, place.y, place.width, place.height));
    button->copy_label(std::string(caption).c_str());
    button->labelsize(Scaled(kTextSize));
    button->callback([](Fl_Widget*, void* data) { front::Clicked(static_cast<Entry*>(data)->handle); }, entry.get());
    entry->widget = button;
    entry->accessible = fltk::accessibility::AddButton(EntryOf(window).accessible, std::string(caption), button,
                                                       [self] { front::Clicked(self); });
    if (Entry& top = EntryOf(window); !top.focus) top.focus = entry->accessible;
    return entry;
}

std::unique_ptr<Object> CreateLabel(Object& window, Handle, std::string_view, Rect place, std::string_view caption) {
    Fl_Group::current(nullptr);
    auto entry = std::make_unique<Entry>();
    auto* box = AddTo(window, new Fl_Box(place.x, place.y, place.width, place.height));
    box->copy_label(std::string(caption).c_str());
    box->labelsize(Scaled(kTextSize));
    box->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
    entry->widget = box;
    entry->label = true;
    entry->accessible = fltk::accessibility::AddLabel(EntryOf(window).accessible, std::string(caption), box);
    return entry;
}

std::unique_ptr<Object> CreatePicture(Object& window, Handle, std::string_view, Rect place, int imageWidth,
                                      int imageHeight) {
    Fl_Group::current(nullptr);
    auto entry = std::make_unique<Entry>();
    fltk::PictureBox* picture = nullptr;
#if FIRE_FLTK_WAYLAND
    if (OnWayland()) picture = new fltk::WaylandPicture(place.x, place.y, place.width, place.height, imageWidth, imageHeight);
#endif
    if (!picture) picture = new fltk::X11Picture(place.x, place.y, place.width, place.height, imageWidth, imageHeight);
    entry->picture = AddTo(window, picture);
    WindowOf(window).HasPicture(picture);
    if (!entry->picture->Ready()) {
        std::fprintf(stderr, "%s: the %s refused the picture's image; ending.\n", Id(),
                     OnWayland() ? "Wayland compositor" : "X display");
        EndProgram(1);
    }
    entry->widget = entry->picture;
    entry->accessible = fltk::accessibility::AddPicture(EntryOf(window).accessible, entry->picture);
    return entry;
}

void SetDescribedBy(Object& control, Object& label) {
    fltk::accessibility::Describe(EntryOf(control).accessible, EntryOf(label).accessible);
}

void SetLiveStatus(Object& label) { fltk::accessibility::MarkLive(EntryOf(label).accessible); }

void SetCaption(Object& object, std::string_view caption) {
    Entry& e = EntryOf(object);
    e.widget->copy_label(std::string(caption).c_str());
    e.widget->redraw();
    fltk::accessibility::SetName(e.accessible, std::string(caption));
}

std::string GetCaption(Object& object) {
    const char* label = EntryOf(object).widget->label();
    return label ? label : "";
}

void SetClientSize(Object& window, int width, int height) { WindowOf(window).SetClientSize(width, height); }

void PlaceControl(Object& control, Rect place) {
    Fl_Widget* w = EntryOf(control).widget;
    // What the control covered is drawn again, by its window, as well as
    // where it now is.
    if (Fl_Window* win = w->window()) win->damage(FL_DAMAGE_ALL, w->x(), w->y(), w->w(), w->h());
    w->resize(place.x, place.y, place.width, place.height);
    w->redraw();
}

Rect GetPlace(Object& object) {
    const Fl_Widget* w = EntryOf(object).widget;
    return {w->x(), w->y(), w->w(), w->h()};
}

// What the control needs to draw the text whole: FLTK draws a left-aligned
// label 3 pixels in from either side of its box.
constexpr int kLabelInsets = 2 * 3;

int MeasureText(Object& control, std::string_view text) {
    const Entry& e = EntryOf(control);
    fl_font(e.widget->labelfont(), e.widget->labelsize());
    int w = 0, h = 0;
    fl_measure(std::string(text).c_str(), w, h, 0);
    return w > 0 && e.label ? w + kLabelInsets : w;
}

int MeasureTextHeight(Object& control) {
    const Entry& e = EntryOf(control);
    fl_font(e.widget->labelfont(), e.widget->labelsize());
    return fl_height();
}

// The window manager keeps a window where it stands as it widens: nothing to plan.
void ReserveWidth(Object&, int) {}

void Show(Object& window, bool appearing) {
    WindowOf(window).show();
    // The button's focus comes with the window's: FocusIn, above.
    if (appearing) fltk::accessibility::SetShowing(EntryOf(window).accessible, true);
}

void Hide(Object& window) {
    WindowOf(window).hide();
    fltk::accessibility::SetShowing(EntryOf(window).accessible, false);
}

bool IsSeen(Object& window) { return WindowOf(window).Seen(); }

void RepaintNow(Object& picture) { EntryOf(picture).picture->RepaintNow(); }

void AwaitRepaints(Object& picture) { EntryOf(picture).picture->AwaitRepaints(); }

fire::BITMAP DescribeImage(Object& picture) { return EntryOf(picture).picture->Description(); }

int32_t WriteImage(Object& picture, const uint8_t* bits, uint32_t count) {
    return static_cast<int32_t>(EntryOf(picture).picture->CopyIn(bits, count));
}

// Whether events are queued where no wait on the connection would see them:
// on X11 in Xlib's queue (the repaint's wait reads the connection every
// frame); on Wayland the picture's waits leave the toolkit's on its queue,
// which this dispatches.
static bool EventsQueued() {
#if FIRE_FLTK_WAYLAND
    if (OnWayland()) {
        fltk::WaylandPicture::DispatchToolkitEvents();
        return false;
    }
#endif
    return XQLength(fl_display) != 0;
}

void PumpEvents() {
    // The toolkit's pass (a read, a select and its own work) only when there
    // is work: an event already queued (EventsQueued), a redraw pending, or
    // a millisecond gone since the last pass, for the toolkit's timers. None
    // of the three costs a system call.
    static timespec last{};
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long sinceNs = (now.tv_sec - last.tv_sec) * 1000000000L + (now.tv_nsec - last.tv_nsec);
    if (!EventsQueued() && !Fl::damage() && sinceNs < kPumpEveryNs) return;
    last = now;
    Fl::check();
}

void AwaitEvents() {
    if (!EventsQueued()) Fl::wait();
    Fl::check();
}

[[noreturn]] void RunEventLoop() {
    Fl::run();
    // The program ends from its handlers; the loop returns only when every
    // window is gone without being closed, destroyed by another program.
    session::WindowDestroyed();
}

void MessageBoxInfo(std::string_view text, std::string_view title) {
    if (!OnWayland()) desktop::EndStartupNotification(None);  // the message box is what the user sees of the start
    fl_message_title(std::string(title).c_str());
    BoxToShow() = {true, std::string(title), std::string(text)};
    Fl::add_timeout(0.0, ShowBoxToScreenReader);  // the box's own loop runs it
    fl_message("%s", std::string(text).c_str());
    Fl::remove_timeout(ShowBoxToScreenReader);
    BoxToShow() = {};
    OpenMessageBox& box = MessageBoxOpen();
    fltk::accessibility::SetFocused(box.accessible.button, false);
    fltk::accessibility::SetActive(box.accessible.alert, false);
    fltk::accessibility::SetShowing(box.accessible.alert, false);
    box = {};
}

void EndProgram(int status) {
    // At once: this may run nested in the loop's pump, where tearing down the
    // toolkit's statics would pull the widgets out from under the callers.
    if (!OnWayland() && fl_display) XFlush(fl_display);
    session::End(status);
}

uint32_t GetTickCount() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);  // wraps at 2^32 as on every backend; the rate allows for it
}

}  // namespace backend
}  // namespace platform
