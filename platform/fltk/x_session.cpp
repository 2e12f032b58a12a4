#include "platform/fltk/x_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#if FIRE_FLTK_WAYLAND
#include <wayland-client.h>
#endif

#include "platform/fltk/accessibility.h"
#include "platform/fltk/display_refusal.h"
#include "platform/fltk/fltk_version.h"
#include "util/utf8.h"

namespace platform::fltk::session {
namespace {

// The program's id, as Start was given it: its X class and message prefix.
std::string& Program() {
    static std::string id;
    return id;
}

// What the program made outside itself (the accessibility bridge's socket)
// removed and its output written, as it ends by any way.
void LeaveTidy() {
    fltk::accessibility::Stop();
    std::fflush(nullptr);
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
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    std::string line = text;
    while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
    for (char& c : line)
        if (c == '\n') c = ' ';
    std::fprintf(stderr, "%s: %s\n", Id(), line.c_str());
}
void ToolkitWarning(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    ToolkitMessage(format, arguments);
    va_end(arguments);
}
[[noreturn]] void ToolkitFatal(const char* format, ...) {
#if FIRE_FLTK_WAYLAND
    // The compositor gone (it ended, or dropped the program): said as a lost
    // X display is, not in the toolkit's words about a failed read.
    if (version::OnWayland() && wl_display_get_error(fl_wl_display()) != 0) {
        std::fprintf(stderr, "%s: lost the connection to the Wayland compositor; ending.\n", Id());
        End(1);
    }
#endif
    va_list arguments;
    va_start(arguments, format);
    ToolkitMessage(format, arguments);
    va_end(arguments);
    End(1);
}

// Memory refused to the program (a low ulimit -v, a full machine): one line
// and the end with status 1, from whichever thread asked, rather than an
// abort with a core. The line is made beforehand: there is no memory to make it.
char outOfMemory[128];
size_t outOfMemoryLength = 0;
void OutOfMemory() {
    ssize_t written = ::write(STDERR_FILENO, outOfMemory, outOfMemoryLength);
    (void)written;
    _exit(1);
}

// The toolkit set up before anything can ask it for an option or report.
void PrepareToolkit() {
    const int n = std::snprintf(outOfMemory, sizeof outOfMemory, "%s: out of memory; ending.\n", Id());
    outOfMemoryLength = std::min(static_cast<size_t>(n < 0 ? 0 : n), sizeof outOfMemory - 1);
    std::set_new_handler(OutOfMemory);
    Fl::warning = ToolkitWarning;
    Fl::error = ToolkitWarning;
    Fl::fatal = ToolkitFatal;
    version::KeepOptionsInMemory();
}

// XOpenDisplay with what Xlib would print of a server's refusal (a missing
// or wrong authority, a full server) caught instead, without its newlines:
// the program says it in one line of its own. Nothing caught when no server
// answered at all.
// `error` is the connection's errno when it failed.
Display* OpenDisplayCatchingItsWords(std::string& refusal, int& error) {
    const auto open = [&error] {
        errno = 0;
        Display* display = XOpenDisplay(nullptr);
        error = errno;
        return display;
    };
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC | O_NONBLOCK) != 0) return open();
    std::fflush(stderr);
    messageFd = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (messageFd < 0) {
        messageFd = STDERR_FILENO;
        ::close(pipe[0]);
        ::close(pipe[1]);
        return open();
    }
    ::dup2(pipe[1], STDERR_FILENO);
    Display* display = open();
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

// The connection, the signals' pipe and what the toolkit and its fonts open
// as they start: with fewer descriptors free the start fails part way, in
// several libraries' words.
constexpr int kDescriptorsToStart = 4;

}  // namespace

