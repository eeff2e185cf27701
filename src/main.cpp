// main.cpp - the intro's entry point: start-up, then one loop pass per frame until
// the window is asked to close. The process exit runs ReleaseResources.
#include "intro.h"

int main(void)
{
    StartIntro();

    while (true) {
        // Tested once per pass, so the sound restarts at most one frame after it ends.
        if (!IsSoundPlaying(inviteSound)) PlaySound(inviteSound);
        RunFrame();
        if (WindowShouldClose()) break;
    }

    return 0;
}
