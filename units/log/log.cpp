// log.cpp - the layer's log: one "LEVEL: message" line per message on stdout.
// Messages below INFO are not shown. ERROR and FATAL end the process with status 1
// right after their line, which runs the at-exit handlers as a normal exit does.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "log/log.h"
#if defined(_WIN32)
#include "windows_compat/posix.h"
#endif

namespace {

void PrintLine(int logType, const char *text, va_list args)
{
    const char *level = "INFO";
    if (logType == LOG_WARNING) level = "WARNING";
    if (logType == LOG_ERROR) level = "ERROR";
    if (logType == LOG_FATAL) level = "FATAL";

    // One lock for the whole line, so lines from the recorder's thread never interleave.
    flockfile(stdout);
    std::fputs(level, stdout);
    std::fputs(": ", stdout);
    std::vfprintf(stdout, text, args);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    funlockfile(stdout);
}

} // namespace

void TraceLog(int logType, const char *text, ...)
{
    if (logType < LOG_INFO || logType >= LOG_NONE) return;
    va_list args;
    va_start(args, text);
    PrintLine(logType, text, args);
    va_end(args);
    if (logType >= LOG_ERROR) std::exit(1);
}

namespace rl {

void ExitWithError(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    PrintLine(LOG_ERROR, format, args);
    va_end(args);
    std::exit(1);
}

} // namespace rl
