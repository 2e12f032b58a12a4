// The Windows backend's placement: a window's client area exactly the size
// asked for, its first place on the screen (whole on its monitor, not on top
// of another instance's), and its move to a monitor of another DPI.
#include <algorithm>

#include "platform/win32/win32.h"

namespace platform::win32 {
namespace {

// How many windows a new one steps past (down and right) to find a place of
// its own, when other instances stand where it would open.
constexpr int kMostCascadeSteps = 16;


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

}  // namespace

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

}  // namespace platform::win32
