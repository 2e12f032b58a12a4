// The Windows backend, on the Windows API in its wide-character calls (the
// program's strings are UTF-8 and are converted here): top-level windows with
// the border styles asked for, a BUTTON and a STATIC control in the message
// font, a picture window that paints a device-dependent bitmap compatible with
// the screen, GetObjectA and SetBitmapBits on that bitmap, the dialog keyboard
// (Space and Enter on the focused button) in both pumps, and MessageBoxW for
// the message box.
//
// Implements: the whole of platform/backend.h, taskbarButton and
//   minMaxButtons included; each window at the DPI of its monitor (per-monitor
//   aware: WM_DPICHANGED sets the fonts and has the app lay it out again in
//   the rectangle the system suggests), kept to the scales Windows offers
//   (96 to 480 DPI); a window first appears whole on its monitor's work area
//   and not on top of another instance's; 5-5-5 screens (the 16-bit words
//   converted as they are copied in); the user's decimal separator, read
//   again when the regional settings change; system libraries from the
//   system folder only; the command line's answer in a message box where
//   there is no console.
//   RepaintNow is synchronous: the picture is painted before it returns.
//   Its window classes are named for the program (Start).
// Leaves out (GetCapabilities): names (the controls are found by their kind
//   and text).
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace platform {
namespace {

constexpr int kIconResource = 1;  // in packaging/windows/fire.rc
constexpr int kButtonId = IDOK;   // what the dialog keyboard presses on Enter

// The scales Windows offers, 100% to 500%: a DPI that a setting (LogPixels)
// or a driver gives outside them is brought into them, so that the controls
// are never too small to read nor the window a screen of its own.
constexpr int kLeastDpi = 96;
constexpr int kMostDpi = 480;
// The message font's height in points where the system's own cannot be
// trusted (a system DPI outside the scales above): Windows' Segoe UI 9.
constexpr int kMessagePoints = 9;
// How many windows a new one steps past (down and right) to find a place of
// its own, when other instances stand where it would open.
constexpr int kMostCascadeSteps = 16;

int BoundedDpi(int dpi) { return std::clamp(dpi, kLeastDpi, kMostDpi); }

// A window or control, found from its HWND through a window property.
struct Entry : Object {
    HWND hwnd = nullptr;
    bool topLevel = false;
    HBITMAP bitmap = nullptr;          // pictures: the persistent image
    SIZE bitmapSize{};                 // pictures: the image's own size
    std::vector<uint16_t> converted;   // pictures on 5-5-5 surfaces: the words in their layout
    bool fixed = false;                // top-level windows that the user cannot resize
    SIZE minTrack{};                   // top-level windows: the outer size of their client area
    HWND focus = nullptr;              // top-level windows: the control that takes the focus
    int dpi = 0;                       // top-level windows: the DPI of the monitor they are on
};

// The property that ties a window of ours to its entry; no other window has it.
constexpr const wchar_t* kEntryProperty = L"platform.Entry";

Entry* EntryOf(HWND hwnd) { return hwnd ? static_cast<Entry*>(::GetPropW(hwnd, kEntryProperty)) : nullptr; }
Entry& EntryOf(Object& object) { return static_cast<Entry&>(object); }

std::unique_ptr<Entry> Adopt(std::unique_ptr<Entry> entry) {
    ::SetPropW(entry->hwnd, kEntryProperty, entry.get());
    return entry;
}

// The program's names from Start, and the window classes made from its name
// ("<name>TopLevel", "<name>Picture"), so that they are the program's own.
struct Names {
    std::wstring program, windowClass, pictureClass;
};
Names& Program() {
    static Names names{L"", L"TopLevel", L"Picture"};
    return names;
}

std::wstring Utf16(std::string_view text) {
    if (text.empty()) return {};
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

std::string Utf8(const wchar_t* text) {
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return {};
    std::string narrow(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), n, nullptr, nullptr);
    narrow.pop_back();  // the terminating zero
    return narrow;
}

// A failure the program cannot go on from: said in a box, then the end.
[[noreturn]] void Fatal(const wchar_t* what) {
    ::MessageBoxW(nullptr, what, Program().program.c_str(), MB_OK | MB_ICONERROR);
    ::ExitProcess(1);
}

// The system DPI as the system reports it: the scale of its own metrics and
// fonts, not bounded.
int SystemDpi() {
    static const int dpi = [] {
        HDC screen = ::GetDC(nullptr);
        const int value = screen ? ::GetDeviceCaps(screen, LOGPIXELSX) : kDesignDpi;
        if (screen) ::ReleaseDC(nullptr, screen);
        return value > 0 ? value : kDesignDpi;
    }();
    return dpi;
}

// A library of the system, from the system folder by its full path: a bare
// name would search the program's folder first, and a folder such as
// Downloads may hold a library of that name (Windows 7 has no shcore.dll).
HMODULE SystemLibrary(const wchar_t* name) {
    wchar_t folder[MAX_PATH];
    const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return nullptr;
    return ::LoadLibraryW((std::wstring(folder, length) + L"\\" + name).c_str());
}

// Whatever the system loads for the program later (the themes' libraries,
// for one) comes from the system folder too, where Windows can say so
// (Windows 8 on, and 7 with its update KB2533623).
void LoadLibrariesFromTheSystemOnly() {
    using SetDirectories = BOOL(WINAPI*)(DWORD);
    const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
    if (auto set = kernel ? reinterpret_cast<SetDirectories>(reinterpret_cast<void (*)()>(
                                ::GetProcAddress(kernel, "SetDefaultDllDirectories")))
                          : nullptr)
        set(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

// The system's own metrics and fonts are of use only at a scale Windows
// offers.
bool SystemDpiTrusted() { return SystemDpi() == BoundedDpi(SystemDpi()); }

// The DPI of the primary monitor, where the windows open. GetDpiForMonitor
// is in Windows 8.1 and later, so it is looked up; before that every monitor
// has the system DPI.
int PrimaryMonitorDpi() {
    using DpiForMonitor = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI
    static const HMODULE shcore = SystemLibrary(L"shcore.dll");
    if (shcore) {
        auto get = reinterpret_cast<DpiForMonitor>(
            reinterpret_cast<void (*)()>(::GetProcAddress(shcore, "GetDpiForMonitor")));
        UINT x = 0, y = 0;
        if (get && get(::MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), kEffectiveDpi, &x, &y) == S_OK &&
            x > 0)
            return BoundedDpi(static_cast<int>(std::min<UINT>(x, kMostDpi)));
    }
    return BoundedDpi(SystemDpi());
}

RECT ToRECT(Rect r) { return {r.x, r.y, r.x + r.width, r.y + r.height}; }

// The system's message font at a DPI, made once for each DPI the windows
// meet. The system gives it sized for the system DPI.
HFONT MessageFont(int dpi) {
    static std::vector<std::pair<int, HFONT>> made;
    for (const auto& [at, font] : made)
        if (at == dpi) return font;
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    HFONT font = nullptr;
    if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        LONG& height = metrics.lfMessageFont.lfHeight;
        height = SystemDpiTrusted() ? ::MulDiv(height, dpi, SystemDpi()) : -::MulDiv(kMessagePoints, dpi, 72);
        font = ::CreateFontIndirectW(&metrics.lfMessageFont);
    }
    if (!font) return static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    made.emplace_back(dpi, font);
    return font;
}

// The user's decimal separator, read at start and again when the user changes
// the regional settings, so that the next rate shows the new one.
// Read whole, however long, so that the app judges it.
std::string& Separator() {
    static std::string separator = ".";
    return separator;
}
void ReadDecimalSeparator() {
    const int size = ::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, nullptr, 0);
    std::wstring separator(static_cast<size_t>(std::max(size, 1)), L'\0');
    std::string read = size > 0 && ::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator.data(), size) > 0
                           ? Utf8(separator.c_str())
                           : std::string(".");
    Separator().swap(read);  // a swap: GCC 12 at -O3 takes the assignment's copy for an overlap
}

