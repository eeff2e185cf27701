// platform_frame_limiter_test.cpp - the frame limiter's rules on a simulated clock, so
// nothing depends on the machine's speed: deadlines lie on one absolute timeline, and
// a late frame restarts the timeline instead of being made up for with a burst.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "frame_pacing/frame_limiter.h"
#include "raylib_tools.h"

namespace {

constexpr double kPeriod = 1.0 / 60.0;
constexpr double kStart = 1000.0; // where the simulated monotonic clock stands
constexpr double kLook = 1e-6;    // what one reading of the clock costs a spin
constexpr double kSlack = 1e-5;   // a few readings, and rounding

// Time passes only through the frames' work, the sleeps (which wake `oversleep`
// late, like a kernel timer) and the readings of a spin.
class SimulatedClock final : public rl::FrameClock {
  public:
    explicit SimulatedClock(double wakeLate) : oversleep(wakeLate) {}
    double Now() override
    {
        const double t = now;
        now += kLook;
        return t;
    }
    void SleepUntil(double when) override
    {
        sleeps++;
        now = std::max(now, when) + oversleep;
    }
    void Work(double seconds) { now += seconds; }

    double now = kStart;
    double oversleep;
    int sleeps = 0;
};

// Frame work that varies from frame to frame: 0 to 10 ms.
double WorkOfFrame(int n)
{
    return 0.001 * ((n * 7) % 11);
}

struct DriftCase {
    const char *name;
    double oversleep;
};
void PrintTo(const DriftCase &c, std::ostream *os)
{
    *os << c.name;
}

class FrameLimiterDrift : public ::testing::TestWithParam<DriftCase> {};

// Frame n ends at its deadline, start + n periods, however long the sleeps overshoot
// and whatever the frames' work: late by at most one oversleep, never more as frames
// go by, and never early.
TEST_P(FrameLimiterDrift, EveryDeadlineIsStartPlusWholePeriods)
{
    SimulatedClock clock(GetParam().oversleep);
    rl::FrameLimiter limiter(clock);
    limiter.SetTarget(kPeriod);
    limiter.Restart();
    const double start = clock.now - kLook; // the reading Restart took
    const int frames = 600;
    for (int n = 1; n <= frames; n++) {
        clock.Work(WorkOfFrame(n));
        limiter.EndFrame(true);
        const double late = clock.now - (start + n * kPeriod);
        ASSERT_GE(late, 0.0) << "frame " << n << " ended early";
        ASSERT_LE(late, GetParam().oversleep + kSlack) << "frame " << n;
    }
    EXPECT_EQ(limiter.Stats().frames, unsigned(frames));
    EXPECT_EQ(limiter.Stats().lateFrames, 0u);
    EXPECT_EQ(clock.sleeps, frames); // each wait sleeps, and spins only its last part
}

INSTANTIATE_TEST_SUITE_P(Cases, FrameLimiterDrift,
                         ::testing::Values(DriftCase{"exactSleeps", 0.0},
                                           DriftCase{"shortOversleep", 0.00005},
                                           DriftCase{"oversleepPastTheMargin", 0.002}),
                         [](const auto &p) { return std::string(p.param.name); });

struct LateCase {
    const char *name;
    double work; // of the late frame
};
void PrintTo(const LateCase &c, std::ostream *os)
{
    *os << c.name;
}

class FrameLimiterLate : public ::testing::TestWithParam<LateCase> {};

// A frame whose work runs past its deadline is not waited for and is counted late;
// the frames after it each get a full period from its end, not a burst of short
// frames back to the old timeline.
TEST_P(FrameLimiterLate, TimelineRestartsAfterALateFrame)
{
    SimulatedClock clock(0.00005);
    rl::FrameLimiter limiter(clock);
    limiter.SetTarget(kPeriod);
    limiter.Restart();
    for (int n = 1; n <= 10; n++) {
        clock.Work(0.005);
        limiter.EndFrame(true);
    }
    ASSERT_EQ(limiter.Stats().lateFrames, 0u);

    clock.Work(GetParam().work);
    const double workEnd = clock.now;
    const int sleepsBefore = clock.sleeps;
    limiter.EndFrame(true);
    const double lateEnd = clock.now;
    EXPECT_EQ(clock.sleeps, sleepsBefore) << "a late frame was waited for";
    EXPECT_LE(lateEnd - workEnd, kSlack);
    EXPECT_EQ(limiter.Stats().lateFrames, 1u);

    double previous = lateEnd;
    for (int m = 1; m <= 10; m++) {
        clock.Work(0.005);
        limiter.EndFrame(true);
        SCOPED_TRACE(testing::Message() << "frame " << m << " after the late one");
        EXPECT_GE(clock.now - previous, kPeriod - kSlack);
        const double late = clock.now - (lateEnd + m * kPeriod);
        EXPECT_GE(late, -kSlack);
        EXPECT_LE(late, clock.oversleep + kSlack);
        previous = clock.now;
    }
    EXPECT_EQ(limiter.Stats().lateFrames, 1u);
    EXPECT_EQ(limiter.Stats().frames, 21u);
}

INSTANTIATE_TEST_SUITE_P(Cases, FrameLimiterLate,
                         ::testing::Values(LateCase{"justPastItsDeadline", 0.018},
                                           LateCase{"sixPeriodsLong", 0.1}),
                         [](const auto &p) { return std::string(p.param.name); });

} // namespace

// The sleep ends a margin before the deadline that follows the oversleep recently
// seen: once it has adapted, frames end on their deadlines (the spin takes up the
// oversleep) and each spin stays short. After one long oversleep the margin decays
// back, so the spin does not stay long either.
TEST(FrameLimiterMargin, FollowsTheOversleepAndKeepsTheSpinShort)
{
    struct Case {
        const char *name;
        double oversleep;      // steady
        double spikeOversleep; // of frame 20 only; 0: none
    };
    const Case cases[] = {{"steady 0.45 ms", 0.00045, 0.0}, {"one 0.55 ms spike", 0.0001, 0.00055}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedClock clock(c.oversleep);
        rl::FrameLimiter limiter(clock);
        limiter.SetTarget(kPeriod);
        limiter.Restart();
        const double start = clock.now - kLook;
        double spinBefore = 0;
        for (int n = 1; n <= 120; n++) {
            clock.oversleep = (n == 20 && c.spikeOversleep > 0) ? c.spikeOversleep : c.oversleep;
            clock.Work(WorkOfFrame(n));
            if (n == 101) spinBefore = limiter.Stats().spinSeconds;
            limiter.EndFrame(true);
            if (n > 100) {
                EXPECT_LE(clock.now - (start + n * kPeriod), kSlack)
                    << "frame " << n << " ended late";
            }
        }
        const double spinPerFrame = (limiter.Stats().spinSeconds - spinBefore) / 20;
        EXPECT_LT(spinPerFrame, 0.0001); // a tenth of a millisecond
        EXPECT_EQ(limiter.Stats().lateFrames, 0u);
    }
}
