// The FLTK backend, for Linux and other X11 desktops: FLTK 1.3 windows,
// buttons and labels, the X11Picture for the picture box, FLTK's message box,
// Fl::check() as the event pump, and a monotonic millisecond counter.
//
// Implements: the whole of platform/backend.h; RepaintNow with one
//   frame in flight over MIT-SHM (synchronous without it); fixed-size windows
//   as fixed for the window manager; the user's decimal separator; the
//   display scale from Xft.dpi (or GDK_SCALE): text by dpi / 96, the picture
//   drawn at its whole factor. Windows carry the program's X class (its id).
// Leaves out (GetCapabilities): taskbarButton (the window manager decides);
//   names (nothing outside the program reads them); onRescale (the scale is
//   read once, at Start).
#include <langinfo.h>
#include <locale.h>
#include <signal.h>
#include <time.h>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xresource.h>
#include <X11/Xft/Xft.h>
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <fcntl.h>
#include <unistd.h>

#include "platform/fltk/accessibility.h"
#include "platform/fltk/desktop.h"
#include "platform/fltk/desktop_scale.h"
#include "platform/fltk/fltk_options.h"
#include "platform/fltk/locale_text.h"
#include "platform/fltk/x11_picture.h"
#include "platform/backend.h"
#include "util/utf8.h"

namespace platform {
namespace {

namespace desktop = fltk::desktop;
using fltk::kBaseDpi;

constexpr long kPumpEveryNs = 1000000;  // the toolkit's pass at least this often while a loop pumps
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

// The program's id, as Start was given it: its X class and message prefix.
std::string& ProgramId() {
    static std::string id;
    return id;
}
const char* Id() { return ProgramId().c_str(); }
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

// What the program made outside itself (the accessibility bridge's socket)
// removed and its output written, as it ends by any way.
void LeaveTidy() {
    fltk::accessibility::Stop();
    std::fflush(nullptr);
}

[[noreturn]] void End(int status) {
    LeaveTidy();
    _exit(status);
}

// A termination signal (logging out, kill, Ctrl+C in a terminal) ends the
// program the same way, from its loop, which the handler wakes through a
// pipe; then as the signal would have. A program that does not get back to
// its loop within a moment, or a second signal, ends at once, as without
// this.
int signalPipe[2] = {-1, -1};
volatile sig_atomic_t endingSignal = 0;
constexpr unsigned kEndWithinSeconds = 2;

void OnTerminationSignal(int signal) {
    endingSignal = signal;
    const char wake = 1;
    ssize_t written = ::write(signalPipe[1], &wake, 1);
    (void)written;
    ::alarm(kEndWithinSeconds);  // SIGALRM's default: the end
}

void EndBySignal(int fd, void*) {
    char drained[16];
    while (::read(fd, drained, sizeof drained) > 0) {
    }
    const int signal = endingSignal;
    LeaveTidy();
    ::raise(signal);  // its handler was reset as it ran (SA_RESETHAND)
    _exit(128 + signal);
}

void EndOnTerminationSignals() {
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    Fl::add_fd(signalPipe[0], FL_READ, EndBySignal);
    struct sigaction ending{};
    ending.sa_handler = OnTerminationSignal;
    ending.sa_flags = SA_RESETHAND;  // a second one ends it at once
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(signal, &ending, nullptr);
}

[[noreturn]] void WindowDestroyed() {
    std::fprintf(stderr, "%s: the window was destroyed by another program; ending.\n", Id());
    End(1);
}

struct Entry;

class TopLevel : public Fl_Window {
public:
    TopLevel(const WindowStyle& style, Entry& entry, Handle handle)
        : Fl_Window(style.client.x, style.client.y, style.client.width, style.client.height),
          fixed_(style.border && !style.resizable && !style.minMaxButtons), entry_(entry), handle_(handle) {
        copy_label(style.caption.c_str());
        end();
        if (!style.border) border(0);
        if (style.resizable) {
            // An empty box in the far corner takes all the growth, so the
            // controls keep their places and sizes when the window is resized.
            auto* corner = new Fl_Box(style.client.width, style.client.height, 0, 0);
            add(corner);
            resizable(corner);
        } else {
            size_range(style.client.width, style.client.height, style.client.width, style.client.height);
        }
        callback([](Fl_Widget* w, void*) {
            // Escape closes FLTK windows by default; here only a real close does.
            if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
            // FLTK reports a window destroyed by another program as a close;
            // that is no user's close, and ends the program as a lost display does.
            if (fl_xevent && fl_xevent->type == DestroyNotify) WindowDestroyed();
            front::CloseAsked(static_cast<TopLevel*>(w)->handle_);
        });
    }
    Entry& Of() { return entry_; }