Entry* creating = nullptr;  // the top-level window being created: its first messages come before its handle

void MovedToDpi(Entry& window, int dpi, const RECT& suggested);

LRESULT CALLBACK TopLevelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Entry* self = EntryOf(hwnd);
    if (!self) self = creating;
    switch (message) {
        case WM_COMMAND:
            if (HIWORD(wParam) == BN_CLICKED) {
                if (Entry* button = EntryOf(reinterpret_cast<HWND>(lParam)); button && front::Clicked(button->handle))
                    return 0;
            }
            break;
        case WM_ACTIVATE:
            // The keyboard works at once: the button has the focus whenever
            // its window is active.
            if (LOWORD(wParam) != WA_INACTIVE && self && self->focus) {
                ::SetFocus(self->focus);
                return 0;
            }
            break;
        case WM_GETMINMAXINFO:
            // Without this the system keeps windows at least as wide as its
            // own minimum (about 110 pixels), wider than the client asked for.
            if (self && self->minTrack.cx > 0) {
                auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
                info->ptMinTrackSize = {self->minTrack.cx, self->minTrack.cy};
                if (self->fixed) info->ptMaxTrackSize = info->ptMinTrackSize;
                return 0;
            }
            break;
        case WM_DPICHANGED:
            // On a monitor of another scale: new fonts and a new layout, in
            // the place the system suggests, rather than a stretched bitmap.
            if (self && lParam) {
                MovedToDpi(*self, BoundedDpi(LOWORD(wParam)), *reinterpret_cast<const RECT*>(lParam));
                return 0;
            }
            break;
        case WM_SETTINGCHANGE:
            if (lParam && std::wstring_view(reinterpret_cast<const wchar_t*>(lParam)) == L"intl")
                ReadDecimalSeparator();
            break;
        case WM_CLOSE:
            if (self && front::CloseAsked(self->handle)) return 0;
            break;
        default:
            break;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK PictureProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = ::BeginPaint(hwnd, &paint);
        if (Entry* e = EntryOf(hwnd); e && e->bitmap) {
            HDC memory = ::CreateCompatibleDC(dc);
            HGDIOBJ old = ::SelectObject(memory, e->bitmap);
            RECT r;
            ::GetClientRect(hwnd, &r);
            if (r.right == e->bitmapSize.cx && r.bottom == e->bitmapSize.cy) {
                ::BitBlt(dc, 0, 0, r.right, r.bottom, memory, 0, 0, SRCCOPY);
            } else {
                // Whole-number scaling, each pixel repeated: no smoothing.
                ::SetStretchBltMode(dc, COLORONCOLOR);
                ::StretchBlt(dc, 0, 0, r.right, r.bottom, memory, 0, 0, e->bitmapSize.cx, e->bitmapSize.cy,
                             SRCCOPY);
            }
            ::SelectObject(memory, old);
            ::DeleteDC(memory);
        }
        ::EndPaint(hwnd, &paint);
        return 0;
    }
    if (message == WM_ERASEBKGND) return 1;  // the bitmap covers it all
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

