// The platform layer on the Windows API: top-level windows with the border
// styles asked for, BUTTON and STATIC controls, a picture window that paints a
// device-dependent bitmap compatible with the screen, GetObjectA and
// SetBitmapBits on that bitmap, a PeekMessage drain as the event pump, and
// MessageBoxA for the message box.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/handle_table.h"
#include "platform/number_format.h"
#include "platform/toolkit.h"

namespace platform {
namespace {

// The fire's surface record, beside the Windows BITMAP that it is copied from.
using SurfaceRecord = fire::BITMAP;

constexpr char kWindowClass[] = "FireTopLevel";
constexpr char kPictureClass[] = "FirePicture";

struct Entry {
    HWND hwnd = nullptr;
    HBITMAP bitmap = nullptr;  // pictures: the persistent image
    std::vector<uint16_t> converted;  // pictures on 5-5-5 surfaces: the words in their layout
    bool label = false;
    std::function<void()> onActivate, onUnload, onClick;
};

HandleTable<Entry>& Registry() {
    static HandleTable<Entry> table;
    return table;
}

Entry* Find(Handle h) { return Registry().Find(h); }

Entry* EntryOf(HWND hwnd) {
    return Registry().FindIf([hwnd](const Entry& e) { return e.hwnd == hwnd; });
}

Handle Register(std::unique_ptr<Entry> entry) { return Registry().Add(std::move(entry)); }

HFONT DialogFont() { return static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)); }

LRESULT CALLBACK TopLevelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            if (HIWORD(wParam) == BN_CLICKED) {
                if (Entry* button = EntryOf(reinterpret_cast<HWND>(lParam)); button && button->onClick) {
                    button->onClick();
                    return 0;
                }
            }
            break;
        case WM_CLOSE:
            if (Entry* e = EntryOf(hwnd); e && e->onUnload) {
                e->onUnload();
                return 0;
            }
            break;
        default:
            break;
    }
    return ::DefWindowProcA(hwnd, message, wParam, lParam);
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
            ::BitBlt(dc, 0, 0, r.right, r.bottom, memory, 0, 0, SRCCOPY);
            ::SelectObject(memory, old);
            ::DeleteDC(memory);
        }
        ::EndPaint(hwnd, &paint);
        return 0;
    }
    if (message == WM_ERASEBKGND) return 1;  // the bitmap covers it all
    return ::DefWindowProcA(hwnd, message, wParam, lParam);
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

void RegisterClasses() {
    static bool done = false;
    if (done) return;
    done = true;
    WNDCLASSA top{};
    top.lpfnWndProc = TopLevelProc;
    top.hInstance = ::GetModuleHandleA(nullptr);
    top.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    top.hIcon = ::LoadIcon(nullptr, IDI_APPLICATION);
    top.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    top.lpszClassName = kWindowClass;
    ::RegisterClassA(&top);
    WNDCLASSA picture{};
    picture.lpfnWndProc = PictureProc;
    picture.hInstance = top.hInstance;
    picture.hCursor = top.hCursor;
    picture.lpszClassName = kPictureClass;
    ::RegisterClassA(&picture);
}

HWND WindowOf(Handle h) {
    Entry* e = Find(h);
    return e ? e->hwnd : nullptr;
}

constexpr int kSmallestText = 7;  // pixels
constexpr int kLabelMargin = 2;

// The dialog font at a smaller pixel height, made once per height.
HFONT DialogFontOfHeight(int height) {
    static std::vector<std::pair<int, HFONT>> made;
    for (const auto& [h, font] : made)
        if (h == height) return font;
    LOGFONTA face{};
    ::GetObjectA(DialogFont(), sizeof face, &face);
    face.lfHeight = -height;
    face.lfWidth = 0;
    HFONT font = ::CreateFontIndirectA(&face);
    made.emplace_back(height, font);
    return font;
}

