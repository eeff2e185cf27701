// textures.cpp - placeholder until this part of the layer is written.
#include "internal.h"
Image LoadImage(const char *) { return Image{}; }
Image GenImageColor(int, int, Color) { return Image{}; }
void ImageDrawRectangle(Image *, int, int, int, int, Color) {}
void UnloadImage(Image) {}
Texture2D LoadTexture(const char *) { return Texture2D{}; }
Texture2D LoadTextureFromImage(Image) { return Texture2D{}; }
void UnloadTexture(Texture2D) {}
RenderTexture2D LoadRenderTexture(int, int) { return RenderTexture2D{}; }
void UnloadRenderTexture(RenderTexture2D) {}
