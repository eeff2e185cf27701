// text.cpp - placeholder until this part of the layer is written.
#include "internal.h"
Font GetFontDefault(void) { return Font{}; }
Font LoadFont(const char *) { return Font{}; }
Font LoadFontFromImage(Image, Color, int) { return Font{}; }
void UnloadFont(Font) {}
void DrawTextEx(Font, const char *, Vector2, float, float, Color) {}