// A label takes the size of its text. The windows are only 104 pixels wide, so
// a long text (a rate in the thousands) is set smaller rather than running past
// the edge, where nobody could read it.
void FitLabel(HWND label) {
    const int length = ::GetWindowTextLengthA(label);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    ::GetWindowTextA(label, text.data(), length + 1);
    RECT parent{}, mine{};
    ::GetClientRect(::GetParent(label), &parent);
    ::GetWindowRect(label, &mine);
    POINT origin{mine.left, mine.top};
    ::ScreenToClient(::GetParent(label), &origin);
    const int room = parent.right - origin.x - kLabelMargin;

    HDC dc = ::GetDC(label);
    HFONT font = DialogFont();
    HGDIOBJ old = ::SelectObject(dc, font);
    SIZE size{};
    ::GetTextExtentPoint32A(dc, text.c_str(), length, &size);
    TEXTMETRICA metrics{};
    ::GetTextMetricsA(dc, &metrics);
    for (int height = metrics.tmHeight - 1; size.cx > room && height >= kSmallestText; --height) {
        font = DialogFontOfHeight(height);
        ::SelectObject(dc, font);
        ::GetTextExtentPoint32A(dc, text.c_str(), length, &size);
    }
    ::SelectObject(dc, old);
    ::ReleaseDC(label, dc);
    ::SendMessageA(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    ::SetWindowPos(label, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::InvalidateRect(label, nullptr, TRUE);
}

HWND CreateChild(const char* windowClass, Handle window, Rect place, std::string_view caption, DWORD style) {
    HWND child = ::CreateWindowExA(0, windowClass, std::string(caption).c_str(), WS_CHILD | WS_VISIBLE | style,
                                 place.x, place.y, place.width, place.height, WindowOf(window), nullptr,
                                 ::GetModuleHandleA(nullptr), nullptr);
    ::SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(DialogFont()), TRUE);
    return child;
}

}  // namespace

bool Start() {
    RegisterClasses();
    return true;
}

Handle CreateTopLevel(const WindowStyle& style, std::function<void()> onActivate,
                      std::function<void()> onUnload) {
    RegisterClasses();
    DWORD ws = WS_POPUP;
    if (style.border) {
        ws = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
        if (style.resizable) ws |= WS_THICKFRAME;
        if (style.minMaxButtons) ws |= WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    }
    const DWORD exStyle = style.taskbarButton ? 0 : WS_EX_TOOLWINDOW;
    RECT outer{style.client.x, style.client.y, style.client.x + style.client.width,
               style.client.y + style.client.height};
    ::AdjustWindowRectEx(&outer, ws, FALSE, exStyle);
    auto entry = std::make_unique<Entry>();
    entry->onActivate = std::move(onActivate);
    entry->onUnload = std::move(onUnload);
    entry->hwnd = ::CreateWindowExA(exStyle, kWindowClass, style.caption.c_str(), ws, outer.left, outer.top,
                                  outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                                  ::GetModuleHandleA(nullptr), nullptr);
    // The frame may differ from what AdjustWindowRectEx expects (themes, Wine):
    // correct the outer size until the client area is exactly the one asked for.
    RECT client{};
    ::GetClientRect(entry->hwnd, &client);
    const int dw = style.client.width - client.right, dh = style.client.height - client.bottom;
    if (dw != 0 || dh != 0) {
        ::SetWindowPos(entry->hwnd, nullptr, 0, 0, outer.right - outer.left + dw, outer.bottom - outer.top + dh,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return Register(std::move(entry));
}

Handle CreateButton(Handle window, Rect place, std::string_view caption, std::function<void()> onClick) {
    auto entry = std::make_unique<Entry>();
    entry->hwnd = CreateChild("BUTTON", window, place, caption, BS_PUSHBUTTON);
    entry->onClick = std::move(onClick);
    return Register(std::move(entry));
}

Handle CreateLabel(Handle window, Rect place, std::string_view caption) {
    auto entry = std::make_unique<Entry>();
    entry->hwnd = CreateChild("STATIC", window, place, caption, SS_LEFT | SS_NOPREFIX);
    entry->label = true;
    FitLabel(entry->hwnd);
    return Register(std::move(entry));
}

Handle CreatePicture(Handle window, Rect place, Colour) {
    auto entry = std::make_unique<Entry>();
    entry->hwnd = CreateChild(kPictureClass, window, place, "", 0);
    // A bitmap in the screen's own format, cleared to the menu-text colour.
    HDC screen = ::GetDC(nullptr);
    entry->bitmap = ::CreateCompatibleBitmap(screen, place.width, place.height);
    HDC memory = ::CreateCompatibleDC(screen);
    HGDIOBJ old = ::SelectObject(memory, entry->bitmap);
    RECT all{0, 0, place.width, place.height};
    ::FillRect(memory, &all, ::GetSysColorBrush(COLOR_MENUTEXT));
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    if (IsFiveFiveFive(entry->bitmap))
        entry->converted.resize(static_cast<size_t>(place.width) * static_cast<size_t>(place.height));
    return Register(std::move(entry));
}

void SetCaption(Handle control, std::string_view caption) {
    Entry* e = Find(control);
    if (!e) return;
    ::SetWindowTextA(e->hwnd, std::string(caption).c_str());
    if (e->label) FitLabel(e->hwnd);
}

void Show(Handle window) {
    Entry* e = Find(window);
    if (!e) return;
    const bool wasVisible = ::IsWindowVisible(e->hwnd);
    ::ShowWindow(e->hwnd, SW_SHOW);
    ::SetForegroundWindow(e->hwnd);
    ::SetActiveWindow(e->hwnd);
    ::UpdateWindow(e->hwnd);
    if (!wasVisible && e->onActivate) e->onActivate();
}

void Hide(Handle window) {
    if (HWND hwnd = WindowOf(window)) ::ShowWindow(hwnd, SW_HIDE);
}

ImageHandle PictureImage(Handle picture) {
    Entry* e = Find(picture);
    return e && e->bitmap ? picture : 0;
}

void RepaintNow(Handle picture) {
    if (HWND hwnd = WindowOf(picture)) {
        ::InvalidateRect(hwnd, nullptr, FALSE);
        ::UpdateWindow(hwnd);
    }
}

// UpdateWindow paints before it returns: nothing is ever in flight.
void AwaitRepaints(Handle) {}

void PumpEvents() {
    MSG message;
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) EndProgram(static_cast<int>(message.wParam));
        ::TranslateMessage(&message);
        ::DispatchMessageA(&message);
    }
}

