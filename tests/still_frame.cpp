// still_frame.cpp - the intro in its own window, held still on one frame, so that a
// test can take a screenshot of the window from outside and know what it must show.
//
//   still_frame FRAMES OUT.png
//
// Runs the intro's own start-up and FRAMES loop passes, seeded as intro-capture --seed 1
// and on the virtual clock, drawing only the last, so that it is intro-capture's frame
// FRAMES - 1. It
// saves that frame as the layer reads it back (720 x 480) to OUT.png, then shows it
// again and again, as an opaque texture drawn 1:1, until the window is asked to close:
// the window keeps following its scale while the picture stands still. Run it from a
// folder with the intro's gfx/ and sfx/.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "intro.h"
#include "test_support.h"

namespace {

std::vector<unsigned char> lastFrame;

void KeepFrame(const unsigned char *rgba, int width, int height, void *)
{
    lastFrame.assign(rgba, rgba + size_t(width) * height * 4);
}

} // namespace

int main(int argc, char **argv)
{
    const int frames = argc == 3 ? std::atoi(argv[1]) : 0;
    if (frames <= 0) {
        std::fprintf(stderr, "usage: still_frame FRAMES OUT.png\n");
        return 2;
    }
    SetVirtualClock(true);
    StartIntro();
    SetRandomSeed(1);
    // As intro-capture --start does, the frames before the last step the scene without
    // drawing: every frame draws the whole window anew.
    SetDrawingSkipped(true);
    for (int i = 0; i < frames && !WindowShouldClose(); i++) {
        if (i == frames - 1) {
            SetDrawingSkipped(false);
            SetFrameReadback(KeepFrame, nullptr);
        }
        RunLoopPass();
    }
    SetFrameReadback(nullptr, nullptr);

    test::Rgba frame;
    frame.width = ScreenWidth;
    frame.height = ScreenHeight;
    frame.pixels = lastFrame;
    if (lastFrame.size() != size_t(ScreenWidth) * ScreenHeight * 4 ||
        !test::WritePng(std::string(argv[2]) + ".part", frame) ||
        std::rename((std::string(argv[2]) + ".part").c_str(), argv[2]) != 0) {
        std::fprintf(stderr, "still_frame: cannot save the frame\n");
        return 1;
    }

    Image image = {lastFrame.data(), ScreenWidth, ScreenHeight, 1,
                   PIXELFORMAT_UNCOMPRESSED_R8G8B8A8};
    const Texture2D still = LoadTextureFromImage(image);
    const Rectangle whole = {0, 0, float(ScreenWidth), float(ScreenHeight)};
    SetVirtualClock(false); // shown at 60 frames a second, not as fast as it can
    while (!WindowShouldClose()) {
        BeginDrawing();
        DrawTextureRec(still, whole, Vector2{0, 0}, WHITE);
        EndDrawing();
    }
    UnloadTexture(still);
    return 0;
}