    // Ctrl+Q ends the program as a close does, as desktop programs expect.
    int handle(int event) override {
        if (event == FL_SHORTCUT && (Fl::event_state() & FL_CTRL) && (Fl::event_key() == 'q' || Fl::event_key() == 'Q')) {
            front::CloseAsked(handle_);
            return 1;
        }
        return Fl_Window::handle(event);
    }

    using Fl_Window::show;
    void show() override {
        const bool first = !shown();
        // Another of the program's windows already where this one asks to
        // be (a second instance): the window manager places this one.
        if (first && desktop::AnotherWindowAt(ProgramId(), x(), y())) free_position();
        Fl_Window::show();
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
        if (fixed_ && shown()) SetFixedHints();
    }

private:
    void SetFixedHints() { desktop::SetFixedHints(fl_xid(this)); }

    bool fixed_;
    Entry& entry_;
    Handle handle_;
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
    fltk::X11Picture* picture = nullptr;               // pictures
    bool label = false;                                // labels
    fltk::accessibility::Object accessible = nullptr;  // what a screen reader sees of it
    fltk::accessibility::Object focus = nullptr;       // windows: their button's, which has the focus
};

Entry& EntryOf(Object& object) { return static_cast<Entry&>(object); }
TopLevel& WindowOf(Object& window) { return static_cast<TopLevel&>(*EntryOf(window).widget); }

template <class Widget>
Widget* AddTo(Object& window, Widget* widget) {
    WindowOf(window).add(widget);
    return widget;
}

int LostDisplay(Display*) {
    std::fprintf(stderr, "%s: lost the connection to the X display; ending.\n", Id());
    End(1);
}

bool IsOurWindow(XID id) {
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
        if (fl_xid(w) == id) return true;
    return false;
}

// A protocol error is reported in one line. Our window gone (destroyed by
// another client) ends the program as a lost display does; anything else is
// reported and the program goes on, as the error concerns one request only.
int ProtocolError(Display* display, XErrorEvent* error) {
    if ((error->error_code == BadWindow || error->error_code == BadDrawable) && IsOurWindow(error->resourceid))
        WindowDestroyed();
    char text[160] = "";
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "%s: X error: %s (request %d.%d, resource 0x%lx)\n", Id(), text, error->request_code,
                 error->minor_code, error->resourceid);
    return 0;
}

// A display that accepts the connection and never answers would hold
// XOpenDisplay for ever: the connection gets this long, then the program ends
// with the message for an unreachable display. A real server can take several
// seconds to answer its first client on a loaded machine (it compiles its
// keymap then), so the bound is generous.
constexpr unsigned kConnectSeconds = 15;
char unreachableMessage[512];
size_t unreachableLength = 0;

int messageFd = STDERR_FILENO;  // standard error, also while Xlib's own is caught
void UnreachableDisplay(int) {
    ssize_t written = ::write(messageFd, unreachableMessage, unreachableLength);
    (void)written;
    _exit(1);
}

// The toolkit's own messages as the program writes its own: one line, starting with its id.
// A fatal one ends the program with status 1, as a display that cannot be
// used does.
void ToolkitMessage(const char* format, va_list arguments) {
    std::fprintf(stderr, "%s: ", Id());
    std::vfprintf(stderr, format, arguments);
    std::fputc('\n', stderr);
}
void ToolkitWarning(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    ToolkitMessage(format, arguments);
    va_end(arguments);
}
[[noreturn]] void ToolkitFatal(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    ToolkitMessage(format, arguments);
    va_end(arguments);
    End(1);
}

// The toolkit set up before anything can ask it for an option or report.
void PrepareToolkit() {
    Fl::warning = ToolkitWarning;
    Fl::error = ToolkitWarning;
    Fl::fatal = ToolkitFatal;
    fltk::KeepOptionsInMemory();
}

// XOpenDisplay with what Xlib would print of a server's refusal (a missing
// or wrong authority, a full server) caught instead, without its newlines:
// the program says it in one line of its own. Nothing caught when no server
// answered at all.
Display* OpenDisplayCatchingItsWords(std::string& refusal) {
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC | O_NONBLOCK) != 0) return XOpenDisplay(nullptr);
    std::fflush(stderr);
    messageFd = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (messageFd < 0) {
        messageFd = STDERR_FILENO;
        ::close(pipe[0]);
        ::close(pipe[1]);
        return XOpenDisplay(nullptr);
    }
    ::dup2(pipe[1], STDERR_FILENO);
    Display* display = XOpenDisplay(nullptr);
    std::fflush(stderr);
    ::dup2(messageFd, STDERR_FILENO);
    ::close(messageFd);
    messageFd = STDERR_FILENO;
    ::close(pipe[1]);
    char words[512];
    ssize_t n = 0;
    while ((n = ::read(pipe[0], words, sizeof words)) > 0 && refusal.size() < 4096)
        refusal.append(words, static_cast<size_t>(n));
    ::close(pipe[0]);
    for (char& c : refusal)
        if (c == '\n') c = ' ';
    while (!refusal.empty() && refusal.back() == ' ') refusal.pop_back();
    return display;
}

