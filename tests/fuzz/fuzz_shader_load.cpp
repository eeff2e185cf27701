// fuzz_shader_load.cpp - LoadShader with no vertex shader file and a fragment
// shader file of any content, in a real GL 3.3 core context (a hidden window: run
// under Xvfb). Whatever the file holds, LoadShader hands back a program that can be
// bound, or the default shader; a frame drawn with it must go through.
#include <cstdint>
#include <cstdlib>

#include "fuzz_file.h"
#include "raylib_tools.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    SetHeadlessWindow(true);
    InitWindow(64, 64, "fuzz");
    if (!rl::RendererReady()) std::abort();
    SetVirtualClock(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static RenderTexture2D target = LoadRenderTexture(8, 8);
    static Texture2D texture = [] {
        Image image = GenImageColor(2, 2, WHITE);
        Texture2D t = LoadTextureFromImage(image);
        UnloadImage(image);
        return t;
    }();

    Shader shader = LoadShader(nullptr, fuzz::InputAsFile(data, size));
    if (shader.id == 0 || shader.locs == nullptr) std::abort();
    BeginDrawing();
    BeginTextureMode(target);
    BeginShaderMode(shader);
    DrawTexturePro(texture, Rectangle{0, 0, 2, 2}, Rectangle{0, 0, 8, 8}, Vector2{0, 0}, 0, WHITE);
    EndShaderMode();
    EndTextureMode();
    EndDrawing();
    UnloadShader(shader);
    return 0;
}
