// What the Windows backend's files share: each window's and control's
// entry, the program's names, text in UTF-16, and the scale and placement
// rules of scale.cpp and placement.cpp. Internal to platform/win32/.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"

namespace platform::win32 {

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
inline constexpr const wchar_t* kEntryProperty = L"platform.Entry";

inline Entry* EntryOf(HWND hwnd) { return hwnd ? static_cast<Entry*>(::GetPropW(hwnd, kEntryProperty)) : nullptr; }
inline Entry& EntryOf(Object& object) { return static_cast<Entry&>(object); }

inline std::unique_ptr<Entry> Adopt(std::unique_ptr<Entry> entry) {
    ::SetPropW(entry->hwnd, kEntryProperty, entry.get());
    return entry;
}

// The program's names from Start, and the window classes made from its name
// ("<name>TopLevel", "<name>Picture"), so that they are the program's own.
struct Names {
    std::wstring program, windowClass, pictureClass;
};
inline Names& Program() {
    static Names names{L"", L"TopLevel", L"Picture"};
    return names;
}

std::wstring Utf16(std::string_view text);
std::string Utf8(const wchar_t* text);
// A failure the program cannot go on from: said in a box, then the end.
[[noreturn]] void Fatal(const wchar_t* what);

// scale.cpp: the DPI and fonts.
// The scales Windows offers, 100% to 500%: a DPI that a setting (LogPixels)
// or a driver gives outside them is brought into them, so that the controls
// are never too small to read nor the window a screen of its own.
inline constexpr int kLeastDpi = 96;
inline constexpr int kMostDpi = 480;
// The message font's height in points where the system's own cannot be
// trusted (a system DPI outside the scales above): Windows' Segoe UI 9.
inline constexpr int kMessagePoints = 9;
int BoundedDpi(int dpi);
// The system DPI as the system reports it: the scale of its own metrics and
// fonts, not bounded.
int SystemDpi();
// A library of the system, from the system folder by its full path.
HMODULE SystemLibrary(const wchar_t* name);
void LoadLibrariesFromTheSystemOnly();
bool SystemDpiTrusted();
// The DPI of the primary monitor, where the windows open.
int PrimaryMonitorDpi();
// The system's message font at a DPI.
HFONT MessageFont(int dpi);
int IconSide(int metric, int sideAt96);
// The DPI of the window a control stands in.
int DpiOf(HWND control);
void UseMessageFont(HWND control);
void SetFonts(HWND window);

// placement.cpp: where windows go and how large.
void SetClientSize(Entry& window, SIZE client);
void MovedToDpi(Entry& window, int dpi, const RECT& suggested);
void PlaceOnScreen(Entry& window);

}  // namespace platform::win32
