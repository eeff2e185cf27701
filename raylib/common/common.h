// common.h - the pieces every room of the layer may use: the log's error exit (and the
// title it shows on Windows) and the random generator (random.h). It sits below
// everything else and includes nothing of the layer but raylib.h and random.h.
#ifndef RAYLIB_COMMON_H
#define RAYLIB_COMMON_H

#include "common/random.h"
#include "raylib.h"

namespace rl {

// Logs "ERROR: message" and ends the process with status 1, as TraceLog(LOG_ERROR)
// does; written as its own call so that call sites read as the end they are.
[[noreturn]] void ExitWithError(const char *format, ...) __attribute__((format(printf, 1, 2)));

// The program's title (the window's), which a Windows error box carries.
void SetLogTitle(const char *title);

} // namespace rl

#endif
