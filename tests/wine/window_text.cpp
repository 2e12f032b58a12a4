// A Windows console tool for the Wine tests: prints the class and text of
// each child control of the top-level window with the given caption, one
// "Class: text" line each (UTF-8), as the Windows API reports them to any
// program, and its place in the client area, "At: Class X Y WIDTH HEIGHT";
// then the window's own "Style: 0x..." and "ExStyle: 0x...", its client
// area's place on the screen, "Client: X Y WIDTH HEIGHT", and the icon of a
// message box, "Icon: information", "Icon: error" and so on, by the system
// icon its STATIC shows.
// Usage: window_text CAPTION; status 1 when there is no such window.
//        window_text --dpi-changed FROM TO CAPTION: sends the window the
//        WM_DPICHANGED that Windows sends when it is moved from a monitor of
//        FROM DPI to one of TO DPI, with the rectangle Windows suggests (the
//        window scaled about its top left corner).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string Utf8(const wchar_t* text) {
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 1), '\0');
    if (n > 0) ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    out.pop_back();
    return out;
}

// The system icon a message box shows, by the handle LoadIcon gives for it
// (the box shows the shared system icon itself).
const char* IconName(HICON icon) {
    struct Known {
        LPCSTR id;
        const char* name;
    };
    const Known known[] = {{IDI_INFORMATION, "information"},
                           {IDI_ERROR, "error"},
                           {IDI_WARNING, "warning"},
                           {IDI_QUESTION, "question"}};
    for (const Known& k : known)
        if (icon && icon == ::LoadIconA(nullptr, k.id)) return k.name;
    return icon ? "other" : nullptr;
}

BOOL CALLBACK PrintChild(HWND child, LPARAM) {
    wchar_t name[64] = L"", text[256] = L"";
    ::GetClassNameW(child, name, 64);
    ::SendMessageW(child, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text));
    std::printf("%s: %s\n", Utf8(name).c_str(), Utf8(text).c_str());
    RECT r{};
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    std::printf("At: %s %ld %ld %ld %ld\n", Utf8(name).c_str(), r.left, r.top, r.right - r.left, r.bottom - r.top);
    if ((::GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
        const auto icon = reinterpret_cast<HICON>(::SendMessageW(child, STM_GETICON, 0, 0));
        if (const char* shown = IconName(icon)) std::printf("Icon: %s\n", shown);
    }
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

int main(int argc, char** argv) {
    const bool dpiChanged = argc == 5 && std::string(argv[1]) == "--dpi-changed";
    if (argc != 2 && !dpiChanged) {
        std::fprintf(stderr, "usage: window_text [--dpi-changed FROM TO] CAPTION\n");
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