// The locale that the C library's "" names for numbers: the first of
// LC_ALL, LC_NUMERIC and LANG that is set.
const char* NumericLocaleName() {
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"})
        if (const char* name = std::getenv(variable); name && *name) return name;
    return "C";
}

// X's input focus coming to one of the program's windows or leaving it, as
// screen readers are told: the window active, its button focused; or not.
// Focus moving within a window (NotifyInferior) changes nothing.
int FollowInputFocus(void* event, void*) {
    const auto* e = static_cast<const XEvent*>(event);
    if (e->type == KeyPress || e->type == KeyRelease) return fltk::accessibility::KeyTaken(e->xkey) ? 1 : 0;
    if ((e->type != FocusIn && e->type != FocusOut) || e->xfocus.detail == NotifyInferior ||
        e->xfocus.mode == NotifyGrab || e->xfocus.mode == NotifyUngrab)
        return 0;
    Entry* window = nullptr;
    for (Fl_Window* w = Fl::first_window(); w && !window; w = Fl::next_window(w))
        if (auto* top = dynamic_cast<TopLevel*>(w); top && fl_xid(top) == e->xfocus.window) window = &top->Of();
    if (!window) return 0;
    // As a toolkit's window does: the window becomes active and then its
    // button takes the focus; the focus goes before the window stops being
    // active.
    if (e->type == FocusIn) {
        fltk::accessibility::SetActive(window->accessible, true);
        fltk::accessibility::SetFocused(window->focus, true);
    } else {
        fltk::accessibility::SetFocused(window->focus, false);
        fltk::accessibility::SetActive(window->accessible, false);
    }
    return 0;  // FLTK handles it as well
}

}  // namespace

