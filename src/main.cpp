// main.cpp - the intro's entry point: start-up, then one loop pass per frame until
// the window is asked to close. The process exit runs ReleaseResources.
#include "intro.h"

int main(void)
{
    StartIntro();

    while (true) {
        RunLoopPass();
        if (WindowShouldClose()) break;
    }

    return 0;
}
