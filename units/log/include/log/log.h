// log.h - the log behind raylib.h's TraceLog (log.cpp): one "LEVEL: message" line per
// message on stdout; ERROR and FATAL end the process with status 1.
#ifndef UNIT_LOG_LOG_H
#define UNIT_LOG_LOG_H

#include "raylib.h"

namespace rl {

// Logs "ERROR: message" and ends the process with status 1, as TraceLog(LOG_ERROR)
// does; written as its own call so that call sites read as the end they are.
[[noreturn]] void ExitWithError(const char *format, ...) __attribute__((format(printf, 1, 2)));

// The program's title (the window's), which a Windows error box carries.
void SetLogTitle(const char *title);

} // namespace rl

#endif