void RunEventLoop() {
    MSG message;
    while (::GetMessageA(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageA(&message);
    }
}

void MessageBoxInfo(std::string_view text, std::string_view title) {
    ::MessageBoxA(nullptr, std::string(text).c_str(), std::string(title).c_str(), MB_OK | MB_ICONINFORMATION);
}

void EndProgram(int status) { ::ExitProcess(static_cast<UINT>(status)); }

int32_t GetObjectA(ImageHandle image, int32_t size, SurfaceRecord* out) {
    Entry* e = Find(image);
    if (!e || !e->bitmap || !out || size <= 0) return 0;
    ::BITMAP bm{};
    if (!::GetObjectA(e->bitmap, sizeof bm, &bm)) return 0;
    // Our record keeps the 24-byte layout with a 32-bit pointer slot.
    SurfaceRecord record{};
    record.bmType = bm.bmType;
    record.bmWidth = bm.bmWidth;
    record.bmHeight = bm.bmHeight;
    record.bmWidthBytes = bm.bmWidthBytes;
    record.bmPlanes = bm.bmPlanes;
    record.bmBitsPixel = static_cast<int16_t>(bm.bmBitsPixel);
    const auto n = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(size), sizeof record));
    std::memcpy(out, &record, static_cast<size_t>(n));
    return n;
}

int32_t SetBitmapBits(ImageHandle image, uint32_t count, const void* bits) {
    Entry* e = Find(image);
    if (!e || !e->bitmap || !bits) return 0;
    if (!e->converted.empty()) {
        // 5-6-5 to 5-5-5: the palette's words never use green's lowest bit,
        // so dropping it loses nothing.
        const size_t words = std::min<size_t>(count / 2, e->converted.size());
        const auto* from = static_cast<const uint8_t*>(bits);
        for (size_t i = 0; i < words; ++i) {
            const unsigned w = from[2 * i] | (from[2 * i + 1] << 8);
            e->converted[i] = static_cast<uint16_t>(((w >> 1) & 0x7FE0) | (w & 0x001F));
        }
        return ::SetBitmapBits(e->bitmap, static_cast<DWORD>(words * 2), e->converted.data());
    }
    return ::SetBitmapBits(e->bitmap, count, bits);
}

uint32_t GetTickCount() { return ::GetTickCount(); }

std::string FormatNumber(double value) {
    char separator[8] = ".";
    ::GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, sizeof separator);
    return FormatFixed2(value, separator);
}

}  // namespace platform
