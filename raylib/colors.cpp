// colors.cpp - placeholder until this part of the layer is written.
#include "internal.h"
Color Fade(Color c, float) { return c; }
Color ColorFromHSV(float, float, float) { return Color{}; }