// True for a 16-bit bitmap whose words are 5-5-5 (Wine's, and some display
// drivers'); the program's words are 5-6-5.
bool IsFiveFiveFive(HBITMAP bitmap) {
    struct {
        BITMAPINFOHEADER header;
        DWORD masks[3];
    } info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    HDC screen = ::GetDC(nullptr);
    // The first call fills in the format, the second the channel masks.
    ::GetDIBits(screen, bitmap, 0, 0, nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    const bool bitfields = info.header.biCompression == BI_BITFIELDS;
    if (bitfields) ::GetDIBits(screen, bitmap, 0, 0, nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    if (info.header.biBitCount != 16) return false;
    return !bitfields || info.masks[1] == 0x03E0;
}

// The icons' sides at 96 DPI.
constexpr int kIconSide = 32;
constexpr int kSmallIconSide = 16;

// An icon's side as the system asks for it; at a system DPI outside the
// scales Windows offers, the side of the nearest one instead (at 10000 DPI
// the system would ask for an icon too large for an X server to take).
int IconSide(int metric, int sideAt96) {
    if (SystemDpiTrusted()) return ::GetSystemMetrics(metric);
    return ::MulDiv(sideAt96, BoundedDpi(SystemDpi()), kDesignDpi);
}

void RegisterClasses() {
    static bool done = false;
    if (done) return;
    done = true;
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW top{};
    top.cbSize = sizeof top;
    top.lpfnWndProc = TopLevelProc;
    top.hInstance = instance;
    top.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    top.hIcon = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                                                IconSide(SM_CXICON, kIconSide), IconSide(SM_CYICON, kIconSide), 0));
    top.hIconSm = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                                                  IconSide(SM_CXSMICON, kSmallIconSide),
                                                  IconSide(SM_CYSMICON, kSmallIconSide), 0));
    top.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    top.lpszClassName = Program().windowClass.c_str();
    if (!::RegisterClassExW(&top)) Fatal(L"The program could not register its window class.");
    WNDCLASSEXW picture{};
    picture.cbSize = sizeof picture;
    picture.lpfnWndProc = PictureProc;
    picture.hInstance = instance;
    picture.hCursor = top.hCursor;
    picture.lpszClassName = Program().pictureClass.c_str();
    if (!::RegisterClassExW(&picture)) Fatal(L"The program could not register its picture class.");
}

