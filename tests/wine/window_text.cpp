// A Windows console tool for the Wine tests: prints the class and text of
// each visible child control of the top-level window with the given caption, one
// "Class: text" line each (UTF-8), as the Windows API reports them to any
// program, and its place in the client area, "At: Class X Y WIDTH HEIGHT";
// and the extent of its text in the system's message font (at 96 DPI),
// "Text: Class WIDTH HEIGHT";
// then the window's own "Style: 0x..." and "ExStyle: 0x...", its client
// area's place on the screen, "Client: X Y WIDTH HEIGHT".
// Usage: window_text CAPTION; status 1 when there is no such window.
//        window_text --icons DIR RRGGBB: writes the system's message-box
//        icons on that background colour, DIR/information.bmp and so on.
//        window_text --load-library PATH: loads that library; status 1
//        when it cannot.
//        window_text --show minimise|restore CAPTION: minimises the window,
//        or restores it, as its taskbar button does.
//        window_text --end-session CAPTION: asks the window, as the Restart
//        Manager asks a program whose files an installer replaces, whether
//        its session may end (ENDSESSION_CLOSEAPP), then ends it; status 0
//        when the window agreed.
//        window_text --dpi-changed FROM TO CAPTION: sends the window the
//        WM_DPICHANGED that Windows sends when it is moved from a monitor of
//        FROM DPI to one of TO DPI, with the rectangle Windows suggests (the
//        window scaled about its top left corner).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string Utf8(const wchar_t* text) {
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 1), '\0');
    if (n > 0) ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    out.pop_back();
    return out;
}

// The system's message-box icons, each drawn on a background of the given
// colour and written as DIR/NAME.bmp, for the test to match against what a
// box shows on the screen (another program's icon cannot be read back: its
// handle and its drawing are that program's own).
int WriteIcons(const char* dir, COLORREF background) {
    if (!*dir) return 1;  // no folder: the files would land at the drive's root
    struct Known {
        LPCSTR id;
        const char* name;
    };
    const Known known[] = {{IDI_INFORMATION, "information"},
                           {IDI_ERROR, "error"},
                           {IDI_WARNING, "warning"},
                           {IDI_QUESTION, "question"}};
    const int side = ::GetSystemMetrics(SM_CXICON);
    BITMAPINFO format{};
    format.bmiHeader = {sizeof(BITMAPINFOHEADER), side, -side, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    HDC memory = ::CreateCompatibleDC(nullptr);
    for (const Known& k : known) {
        void* bits = nullptr;
        HBITMAP image = ::CreateDIBSection(memory, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!image) return 1;
        HGDIOBJ old = ::SelectObject(memory, image);
        HBRUSH brush = ::CreateSolidBrush(background);
        const RECT all{0, 0, side, side};
        ::FillRect(memory, &all, brush);
        ::DeleteObject(brush);
        ::DrawIconEx(memory, 0, 0, ::LoadIconA(nullptr, k.id), side, side, 0, nullptr, DI_NORMAL);
        ::GdiFlush();
        const std::string path = std::string(dir) + "/" + k.name + ".bmp";
        FILE* out = std::fopen(path.c_str(), "wb");
        if (!out) return 1;
        const DWORD size = static_cast<DWORD>(side) * static_cast<DWORD>(side) * 4;
        constexpr DWORD kHeaders = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
        BITMAPFILEHEADER file{0x4D42, kHeaders + size, 0, 0, kHeaders};
        std::fwrite(&file, sizeof file, 1, out);
        std::fwrite(&format.bmiHeader, sizeof format.bmiHeader, 1, out);
        std::fwrite(bits, size, 1, out);
        std::fclose(out);
        ::SelectObject(memory, old);
        ::DeleteObject(image);
    }
    ::DeleteDC(memory);
    return 0;
}

BOOL CALLBACK PrintChild(HWND child, LPARAM) {
    if (!::IsWindowVisible(child)) return TRUE;  // what the user sees only
    wchar_t name[64] = L"", text[256] = L"";
    ::GetClassNameW(child, name, 64);
    ::SendMessageW(child, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text));
    std::printf("%s: %s\n", Utf8(name).c_str(), Utf8(text).c_str());
    RECT r{};
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    std::printf("At: %s %ld %ld %ld %ld\n", Utf8(name).c_str(), r.left, r.top, r.right - r.left, r.bottom - r.top);
    // The text's extent in the system's message font, which controls draw
    // their text with (a font handle of the program's means nothing here).
    NONCLIENTMETRICSW nonclient{};
    nonclient.cbSize = sizeof nonclient;
    ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof nonclient, &nonclient, 0);
    HFONT font = ::CreateFontIndirectW(&nonclient.lfMessageFont);
    HDC dc = ::GetDC(child);
    HGDIOBJ old = ::SelectObject(dc, font);
    SIZE extent{};
    TEXTMETRICW metrics{};
    ::GetTextExtentPoint32W(dc, text, static_cast<int>(wcslen(text)), &extent);
    ::GetTextMetricsW(dc, &metrics);
    ::SelectObject(dc, old);
    ::ReleaseDC(child, dc);
    ::DeleteObject(font);
    std::printf("Text: %s %ld %ld\n", Utf8(name).c_str(), extent.cx, metrics.tmHeight);
    return TRUE;
}

