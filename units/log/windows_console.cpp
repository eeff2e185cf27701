// windows_console.cpp - see windows_console.h. The whole of <windows.h> is included
// here (MessageBoxW is a USER call), so this file includes nothing of raylib.h.
#include "windows_console.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace rl {
namespace {

struct {
    bool seen = false; // standard output reaches a file, a pipe or a console
} console;

bool IsConsole(HANDLE handle)
{
    DWORD mode;
    return handle && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

std::wstring Wide(const char *utf8)
{
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    if (n <= 0) return L"";
    std::wstring text(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, text.data(), n);
    text.resize(size_t(n - 1));
    return text;
}

} // namespace

void ConnectStandardOutput()
{
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    const DWORD type = out && out != INVALID_HANDLE_VALUE ? GetFileType(out) : FILE_TYPE_UNKNOWN;
    if (type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE || IsConsole(out)) {
        console.seen = true;
        return;
    }
    // Started from cmd.exe or PowerShell: their console, which a GUI program is not
    // given. Explorer has none, and the attempt fails.
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    console.seen = true;
    // Output sent to a device that is not the console (NUL) stays there.
    if (type == FILE_TYPE_CHAR && !IsConsole(out)) return;
    std::freopen("CONOUT$", "w", stdout);
    std::freopen("CONOUT$", "w", stderr);
}

void ShowErrorIfUnseen(const char *line, const char *title)
{
    if (console.seen) return;
    MessageBoxW(nullptr, Wide(line).c_str(), title[0] ? Wide(title).c_str() : nullptr,
                MB_OK | MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND);
}

} // namespace rl
