// batch.cpp - placeholder until this part of the layer is written.
#include "internal.h"
void ClearBackground(Color) {}
void BeginTextureMode(RenderTexture2D) {}
void EndTextureMode(void) {}
void DrawRectangle(int, int, int, int, Color) {}
void DrawTextureRec(Texture2D, Rectangle, Vector2, Color) {}
void DrawTexturePro(Texture2D, Rectangle, Rectangle, Vector2, float, Color) {}
RenderStats GetRenderStats(void) { return RenderStats{}; }
