// frame.cpp - RunFrame: the fixed order in which one frame updates and draws.
#include "intro.h"

void RunFrame(void)
{
    UpdateActors();

    BeginDrawing();
    ClearBackground(BACKDROP_COLOR);

    DrawTileGrid();      // with the drift values of the previous frame
    AdvanceSceneClock(); // every later step sees the new clock

    DrawCanvasPass();
    DrawShaderPass();

    DrawWaveBars();
    DrawScroller();

    EndDrawing();

    AdvanceTileDrift();
}
