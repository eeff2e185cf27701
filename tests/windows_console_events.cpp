// windows_console_events.cpp - console_events.exe, a Windows program of the tests that
// gives a program a console and presses Ctrl+C there, as a person at that console
// would (Wine has no other way to send it; its GenerateConsoleCtrlEvent refuses
// Ctrl+Break, and closing its console window ends the programs on it at once):
//   console_events.exe READY PROGRAM [ARG...]
// It starts PROGRAM on a console of its own, whose output the program's log goes to,
// waits until the file READY exists (the test makes it once the show runs), sends
// Ctrl+C to every process on the console but itself, waits for PROGRAM to end, and
// prints the console's text, then "exit status 0x...". Status 0, or 1 when something
// failed on the way (said on standard error).
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

int Fail(const char *what)
{
    std::fprintf(stderr, "console_events: %s failed (error %lu)\n", what, GetLastError());
    return 1;
}

std::wstring Wide(const char *text)
{
    const int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring wide(size_t(n > 0 ? n - 1 : 0), L'\0');
    if (n > 1) MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), n);
    return wide;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: console_events.exe READY PROGRAM [ARG...]\n");
        return 2;
    }
    const char *ready = argv[1];
    std::wstring command;
    for (int i = 2; i < argc; i++) command += (i > 2 ? L" \"" : L"\"") + Wide(argv[i]) + L"\"";

    FreeConsole();
    if (!AllocConsole()) return Fail("AllocConsole");
    HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE) return Fail("opening the console");
    if (!SetConsoleScreenBufferSize(console, COORD{240, 2000})) return Fail("sizing the console");

    // The program's standard output is the console, which its log then writes to.
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return Fail("starting the program");
    while (GetFileAttributesA(ready) == INVALID_FILE_ATTRIBUTES) {
        if (WaitForSingleObject(process.hProcess, 100) == WAIT_OBJECT_0) break;
    }
    SetConsoleCtrlHandler(nullptr, TRUE); // this program lets the event pass
    if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) return Fail("GenerateConsoleCtrlEvent");
    if (WaitForSingleObject(process.hProcess, 120000) != WAIT_OBJECT_0)
        return Fail("waiting for the program");
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);

    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(console, &info)) return Fail("reading the console");
    for (SHORT y = 0; y <= info.dwCursorPosition.Y; y++) {
        std::wstring line(size_t(info.dwSize.X), L' ');
        DWORD read = 0;
        ReadConsoleOutputCharacterW(console, line.data(), DWORD(line.size()), COORD{0, y}, &read);
        line.resize(read);
        while (!line.empty() && line.back() == L' ') line.pop_back();
        std::printf("%ls\n", line.c_str());
    }
    std::printf("exit status 0x%08lx\n", status);
    return 0;
}