// Resizes a top-level window so that its client area is exactly `client`,
// whatever frame the system draws (themes and Wine differ from what
// AdjustWindowRectEx expects), and keeps that size as its smallest.
// A second pass corrects a frame that changed with the size (a caption
// re-measured at a new DPI).
void SetClientSize(Entry& window, SIZE client) {
    for (int pass = 0; pass < 2; ++pass) {
        RECT outer{}, inner{};
        ::GetWindowRect(window.hwnd, &outer);
        ::GetClientRect(window.hwnd, &inner);
        if (inner.right == client.cx && inner.bottom == client.cy) return;
        const int width = (outer.right - outer.left) + client.cx - inner.right;
        const int height = (outer.bottom - outer.top) + client.cy - inner.bottom;
        window.minTrack = {width, height};
        ::SetWindowPos(window.hwnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

int DpiOf(HWND control) {
    Entry* window = EntryOf(::GetAncestor(control, GA_ROOT));
    return window && window->dpi > 0 ? window->dpi : BoundedDpi(SystemDpi());
}

// A control in the message font at its window's DPI.
void UseMessageFont(HWND control) {
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(MessageFont(DpiOf(control))), TRUE);
}

HWND CreateChild(const wchar_t* windowClass, Object& window, RECT place, std::string_view caption, DWORD style,
                 int id = 0) {
    HWND child = ::CreateWindowExW(0, windowClass, Utf16(caption).c_str(), WS_CHILD | WS_VISIBLE | style,
                                   place.left, place.top, place.right - place.left, place.bottom - place.top,
                                   EntryOf(window).hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   ::GetModuleHandleW(nullptr), nullptr);
    if (!child) Fatal(L"The program could not create its window.");
    UseMessageFont(child);
    return child;
}

// Every control of a window in the message font at the window's DPI.
void SetFonts(HWND window) {
    ::EnumChildWindows(
        window,
        [](HWND child, LPARAM) -> BOOL {
            UseMessageFont(child);
            return TRUE;
        },
        0);
}

// The system's suggested rectangle first (where the window now stands, at
// about its new size); then the app's layout for the new scale sets the
// exact sizes through Place.
void MovedToDpi(Entry& window, int dpi, const RECT& suggested) {
    if (dpi <= 0 || dpi == window.dpi) return;
    window.dpi = dpi;
    window.minTrack = {suggested.right - suggested.left, suggested.bottom - suggested.top};
    ::SetWindowPos(window.hwnd, nullptr, suggested.left, suggested.top, window.minTrack.cx, window.minTrack.cy,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    SetFonts(window.hwnd);
    front::Rescaled(window.handle, dpi);
    ::InvalidateRect(window.hwnd, nullptr, TRUE);
}

// True when another visible window of the program (another instance's)
// has its top left corner at `corner`.
bool AnotherWindowAt(HWND self, POINT corner) {
    struct Search {
        HWND self;
        POINT corner;
        bool found;
    } search{self, corner, false};
    ::EnumWindows(
        [](HWND hwnd, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(data);
            wchar_t name[64];
            RECT r{};
            if (hwnd != s.self && ::IsWindowVisible(hwnd) && ::GetClassNameW(hwnd, name, 64) > 0 &&
                Program().windowClass == name && ::GetWindowRect(hwnd, &r) && r.left == s.corner.x &&
                r.top == s.corner.y)
                s.found = true;
            return !s.found;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A window whose frame takes half the screen (the system's own metrics at a
// DPI far beyond any scale: a caption 1880 pixels high at 10000) keeps a
// thin border in place of its caption, so that what it shows is on the
// screen; Alt+F4 and its taskbar button still close it. False when it has
// no caption to drop.
bool DropCaption(Entry& window) {
    const LONG_PTR style = ::GetWindowLongPtrW(window.hwnd, GWL_STYLE);
    if ((style & WS_DLGFRAME) == 0) return false;
    RECT client{};
    ::GetClientRect(window.hwnd, &client);
    ::SetWindowLongPtrW(window.hwnd, GWL_STYLE,
                        (style & ~static_cast<LONG_PTR>(WS_CAPTION | WS_THICKFRAME)) | WS_POPUP | WS_BORDER);
    ::SetWindowPos(window.hwnd, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    SetClientSize(window, {client.right, client.bottom});
    return true;
}

// Where a window first appears: not exactly on top of another instance's
// (stepped down and right by a caption, as the system cascades windows), and
// whole on its monitor's work area. At a scale where it would not fit there,
// the app lays it out again at a smaller one; one that reaches past the
// work area's edge moves in.
void PlaceOnScreen(Entry& window) {
    RECT outer{}, client{};
    ::GetWindowRect(window.hwnd, &outer);
    const int step = ::GetSystemMetrics(SM_CYCAPTION) + ::GetSystemMetrics(SM_CYSIZEFRAME) +
                     ::GetSystemMetrics(SM_CXPADDEDBORDER);
    POINT corner{outer.left, outer.top};
    for (int n = 0; n < kMostCascadeSteps && step > 0 && AnotherWindowAt(window.hwnd, corner); ++n)
        corner = {corner.x + step, corner.y + step};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (::GetMonitorInfoW(::MonitorFromPoint(corner, MONITOR_DEFAULTTOPRIMARY), &monitor)) {
        const RECT work = monitor.rcWork;
        const int workWidth = work.right - work.left, workHeight = work.bottom - work.top;
        for (;;) {
            ::GetWindowRect(window.hwnd, &outer);
            ::GetClientRect(window.hwnd, &client);
            const int width = outer.right - outer.left, height = outer.bottom - outer.top;
            if (width <= workWidth && height <= workHeight) break;
            const int frameWidth = width - client.right, frameHeight = height - client.bottom;
            if ((2 * frameWidth > workWidth || 2 * frameHeight > workHeight) && DropCaption(window)) continue;
            if (window.dpi <= kLeastDpi || !front::Rescales(window.handle) || client.right <= 0 || client.bottom <= 0)
                break;
            // The client grows about as the DPI does; each pass is smaller.
            const int fits = std::min(::MulDiv(window.dpi, workWidth - frameWidth, client.right),
                                      ::MulDiv(window.dpi, workHeight - frameHeight, client.bottom));
            window.dpi = std::clamp(fits, kLeastDpi, window.dpi - 1);
            SetFonts(window.hwnd);
            front::Rescaled(window.handle, window.dpi);
        }
        const int width = outer.right - outer.left, height = outer.bottom - outer.top;
        corner.x = std::max(work.left, std::min<LONG>(corner.x, work.right - width));
        corner.y = std::max(work.top, std::min<LONG>(corner.y, work.bottom - height));
    }
    if (corner.x != outer.left || corner.y != outer.top)
        ::SetWindowPos(window.hwnd, nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The dialog keyboard for our windows: Tab, Space and Enter on the button.
bool DialogKey(MSG& message) {
    HWND root = message.hwnd ? ::GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    const Entry* e = EntryOf(root);
    return e && e->topLevel && ::IsDialogMessageW(root, &message);
}

}  // namespace

namespace backend {

// A Windows program has standard handles only where it was started with them
// (redirected, or from a console that it shares): written there when it
// has them, in a box when not.
void TellCommandLineAnswer(const ProgramIdentity& program, std::string_view out, std::string_view err) {
    const struct {
        std::string_view text;
        DWORD handle;
        UINT icon;
    } parts[] = {{out, STD_OUTPUT_HANDLE, MB_ICONINFORMATION}, {err, STD_ERROR_HANDLE, MB_ICONWARNING}};
    for (const auto& part : parts) {
        if (part.text.empty()) continue;
        const HANDLE handle = ::GetStdHandle(part.handle);
        DWORD written = 0;
        if (handle && handle != INVALID_HANDLE_VALUE &&
            ::WriteFile(handle, part.text.data(), static_cast<DWORD>(part.text.size()), &written, nullptr))
            continue;
        std::string_view line = part.text;
        while (!line.empty() && line.back() == '\n') line.remove_suffix(1);
        ::MessageBoxW(nullptr, Utf16(line).c_str(), Utf16(program.name).c_str(), MB_OK | part.icon);
    }
}

bool Start(const ProgramIdentity& program) {
    LoadLibrariesFromTheSystemOnly();
    Program().program = Utf16(program.name);
    Program().windowClass = Program().program + L"TopLevel";
    Program().pictureClass = Program().program + L"Picture";
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);  // the themed controls that the manifest asks for
    RegisterClasses();
    ReadDecimalSeparator();
    return true;
}

Capabilities GetCapabilities() {
    Capabilities c;
    c.taskbarButton = c.minMaxButtons = c.displayScale = c.rescale = c.windowPosition = true;
    return c;
}

int DisplayDpi() { return PrimaryMonitorDpi(); }

std::string DecimalSeparator() { return Separator(); }

std::unique_ptr<Object> CreateTopLevel(Handle self, const WindowStyle& style) {
    RegisterClasses();
    DWORD ws = WS_POPUP;
    if (style.border) {
        ws = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
        if (style.resizable) ws |= WS_THICKFRAME;
        if (style.minMaxButtons) ws |= WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    }
    // The parent paints around its controls, never over them: a picture
    // moved in its window is not painted over by the window's background.
    ws |= WS_CLIPCHILDREN;
    const DWORD exStyle = style.taskbarButton ? 0 : WS_EX_TOOLWINDOW;
    const SIZE client{style.client.width, style.client.height};
    RECT outer = ToRECT(style.client);
    ::AdjustWindowRectEx(&outer, ws, FALSE, exStyle);
    auto entry = std::make_unique<Entry>();
    entry->handle = self;
    entry->topLevel = true;
    entry->dpi = PrimaryMonitorDpi();  // the scale the app laid it out for
    entry->fixed = !style.resizable;
    entry->minTrack = {outer.right - outer.left, outer.bottom - outer.top};
    creating = entry.get();
    entry->hwnd = ::CreateWindowExW(exStyle, Program().windowClass.c_str(), Utf16(style.caption).c_str(), ws, outer.left, outer.top,
                                    outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                                    ::GetModuleHandleW(nullptr), nullptr);
    creating = nullptr;
    if (!entry->hwnd) Fatal(L"The program could not create its window.");
    RECT inner{};
    ::GetClientRect(entry->hwnd, &inner);
    if (inner.right != client.cx || inner.bottom != client.cy) SetClientSize(*entry, client);
    return Adopt(std::move(entry));
}

std::unique_ptr<Object> CreateButton(Object& window, Handle self, std::string_view, Rect place,
                                     std::string_view caption) {
    auto entry = std::make_unique<Entry>();
    entry->handle = self;
    entry->hwnd = CreateChild(WC_BUTTONW, window, ToRECT(place), caption, BS_DEFPUSHBUTTON | WS_TABSTOP, kButtonId);
    if (Entry& top = EntryOf(window); !top.focus) top.focus = entry->hwnd;
    return Adopt(std::move(entry));
}

std::unique_ptr<Object> CreateLabel(Object& window, Handle self, std::string_view, Rect place,
                                    std::string_view caption) {
    auto entry = std::make_unique<Entry>();
    entry->handle = self;
    // Centred down its place: a label given its button's row shares the
    // button's baseline.
    entry->hwnd = CreateChild(WC_STATICW, window, ToRECT(place), caption, SS_LEFT | SS_NOPREFIX | SS_CENTERIMAGE);
    return Adopt(std::move(entry));
}

std::unique_ptr<Object> CreatePicture(Object& window, Handle self, std::string_view, Rect place, int imageWidth,
                                      int imageHeight) {
    auto entry = std::make_unique<Entry>();
    entry->handle = self;
    entry->hwnd = CreateChild(Program().pictureClass.c_str(), window, ToRECT(place), "", 0);
    // A bitmap of the image's own size in the screen's format, cleared to
    // the menu-text colour; the window stretches it over its place.
    HDC screen = ::GetDC(nullptr);
    entry->bitmap = ::CreateCompatibleBitmap(screen, imageWidth, imageHeight);
    if (!entry->bitmap) Fatal(L"The program could not create the picture's bitmap.");
    entry->bitmapSize = {imageWidth, imageHeight};
    HDC memory = ::CreateCompatibleDC(screen);
    HGDIOBJ old = ::SelectObject(memory, entry->bitmap);
    RECT all{0, 0, imageWidth, imageHeight};
    ::FillRect(memory, &all, ::GetSysColorBrush(COLOR_MENUTEXT));
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    if (IsFiveFiveFive(entry->bitmap))
        entry->converted.resize(static_cast<size_t>(imageWidth) * static_cast<size_t>(imageHeight));
    return Adopt(std::move(entry));
}

void SetClientSize(Object& window, int width, int height) { SetClientSize(EntryOf(window), {width, height}); }

void PlaceControl(Object& control, Rect place) {
    const HWND hwnd = EntryOf(control).hwnd;
    ::SetWindowPos(hwnd, nullptr, place.x, place.y, place.width, place.height, SWP_NOZORDER | SWP_NOACTIVATE);
    // The parent paints around its children: what the control left is
    // painted again, as well as the control.
    ::RedrawWindow(::GetParent(hwnd), nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

Rect GetPlace(Object& object) {
    const Entry& e = EntryOf(object);
    RECT r{};
    if (e.topLevel) {
        ::GetClientRect(e.hwnd, &r);
        POINT corner{0, 0};
        ::ClientToScreen(e.hwnd, &corner);
        return {corner.x, corner.y, r.right, r.bottom};
    }
    ::GetWindowRect(e.hwnd, &r);
    ::MapWindowPoints(nullptr, ::GetParent(e.hwnd), reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// Measured with the glyphs' overhang, so that no letter is clipped.
int MeasureText(Object& control, std::string_view text) {
    const HWND hwnd = EntryOf(control).hwnd;
    const std::wstring wide = Utf16(text);
    const int length = static_cast<int>(wide.size());
    HDC dc = ::GetDC(hwnd);
    HGDIOBJ old = ::SelectObject(dc, MessageFont(DpiOf(hwnd)));
    RECT extent{0, 0, 0, 0};
    ::DrawTextW(dc, wide.c_str(), length, &extent, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    ABC last{};
    if (length > 0 && ::GetCharABCWidthsW(dc, wide.back(), wide.back(), &last) && last.abcC < 0)
        extent.right -= last.abcC;  // the last glyph reaches past its advance
    ::SelectObject(dc, old);
    ::ReleaseDC(hwnd, dc);
    return extent.right;
}

// A window keeps its top left corner as it widens: nothing to plan.
void ReserveWidth(Object&, int) {}

// The system's own controls, as screen readers meet them on Windows: the
// static text beside the button is read by itself.
void SetDescribedBy(Object&, Object&) {}
void SetLiveStatus(Object&) {}

void SetCaption(Object& object, std::string_view caption) {
    ::SetWindowTextW(EntryOf(object).hwnd, Utf16(caption).c_str());
}

std::string GetCaption(Object& object) {
    const HWND hwnd = EntryOf(object).hwnd;
    const int length = ::GetWindowTextLengthW(hwnd);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    ::GetWindowTextW(hwnd, text.data(), length + 1);
    return Utf8(text.c_str());
}

void Show(Object& window, bool) {
    Entry& e = EntryOf(window);
    if (!::IsWindowVisible(e.hwnd)) PlaceOnScreen(e);
    ::ShowWindow(e.hwnd, SW_SHOW);
    ::SetForegroundWindow(e.hwnd);
    ::SetActiveWindow(e.hwnd);
    if (e.focus) ::SetFocus(e.focus);
    ::UpdateWindow(e.hwnd);
}

void Hide(Object& window) { ::ShowWindow(EntryOf(window).hwnd, SW_HIDE); }

void RepaintNow(Object& picture) {
    const HWND hwnd = EntryOf(picture).hwnd;
    ::InvalidateRect(hwnd, nullptr, FALSE);
    ::UpdateWindow(hwnd);
}

// UpdateWindow paints before it returns: nothing is ever in flight.
void AwaitRepaints(Object&) {}

void PumpEvents() {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) EndProgram(static_cast<int>(message.wParam));
        if (DialogKey(message)) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

void RunEventLoop() {
    MSG message;
    BOOL got = 0;
    while ((got = ::GetMessageW(&message, nullptr, 0, 0)) > 0) {
        if (DialogKey(message)) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    // WM_QUIT, which only another program sends here, ends the program with
    // its status; a queue that fails, with 1.
    EndProgram(got == 0 ? static_cast<int>(message.wParam) : 1);
}

void MessageBoxInfo(std::string_view text, std::string_view title) {
    ::MessageBoxW(nullptr, Utf16(text).c_str(), Utf16(title).c_str(), MB_OK | MB_ICONINFORMATION);
}

void EndProgram(int status) { ::ExitProcess(static_cast<UINT>(status)); }

fire::BITMAP DescribeImage(Object& picture) {
    ::BITMAP bm{};
    if (!::GetObjectW(EntryOf(picture).bitmap, sizeof bm, &bm)) return {};
    // Our record keeps the 24-byte layout with a 32-bit pointer slot.
    fire::BITMAP record{};
    record.bmType = bm.bmType;
    record.bmWidth = bm.bmWidth;
    record.bmHeight = bm.bmHeight;
    record.bmWidthBytes = bm.bmWidthBytes;
    record.bmPlanes = bm.bmPlanes;
    record.bmBitsPixel = static_cast<int16_t>(bm.bmBitsPixel);
    return record;
}

int32_t WriteImage(Object& picture, const uint8_t* bits, uint32_t count) {
    Entry& e = EntryOf(picture);
    if (!e.converted.empty()) {
        // 5-6-5 to 5-5-5: each channel's top five bits, green's lowest dropped.
        const size_t words = std::min<size_t>(count / 2, e.converted.size());
        for (size_t i = 0; i < words; ++i) {
            const unsigned w = bits[2 * i] | (bits[2 * i + 1] << 8);
            e.converted[i] = static_cast<uint16_t>(((w >> 1) & 0x7FE0) | (w & 0x001F));
        }
        return ::SetBitmapBits(e.bitmap, static_cast<DWORD>(words * 2), e.converted.data());
    }
    return ::SetBitmapBits(e.bitmap, count, bits);
}

uint32_t GetTickCount() { return ::GetTickCount(); }

}  // namespace backend
}  // namespace platform
