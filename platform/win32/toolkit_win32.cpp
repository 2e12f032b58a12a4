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
#include "platform/win32/win32.h"

namespace platform {
namespace win32 {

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

[[noreturn]] void Fatal(const wchar_t* what) {
    ::MessageBoxW(nullptr, what, Program().program.c_str(), MB_OK | MB_ICONERROR);
    ::ExitProcess(1);
}

}  // namespace win32

using namespace win32;

namespace {

constexpr int kIconResource = 1;  // in packaging/windows/fire.rc
RECT ToRECT(Rect r) { return {r.x, r.y, r.x + r.width, r.y + r.height}; }
constexpr int kButtonId = IDOK;   // what the dialog keyboard presses on Enter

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
        case WM_QUERYENDSESSION:
            // Logging off, or the Restart Manager asking for the files in use
            // (ENDSESSION_CLOSEAPP, an installer replacing the program):
            // nothing is left unsaved, so yes.
            return TRUE;
        case WM_ENDSESSION:
            // Then the program ends as its window's close ends it, at once,
            // so that nothing holds its files.
            if (wParam && self && front::CloseAsked(self->handle)) return 0;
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
bool TellCommandLineAnswer(const ProgramIdentity& program, std::string_view out, std::string_view err) {
    const struct {
        std::string_view text;
        DWORD handle;
        UINT icon;
    } parts[] = {{out, STD_OUTPUT_HANDLE, MB_ICONINFORMATION}, {err, STD_ERROR_HANDLE, MB_ICONWARNING}};
    for (const auto& part : parts) {
        if (part.text.empty()) continue;
        const HANDLE handle = ::GetStdHandle(part.handle);
        if (handle && handle != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            if (::WriteFile(handle, part.text.data(), static_cast<DWORD>(part.text.size()), &written, nullptr) &&
                written == part.text.size())
                continue;
            // A stream that is there but refuses (a full disk): said on
            // standard error where that still takes it, and a failure.
            const std::string line = std::string(program.id) + ": could not write the answer\n";
            const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
            if (error && error != INVALID_HANDLE_VALUE)
                ::WriteFile(error, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
            return false;
        }
        std::string_view line = part.text;
        while (!line.empty() && line.back() == '\n') line.remove_suffix(1);
        ::MessageBoxW(nullptr, Utf16(line).c_str(), Utf16(program.name).c_str(), MB_OK | part.icon);
    }
    return true;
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

// A control's device context with the message font of its DPI selected, as
// it draws its text; put back as it goes.
class MessageFontDC {
public:
    explicit MessageFontDC(HWND hwnd)
        : hwnd_(hwnd), dc_(::GetDC(hwnd)), old_(::SelectObject(dc_, MessageFont(DpiOf(hwnd)))) {}
    ~MessageFontDC() {
        ::SelectObject(dc_, old_);
        ::ReleaseDC(hwnd_, dc_);
    }
    MessageFontDC(const MessageFontDC&) = delete;
    MessageFontDC& operator=(const MessageFontDC&) = delete;
    HDC get() const { return dc_; }

private:
    HWND hwnd_;
    HDC dc_;
    HGDIOBJ old_;
};

// Measured with the glyphs' overhang, so that no letter is clipped.
int MeasureText(Object& control, std::string_view text) {
    const std::wstring wide = Utf16(text);
    const int length = static_cast<int>(wide.size());
    const MessageFontDC dc(EntryOf(control).hwnd);
    RECT extent{0, 0, 0, 0};
    ::DrawTextW(dc.get(), wide.c_str(), length, &extent, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    ABC last{};
    if (length > 0 && ::GetCharABCWidthsW(dc.get(), wide.back(), wide.back(), &last) && last.abcC < 0)
        extent.right -= last.abcC;  // the last glyph reaches past its advance
    return extent.right;
}

// One line as DrawText lays it out in the message font: its cell's height.
int MeasureTextHeight(Object& control) {
    const MessageFontDC dc(EntryOf(control).hwnd);
    TEXTMETRICW metrics{};
    return ::GetTextMetricsW(dc.get(), &metrics) ? metrics.tmHeight : 0;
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

// Minimised, a window keeps its visible style but is drawn nowhere.
bool IsSeen(Object& window) {
    const HWND hwnd = EntryOf(window).hwnd;
    return ::IsWindowVisible(hwnd) && !::IsIconic(hwnd);
}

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

// WaitMessage sleeps until a message comes that the last look at the queue
// did not see; restoring the window sends several.
void AwaitEvents() {
    ::WaitMessage();
    PumpEvents();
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
