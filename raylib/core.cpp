// core.cpp - placeholder until this part of the layer is written.
#include "internal.h"
void InitWindow(int, int, const char *) {}
bool WindowShouldClose(void) { return true; }
void CloseWindow(void) {}
void SetTargetFPS(int) {}
void BeginDrawing(void) {}
void EndDrawing(void) {}
void SetVirtualClock(bool) {}
void SetHeadlessWindow(bool) {}