namespace backend {

// A program of a terminal: the answer goes there.
void TellCommandLineAnswer(const ProgramIdentity&, std::string_view out, std::string_view err) {
    front::WriteToStandardStreams(out, err);
}
bool Start(const ProgramIdentity& program) {
    ProgramId() = program.id;
    PrepareToolkit();
    // The message is made before the connection is tried, so that the alarm's
    // handler only writes it. DISPLAY is shown safe for a terminal, and a
    // long one shortened, so that the line always ends.
    const char* name = XDisplayName(nullptr);
    constexpr size_t kShownAtMost = 200;
    const std::string shown = util::Printable(name ? name : "", kShownAtMost);
    const int n = shown.empty()
                      ? std::snprintf(unreachableMessage, sizeof unreachableMessage,
                                      "%s: DISPLAY is not set, so there is no X display to open. Run it from a "
                                      "desktop session, or set DISPLAY to a running X server (for example "
                                      "DISPLAY=:0).\n",
                                      Id())
                      : std::snprintf(unreachableMessage, sizeof unreachableMessage,
                                      "%s: cannot open the X display \"%s\". Run it from a desktop session, or "
                                      "set DISPLAY to a running X server (for example DISPLAY=:0).\n",
                                      Id(), shown.c_str());
    unreachableLength = std::min(static_cast<size_t>(n < 0 ? 0 : n), sizeof unreachableMessage - 1);
    struct sigaction timeout{};
    timeout.sa_handler = UnreachableDisplay;
    ::sigaction(SIGALRM, &timeout, nullptr);
    ::alarm(kConnectSeconds);
    std::string refusal;
    Display* display = OpenDisplayCatchingItsWords(refusal);
    ::alarm(0);
    ::signal(SIGALRM, SIG_DFL);
    if (!display && !refusal.empty()) {
        // A server answered and refused: Xlib's reason, in the program's one
        // line, with what to check.
        const char* authority = std::getenv("XAUTHORITY");
        std::fprintf(stderr,
                     "%s: the X display \"%s\" refused the connection (%s). Check that XAUTHORITY (%s) names "
                     "this display's authority file, or run it as the user of that desktop session.\n",
                     Id(), shown.c_str(), util::Printable(refusal, kShownAtMost).c_str(),
                     authority && *authority ? util::Printable(authority, kShownAtMost).c_str() : "not set");
        return false;
    }
    if (!display) {
        std::fputs(unreachableMessage, stderr);
        return false;
    }
    fl_open_display(display);
    Dpi() = ReadDesktopDpi(display);
    desktop::SetWindowIcons();
    fltk::accessibility::Start(ProgramId());
    FL_NORMAL_SIZE = static_cast<Fl_Fontsize>(Scaled(FL_NORMAL_SIZE));  // the message box's text and button
    // A server that goes away mid-write must reach the I/O error handler
    // (its message, status 1), not end the process by SIGPIPE.
    ::signal(SIGPIPE, SIG_IGN);
    EndOnTerminationSignals();
    Fl::add_system_handler(FollowInputFocus, nullptr);
    XSetIOErrorHandler(LostDisplay);
    XSetErrorHandler(ProtocolError);
    if (fl_visual->c_class != TrueColor) {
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

std::unique_ptr<Object> CreateTopLevel(Handle self, const WindowStyle& style) {
    Fl_Group::current(nullptr);
    auto entry = std::make_unique<Entry>();
    entry->widget = new TopLevel(style, *entry, self);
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
    entry->picture = AddTo(window, new fltk::X11Picture(place.x, place.y, place.width, place.height, imageWidth, imageHeight));
    if (!entry->picture->Ready()) {
        std::fprintf(stderr, "%s: the X display refused the picture's image; ending.\n", Id());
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

void RepaintNow(Object& picture) { EntryOf(picture).picture->RepaintNow(); }

void AwaitRepaints(Object& picture) { EntryOf(picture).picture->AwaitRepaints(); }

fire::BITMAP DescribeImage(Object& picture) { return EntryOf(picture).picture->Description(); }

int32_t WriteImage(Object& picture, const uint8_t* bits, uint32_t count) {
    return static_cast<int32_t>(EntryOf(picture).picture->CopyIn(bits, count));
}

void PumpEvents() {
    // The toolkit's pass (a read, a select and its own work) only when there
    // is work: an event already in Xlib's queue (the repaint's wait reads the
    // connection every frame), a redraw pending, or a millisecond gone since
    // the last pass, for the toolkit's timers. None of the three costs a
    // system call.
    static timespec last{};
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long sinceNs = (now.tv_sec - last.tv_sec) * 1000000000L + (now.tv_nsec - last.tv_nsec);
    if (XQLength(fl_display) == 0 && !Fl::damage() && sinceNs < kPumpEveryNs) return;
    last = now;
    Fl::check();
}

[[noreturn]] void RunEventLoop() {
    Fl::run();
    // The program ends from its handlers; the loop returns only when every
    // window is gone without being closed, destroyed by another program.
    WindowDestroyed();
}

void MessageBoxInfo(std::string_view text, std::string_view title) {
    desktop::EndStartupNotification(None);  // the message box is what the user sees of the start
    fl_message_title(std::string(title).c_str());
    fl_message("%s", std::string(text).c_str());
}

void EndProgram(int status) {
    // At once: this may run nested in the loop's pump, where tearing down the
    // toolkit's statics would pull the widgets out from under the callers.
    if (fl_display) XFlush(fl_display);
    End(status);
}

uint32_t GetTickCount() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);  // wraps at 2^32 as on every backend; the rate allows for it
}

}  // namespace backend
}  // namespace platform
