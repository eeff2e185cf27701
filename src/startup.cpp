// startup.cpp - start-up in its fixed order, the resource slots it fills, and their
// release at process exit.
#include <cstdlib>

#include "intro.h"

Shader colorMaskShader = {0};
Texture2D actorSheet = {0};
Texture2D emblemTexture = {0};
Texture2D maskTexture = {0};
Font bubbleFont = {0};
RenderTexture2D canvas = {0};
Sound inviteSound = {0};
Image tileImage = {0};
Texture2D tileTexture = {0};

void StartIntro(void)
{
    InitWindow(ScreenWidth, ScreenHeight, "KOB Community Challenge 2021 Invitation");
    InitAudioDevice();
    SetTargetFPS(60);

    colorMaskShader = LoadShader(0, "gfx/colormask.fs");
    actorSheet = LoadTexture("gfx/actors.png");
    emblemTexture = LoadTexture("gfx/kob.png");
    maskTexture = LoadTexture("gfx/mask.png");
    bubbleFont = LoadFont("gfx/16x_bubble.png");
    canvas = LoadRenderTexture(ScreenWidth, ScreenHeight);
    inviteSound = LoadSound("sfx/100.ogg");

    // The backdrop tile: a 32-pixel inner square in a 16-pixel ring.
    tileImage = GenImageColor(64, 64, BACKDROP_COLOR);
    ImageDrawRectangle(&tileImage, 16, 16, 32, 32, TILE_INNER_COLOR);
    tileTexture = LoadTextureFromImage(tileImage);

    for (int i = 0; i < MAX_ACTORS; i++) ResetActor(i);

    atexit(ReleaseResources);

    SetSoundVolume(inviteSound, 0.7f);
}

void ReleaseResources(void)
{
    UnloadTexture(actorSheet);
    UnloadTexture(emblemTexture);
    UnloadTexture(maskTexture);
    UnloadTexture(tileTexture);
    UnloadFont(bubbleFont);
    UnloadImage(tileImage);
    UnloadRenderTexture(canvas);
    UnloadSound(inviteSound);
    // The shader is not unloaded: its program ends with the context.
    CloseWindow();
}
