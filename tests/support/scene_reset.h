// scene_reset.h - the scene as the program holds it before its first frame, for tests
// that run frames one after another in one process.
#ifndef SCENE_RESET_H
#define SCENE_RESET_H

#include "intro.h"

namespace test {

// The six scene numbers at zero, every pool slot zeroed (as at program start) and
// then reset as start-up resets it, and the random generator seeded. Resources are
// left as they are.
inline void ResetScene(unsigned int seed)
{
    sceneClock = 0.0;
    scrollOffset = 0;
    scrollHue = 0.0f;
    tileShiftX = 0.0;
    tileShiftY = 0.0;
    tileAngle = 0.0;
    for (int i = 0; i < MAX_ACTORS; i++) {
        actors[i] = Actor{};
        ResetActor(i);
    }
    SetRandomSeed(seed);
}

} // namespace test

#endif
