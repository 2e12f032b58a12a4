// A Windows console tool for the Wine tests: prints the class and text of
// each child control of the top-level window with the given caption, one
// "Class: text" line each (UTF-8), as the Windows API reports them to any
// program, then the window's own "Style: 0x..." and "ExStyle: 0x..." and its
// client area's place on the screen, "Client: X Y WIDTH HEIGHT".
// Usage: window_text CAPTION; status 1 when there is no such window.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const wchar_t* text) {
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 1), '\0');
    if (n > 0) ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    out.pop_back();
    return out;
}

BOOL CALLBACK PrintChild(HWND child, LPARAM) {
    wchar_t name[64] = L"", text[256] = L"";
    ::GetClassNameW(child, name, 64);
    ::SendMessageW(child, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text));
    std::printf("%s: %s\n", Utf8(name).c_str(), Utf8(text).c_str());
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: window_text CAPTION\n");
        return 2;
    }
    wchar_t caption[256] = L"";
    ::MultiByteToWideChar(CP_UTF8, 0, argv[1], -1, caption, 256);
    HWND top = ::FindWindowW(nullptr, caption);
    if (!top) return 1;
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
