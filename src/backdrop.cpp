// backdrop.cpp - placeholder until this Part of the scene is written.
#include "intro.h"
double sceneClock, tileShiftX, tileShiftY, tileAngle; int scrollOffset; float scrollHue;
void DrawTileGrid(void) {}
void AdvanceSceneClock(void) {}
void AdvanceTileDrift(void) {}
