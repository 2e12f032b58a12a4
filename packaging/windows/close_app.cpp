// The installer's helper that asks a running Fire to close before its files
// are replaced or removed, as closing its window would: every top-level
// window of the program's class gets WM_CLOSE, and the helper waits (at most
// kWaitMs) for each of their processes to end. The program answers WM_CLOSE
// by ending, so the files are free and no reboot is needed. Where Windows'
// own Restart Manager closes the program first, this finds nothing to do.
// It always succeeds: the install goes on, and what still runs is then
// Windows Installer's files-in-use case.
#include <windows.h>

#include <vector>

namespace {

constexpr DWORD kWaitMs = 10000;
constexpr const wchar_t* kWindowClass = L"FireTopLevel";  // platform/win32: the program's name + "TopLevel"

BOOL CALLBACK AskToClose(HWND window, LPARAM found) {
    wchar_t name[64] = L"";
    if (::GetClassNameW(window, name, 64) == 0 || ::lstrcmpW(name, kWindowClass) != 0) return TRUE;
    DWORD id = 0;
    ::GetWindowThreadProcessId(window, &id);
    if (HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, id))
        reinterpret_cast<std::vector<HANDLE>*>(found)->push_back(process);
    ::PostMessageW(window, WM_CLOSE, 0, 0);
    return TRUE;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    std::vector<HANDLE> running;
    ::EnumWindows(AskToClose, reinterpret_cast<LPARAM>(&running));
    const DWORD until = ::GetTickCount() + kWaitMs;
    for (HANDLE process : running) {
        const DWORD now = ::GetTickCount();
        ::WaitForSingleObject(process, now < until ? until - now : 0);
        ::CloseHandle(process);
    }
    return 0;
}
