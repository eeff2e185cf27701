// main.cpp - the intro's entry point: start-up, then one loop pass per frame until
// the window is asked to close. The process exit runs ReleaseResources.
#include "intro.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten/emscripten.h>
#endif

int main(void)
{
    StartIntro();

#if defined(__EMSCRIPTEN__)
    // A browser calls the pass once per animation frame; the layer ends the program
    // when the window is asked to close.
    emscripten_set_main_loop(RunLoopPass, 0, 1);
#else
    while (true) {
        RunLoopPass();
        if (WindowShouldClose()) break;
    }
#endif

    return 0;
}
