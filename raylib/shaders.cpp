// shaders.cpp - placeholder until this part of the layer is written.
#include "internal.h"
Shader LoadShader(const char *, const char *) { return Shader{}; }
void UnloadShader(Shader) {}
void BeginShaderMode(Shader) {}
void EndShaderMode(void) {}
