// foreground.cpp - placeholder until this Part of the scene is written.
#include "intro.h"
const char scrollText[] = "";
void DrawWaveBars(void) {}
void DrawScroller(void) {}
