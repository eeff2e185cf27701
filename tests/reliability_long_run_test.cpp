// reliability_long_run_test.cpp - the scene update alone (actor pool, clock step and
// drift step) for a million frames, about 4.6 hours of show, with every invariant
// checked after every frame. Runs over the recording layer: no window, no waiting.
#include <gtest/gtest.h>

#include <algorithm>

#include "reliability_invariants.h"

namespace {

TEST(LongRun, MillionFramesKeepEveryInvariant)
{
    test::ResetScene(20211);
    int mostLive = 0;
    long long liveSum = 0;
    const long long frames = 1000000;
    for (long long n = 1; n <= frames; n++) {
        rel::UpdateSceneOnly();
        int live = 0;
        const std::string pool = rel::CheckPool(n, &live);
        ASSERT_EQ(pool, "") << "frame " << n;
        const std::string numbers = rel::CheckSceneNumbers(n);
        ASSERT_EQ(numbers, "");
        mostLive = std::max(mostLive, live);
        if (n > 717) liveSum += live;
    }
    EXPECT_LE(mostLive, rel::MAX_LIVE_ACTORS);
    // Two spawns a frame, each live for 542 frames on average: about 1084 at once.
    const double meanLive = double(liveSum) / double(frames - 717);
    EXPECT_NEAR(meanLive, 1084, 5);
    RecordProperty("most_live", mostLive);
    std::printf("most live at once: %d; mean live from frame 718 on: %.1f\n", mostLive, meanLive);
}

} // namespace
