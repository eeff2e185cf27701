// canvas.cpp - the off-screen canvas: fill, figures, the three bobbing letters and
// the masks around their boxes; then the canvas laid over the window at 2× through
// the colour-mask shader.
#include <cmath>

#include "intro.h"

struct Letter {
    Rectangle source; // part of maskTexture
    int x;            // canvas x
    double phase;     // degrees along the wave
};

static const Letter letters[3] = {
    {{1.0f, 1.0f, 101.0f, 69.0f}, 20, 0.0},
    {{112.0f, 1.0f, 100.0f, 69.0f}, 131, 32.0},
    {{221.0f, 1.0f, 96.0f, 69.0f}, 240, 64.0},
};

// Top row of a letter in canvas pixels: rest line of the mask image's height, plus
// the wave, truncated toward zero.
static int LetterTop(int rest, double phase)
{
    return (int)((double)rest + 30.0 * sin((sceneClock + phase) * DEG_TO_RAD));
}

void DrawCanvasPass(void)
{
    BeginTextureMode(canvas);

    DrawRectangle(0, 0, ScreenWidth, ScreenHeight, CANVAS_FILL_COLOR);

    for (int i = 0; i < MAX_ACTORS; i++) {
        if (actors[i].active) DrawActor(i);
    }

    // The rest line follows the loaded image's height, read every frame.
    const int rest = 96 - maskTexture.height / 2;
    int top[3];
    for (int k = 0; k < 3; k++) {
        top[k] = LetterTop(rest, letters[k].phase);
        Vector2 position = {(float)letters[k].x, (float)top[k]};
        DrawTextureRec(maskTexture, letters[k].source, position, WHITE);
    }

    // Columns beside the boxes (the third also hides letter 3's leftmost column),
    // then above and below each letter.
    DrawRectangle(0, 0, 20, 480, BACKDROP_COLOR);
    DrawRectangle(121, 0, 10, 480, BACKDROP_COLOR);
    DrawRectangle(231, 0, 10, 480, BACKDROP_COLOR);
    DrawRectangle(336, 0, 64, 480, BACKDROP_COLOR);
    DrawRectangle(20, 0, 101, top[0], BACKDROP_COLOR);
    DrawRectangle(131, 0, 100, top[1], BACKDROP_COLOR);
    DrawRectangle(240, 0, 96, top[2], BACKDROP_COLOR);
    DrawRectangle(20, top[0] + 69, 101, 480, BACKDROP_COLOR);
    DrawRectangle(131, top[1] + 69, 100, 480, BACKDROP_COLOR);
    DrawRectangle(240, top[2] + 69, 96, 480, BACKDROP_COLOR);

    EndTextureMode();
}

// The canvas at twice its stored size from the window's top-left corner; the
// negative source height shows the render texture upright.
void DrawShaderPass(void)
{
    const int w = canvas.texture.width;
    const int h = canvas.texture.height;

    BeginShaderMode(colorMaskShader);
    Rectangle source = {0.0f, 0.0f, (float)w, (float)(-h)};
    Rectangle dest = {0.0f, 0.0f, (float)(2 * w), (float)(2 * h)};
    DrawTexturePro(canvas.texture, source, dest, Vector2{0.0f, 0.0f}, 0.0f, WHITE);
    EndShaderMode();
}
