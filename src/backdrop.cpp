// backdrop.cpp - the scene state, its two per-frame steps (clock and drift), and the
// grid of spinning tiles that is the first layer of every frame.
#include "intro.h"

double sceneClock = 0.0;
int scrollOffset = 0;
float scrollHue = 0.0f;
double tileShiftX = 0.0;
double tileShiftY = 0.0;
double tileAngle = 0.0;

// 9 rows × 12 columns of the 64-pixel tile, each turned about its centre. Drawn with
// the drift values left by the previous frame.
void DrawTileGrid(void)
{
    const Rectangle source = {0.0f, 0.0f, 64.0f, 64.0f};
    const Vector2 origin = {32.0f, 32.0f};
    const float rotation = (float)tileAngle;

    for (int row = 0; row < 576; row += 64) {
        for (int col = 0; col < 768; col += 64) {
            Rectangle dest = {(float)((tileShiftX - 32.0) + col),
                              (float)((tileShiftY - 32.0) + row), 64.0f, 64.0f};
            DrawTexturePro(tileTexture, source, dest, origin, rotation, WHITE);
        }
    }
}

// Between the tile grid and the canvas pass: everything drawn later in the frame
// sees the new values.
void AdvanceSceneClock(void)
{
    sceneClock = sceneClock + 2.0;

    int n = scrollOffset + 4;
    scrollOffset = (n > 14000) ? n - 14000 : n;

    float s = scrollHue + 0.25f;
    scrollHue = (s > 360.0f) ? s - 360.0f : s;
}

// The last act of the frame: the next frame's tile grid sees these values.
void AdvanceTileDrift(void)
{
    double x = tileShiftX + 0.5;
    tileShiftX = (x >= 64.0) ? x - 64.0 : x;

    double y = tileShiftY - 0.5;
    tileShiftY = (y <= 0.0) ? y + 64.0 : y;

    tileAngle = tileAngle + 1.0;
}
