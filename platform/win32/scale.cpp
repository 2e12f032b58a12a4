// The Windows backend's scale: the DPI of the system and of the primary
// monitor, kept to the scales Windows offers, and the message font and icon
// sides at a DPI.
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/win32/win32.h"

namespace platform::win32 {

int BoundedDpi(int dpi) { return std::clamp(dpi, kLeastDpi, kMostDpi); }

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

// An icon's side as the system asks for it; at a system DPI outside the
// scales Windows offers, the side of the nearest one instead (at 10000 DPI
// the system would ask for an icon too large for an X server to take).
int IconSide(int metric, int sideAt96) {
    if (SystemDpiTrusted()) return ::GetSystemMetrics(metric);
    return ::MulDiv(sideAt96, BoundedDpi(SystemDpi()), kDesignDpi);
}

int DpiOf(HWND control) {
    Entry* window = EntryOf(::GetAncestor(control, GA_ROOT));
    return window && window->dpi > 0 ? window->dpi : BoundedDpi(SystemDpi());
}

// A control in the message font at its window's DPI.
void UseMessageFont(HWND control) {
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(MessageFont(DpiOf(control))), TRUE);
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

}  // namespace platform::win32
