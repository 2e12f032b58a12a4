// A library with a system library's name (shcore.dll), for the test that the
// program never loads one from its own folder: once loaded, it leaves the
// file "planted-library-loaded" beside itself.
#include <windows.h>

#include <cwchar>
#include <iterator>

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    constexpr wchar_t kMark[] = L"planted-library-loaded";
    wchar_t path[MAX_PATH];
    DWORD n = ::GetModuleFileNameW(self, path, MAX_PATH);
    while (n > 0 && path[n - 1] != L'\\') --n;
    if (n == 0 || n + std::size(kMark) > MAX_PATH) return TRUE;
    std::wmemcpy(path + n, kMark, std::size(kMark));
    const HANDLE mark = ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (mark != INVALID_HANDLE_VALUE) ::CloseHandle(mark);
    return TRUE;
}