bool DescriptorsFree(int wanted) {
    constexpr int kAtMost = 16;
    int opened[kAtMost];
    int n = 0;
    while (n < wanted && n < kAtMost && (opened[n] = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0) ++n;
    const int error = errno;
    for (int i = 0; i < n; ++i) ::close(opened[i]);
    errno = error;
    return n == wanted;
}

bool AddressSpaceEnough() {
    const unsigned long needed = version::AddressSpaceToStart();
    rlimit limit{};
    if (needed == 0 || ::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
        limit.rlim_cur >= needed)
        return true;
    std::fprintf(stderr,
                 "%s: the limit of address space (ulimit -v, %lu kB) is below the %lu kB the program needs to "
                 "start. Raise the limit and try again.\n",
                 Id(), static_cast<unsigned long>(limit.rlim_cur >> 10), needed >> 10);
    return false;
}

void SetProgramId(std::string id) { Program() = std::move(id); }
const std::string& ProgramId() { return Program(); }
const char* Id() { return Program().c_str(); }

void End(int status) {
    LeaveTidy();
    _exit(status);
}

void WindowDestroyed() {
    std::fprintf(stderr, "%s: the window was destroyed by another program; ending.\n", Id());
    End(1);
}

namespace {
constexpr size_t kShownAtMost = 200;  // of a variable's value in a message

bool Set(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}
bool Asks(const char* value) {
    const char* backend = std::getenv("FLTK_BACKEND");
    return backend && std::strcmp(backend, value) == 0;
}
}  // namespace

Backend ChooseBackend() {
    if (!version::HasWayland() || Asks("x11")) return Backend::X11;
    if (!Set("WAYLAND_DISPLAY") && !Set("WAYLAND_SOCKET") && !Asks("wayland")) {
        if (Set("DISPLAY")) return Backend::X11;
    } else {
#if FIRE_FLTK_WAYLAND
        if (wl_display* compositor = wl_display_connect(nullptr)) {
            wl_display_disconnect(compositor);
            return Backend::Wayland;
        }
#endif
        if (Set("DISPLAY") && !Asks("wayland")) return Backend::X11;
    }
    RefusalFacts facts;
    facts.id = Program();
    facts.waylandToo = true;
    const std::string wayland =
        util::Printable(Set("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : Set("WAYLAND_SOCKET") ? "WAYLAND_SOCKET" : Asks("wayland") ? "wayland-0" : "", kShownAtMost);
    facts.wayland = wayland;
    std::fputs(RefusalMessage(DisplayRefusal::NoServer, facts).c_str(), stderr);
    return Backend::Neither;
}

bool OpenWayland() {
    PrepareToolkit();
    if (version::UseWayland()) return true;
    std::fprintf(stderr, "%s: the Wayland compositor refused the connection.\n", Id());
    return false;
}

Display* OpenDisplay() {
    PrepareToolkit();
    // The message is made before the connection is tried, so that the alarm's
    // handler only writes it. DISPLAY is shown safe for a terminal, and a
    // long one shortened, so that the line always ends.
    const char* name = XDisplayName(nullptr);
    const std::string shown = util::Printable(name ? name : "", kShownAtMost);
    RefusalFacts facts;
    facts.id = Program();
    facts.display = shown;
    const std::string unreachable = RefusalMessage(DisplayRefusal::NoServer, facts);
    unreachableLength = std::min(unreachable.size(), sizeof unreachableMessage - 1);
    std::copy_n(unreachable.data(), unreachableLength, unreachableMessage);
    struct sigaction timeout{};
    timeout.sa_handler = UnreachableDisplay;
    ::sigaction(SIGALRM, &timeout, nullptr);
    ::alarm(kConnectSeconds);
    std::string refusal;
    int error = 0;
    Display* display = nullptr;
    if (DescriptorsFree(kDescriptorsToStart))
        display = OpenDisplayCatchingItsWords(refusal, error);
    else
        error = errno == ENFILE ? ENFILE : EMFILE;
    // A screen the server does not have: Xlib takes a negative number (and
    // the toolkit then fails on it), refuses one too large without a word.
    const std::optional<std::string_view> screen = ScreenPart(shown);
    int screens = 0;
    if (display && (DefaultScreen(display) < 0 || DefaultScreen(display) >= ScreenCount(display))) {
        screens = ScreenCount(display);
        XCloseDisplay(display);
        display = nullptr;
    } else if (!display && refusal.empty() && screen && error != EMFILE && error != ENFILE) {
        if (Display* first = XOpenDisplay(WithoutScreen(name ? name : "").c_str())) {
            screens = ScreenCount(first);
            XCloseDisplay(first);
        }
    }
    ::alarm(0);
    ::signal(SIGALRM, SIG_DFL);
    if (display) return display;
    const std::string authority = util::Printable(std::getenv("XAUTHORITY") ? std::getenv("XAUTHORITY") : "", kShownAtMost);
    const std::string words = util::Printable(refusal, kShownAtMost);
    facts.serverWords = words;
    facts.authority = authority;
    facts.screen = screen.value_or("");
    facts.screens = screens;
    const DisplayRefusal why = screens > 0 ? DisplayRefusal::NoSuchScreen : ClassifyRefusal(refusal, error);
    std::fputs(RefusalMessage(why, facts).c_str(), stderr);
    return nullptr;
}

void WatchDisplay() {
    // A server that goes away mid-write must reach the I/O error handler
    // (its message, status 1), not end the process by SIGPIPE.
    ::signal(SIGPIPE, SIG_IGN);
    EndOnTerminationSignals();
    XSetIOErrorHandler(LostDisplay);
    XSetErrorHandler(ProtocolError);
}

}  // namespace platform::fltk::session
