// log.cpp - placeholder until this part of the layer is written.
#include "internal.h"
#include <cstdio>
void TraceLog(int, const char *text, ...) { std::puts(text); }
