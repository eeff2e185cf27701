// log.cpp - the layer's log: one "LEVEL: message" line per message on stdout.
// Messages below INFO are not shown. ERROR and FATAL end the process with status 1
// right after their line, which runs the at-exit handlers as a normal exit does. On
// Windows, where a double-clicked program has no console, that line is also shown in
// a message box when no one would read it otherwise (windows_console.h).
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "log/log.h"
#if defined(_WIN32)
#include "windows_compat/posix.h"
#include "windows_console.h"
#endif

namespace {

struct {
    char title[256] = ""; // the window's, for a Windows error box
} logState;

const char *LevelName(int logType)
{
    if (logType == LOG_WARNING) return "WARNING";
    if (logType == LOG_ERROR) return "ERROR";
    if (logType == LOG_FATAL) return "FATAL";
    return "INFO";
}

void PrintLine(int logType, const char *text, va_list args)
{
#if defined(_WIN32)
    static const bool connected = (rl::ConnectStandardOutput(), true);
    (void)connected;
#endif
    // One lock for the whole line, so lines from the recorder's thread never interleave.
    flockfile(stdout);
    std::fputs(LevelName(logType), stdout);
    std::fputs(": ", stdout);
    std::vfprintf(stdout, text, args);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    funlockfile(stdout);
}

[[noreturn]] void EndWithLine(int logType, const char *text, va_list args)
{
#if defined(_WIN32)
    va_list again;
    va_copy(again, args);
    PrintLine(logType, text, args);
    char line[1024];
    const int n = std::snprintf(line, sizeof line, "%s: ", LevelName(logType));
    std::vsnprintf(line + n, sizeof line - size_t(n), text, again);
    va_end(again);
    rl::ShowErrorIfUnseen(line, logState.title);
#else
    PrintLine(logType, text, args);
#endif
    std::exit(1);
}

} // namespace

void TraceLog(int logType, const char *text, ...)
{
    if (logType < LOG_INFO || logType >= LOG_NONE) return;
    va_list args;
    va_start(args, text);
    if (logType >= LOG_ERROR) EndWithLine(logType, text, args);
    PrintLine(logType, text, args);
    va_end(args);
}

namespace rl {

void SetLogTitle(const char *title)
{
    std::snprintf(logState.title, sizeof logState.title, "%s", title ? title : "");
}

void ExitWithError(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    EndWithLine(LOG_ERROR, format, args);
}

} // namespace rl