// The message's rectangle lives in the receiving program, as Windows puts it.
int SendDpiChanged(HWND top, int from, int to) {
    RECT now{};
    ::GetWindowRect(top, &now);
    const RECT suggested{now.left, now.top, now.left + ::MulDiv(now.right - now.left, to, from),
                         now.top + ::MulDiv(now.bottom - now.top, to, from)};
    DWORD pid = 0;
    ::GetWindowThreadProcessId(top, &pid);
    HANDLE process = ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, pid);
    if (!process) return 1;
    void* remote = ::VirtualAllocEx(process, nullptr, sizeof suggested, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    int status = 1;
    DWORD_PTR result = 0;
    if (remote && ::WriteProcessMemory(process, remote, &suggested, sizeof suggested, nullptr) &&
        ::SendMessageTimeoutW(top, WM_DPICHANGED, MAKEWPARAM(to, to), reinterpret_cast<LPARAM>(remote),
                              SMTO_ABORTIFHUNG, 10000, &result))
        status = 0;
    ::CloseHandle(process);  // the few bytes stay with the program, which may keep the pointer
    return status;
}

}  // namespace

// Reads other windows in physical pixels, as the program lays them out: a
// program that is not DPI aware is told scaled places and sizes (Windows
// does so, and Wine since 9).
void BecomeDpiAware() {
    using SetContext = BOOL(WINAPI*)(HANDLE);
    const auto perMonitorV2 = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4));  // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
    HMODULE user = ::GetModuleHandleW(L"user32.dll");
    auto set = user ? reinterpret_cast<SetContext>(
                          reinterpret_cast<void (*)()>(::GetProcAddress(user, "SetProcessDpiAwarenessContext")))
                    : nullptr;
    if (!set || !set(perMonitorV2)) ::SetProcessDPIAware();
}

int main(int argc, char** argv) {
    BecomeDpiAware();
    if (argc == 3 && std::string(argv[1]) == "--load-library") {
        wchar_t path[MAX_PATH] = L"";
        ::MultiByteToWideChar(CP_UTF8, 0, argv[2], -1, path, MAX_PATH);
        return ::LoadLibraryW(path) ? 0 : 1;
    }
    if (argc == 4 && std::string(argv[1]) == "--icons") {
        const unsigned long rgb = std::strtoul(argv[3], nullptr, 16);
        return WriteIcons(argv[2], RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
    }
    if (argc == 3 && std::string(argv[1]) == "--end-session") {
        wchar_t caption[256] = L"";
        ::MultiByteToWideChar(CP_UTF8, 0, argv[2], -1, caption, 256);
        const HWND top = ::FindWindowW(nullptr, caption);
        if (!top) return 1;
        DWORD_PTR agreed = 0;
        if (!::SendMessageTimeoutW(top, WM_QUERYENDSESSION, 0, ENDSESSION_CLOSEAPP, SMTO_ABORTIFHUNG, 10000, &agreed) ||
            !agreed)
            return 1;
        DWORD_PTR ignored = 0;  // the program may be gone before it answers
        ::SendMessageTimeoutW(top, WM_ENDSESSION, TRUE, ENDSESSION_CLOSEAPP, SMTO_ABORTIFHUNG, 10000, &ignored);
        return 0;
    }
    if (argc == 4 && std::string(argv[1]) == "--show") {
        wchar_t caption[256] = L"";
        ::MultiByteToWideChar(CP_UTF8, 0, argv[3], -1, caption, 256);
        const HWND top = ::FindWindowW(nullptr, caption);
        if (!top) return 1;
        ::ShowWindow(top, std::string(argv[2]) == "minimise" ? SW_MINIMIZE : SW_RESTORE);
        return 0;
    }
    const bool dpiChanged = argc == 5 && std::string(argv[1]) == "--dpi-changed";
    if (argc != 2 && !dpiChanged) {
        std::fprintf(stderr, "usage: window_text [--dpi-changed FROM TO] CAPTION | --icons DIR RRGGBB\n");
        return 2;
    }
    wchar_t caption[256] = L"";
    ::MultiByteToWideChar(CP_UTF8, 0, argv[argc - 1], -1, caption, 256);
    HWND top = ::FindWindowW(nullptr, caption);
    if (!top) return 1;
    if (dpiChanged) {
        const int from = std::atoi(argv[2]), to = std::atoi(argv[3]);
        if (from <= 0 || to <= 0) return 2;
        return SendDpiChanged(top, from, to);
    }
    ::EnumChildWindows(top, PrintChild, 0);
    std::printf("Style: 0x%08lx\n", static_cast<unsigned long>(::GetWindowLongW(top, GWL_STYLE)));
    std::printf("ExStyle: 0x%08lx\n", static_cast<unsigned long>(::GetWindowLongW(top, GWL_EXSTYLE)));
    RECT client{};
    ::GetClientRect(top, &client);
    POINT origin{0, 0};
    ::ClientToScreen(top, &origin);
    std::printf("Client: %ld %ld %ld %ld\n", origin.x, origin.y, client.right, client.bottom);
    std::fflush(stdout);
    return 0;
}
