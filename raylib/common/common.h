// common.h - the pieces every room of the layer may use: the log's error exit and the
// random generator. It sits below everything else and includes nothing of the layer
// but raylib.h.
#ifndef RAYLIB_COMMON_H
#define RAYLIB_COMMON_H

#include "raylib.h"

namespace rl {

// Logs "ERROR: message" and ends the process with status 1, as TraceLog(LOG_ERROR)
// does; written as its own call so that call sites read as the end they are.
[[noreturn]] void ExitWithError(const char *format, ...) __attribute__((format(printf, 1, 2)));

// ---- random.cpp: PCG32 (XSH RR, 64-bit state) behind GetRandomValue ----------------
// Seeds the generator from the wall clock; InitWindow calls it.
void SeedRandomFromClock();
void SeedRandom(unsigned long long initState, unsigned long long sequence);
unsigned int NextRandom32();

} // namespace rl

#endif
