// fuzz_log.cpp - TraceLog for the fuzz targets: formats every message, as the real
// log does, but prints nothing. A message at ERROR level or above would end the
// intro, which no asset may cause: it aborts, so the fuzzer reports the input.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "raylib.h"

void TraceLog(int logType, const char *text, ...)
{
    char line[1024];
    va_list args;
    va_start(args, text);
    std::vsnprintf(line, sizeof line, text, args);
    va_end(args);
    if (logType >= LOG_ERROR) {
        std::fprintf(stderr, "ERROR-level log line: %s\n", line);
        std::abort();
    }
}

namespace rl {

// The layer's error exit (the log unit's), here an abort as well.
[[noreturn]] void ExitWithError(const char *format, ...);
void SetLogTitle(const char *title);

// The window's title, which only the real log's Windows error box shows. Defined here
// so that nothing of the log unit is linked beside this stand-in.
void SetLogTitle(const char *) {}

void ExitWithError(const char *format, ...)
{
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::fprintf(stderr, "ERROR-level log line: %s\n", line);
    std::abort();
}

} // namespace rl
