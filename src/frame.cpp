// frame.cpp - one pass of the main loop, and RunFrame: the fixed order in which one
// frame updates and draws.
#include "intro.h"

// Tested once per pass, so the sound restarts at most one frame after it ends, and
// it is already playing when the first frame is shown.
void RunLoopPass(void)
{
    if (!IsSoundPlaying(inviteSound)) PlaySound(inviteSound);
    RunFrame();
}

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
