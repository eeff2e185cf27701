// canvas.cpp - placeholder until this Part of the scene is written.
#include "intro.h"
void DrawCanvasPass(void) {}
void DrawShaderPass(void) {}
