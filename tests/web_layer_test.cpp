// web_layer_test.cpp - the browser build's frame gate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "frame_pacing/frame_gate.h"
#include "raylib_tools.h"

namespace {

constexpr double kPeriod = 1.0 / 60.0;

// Ticks of a display: `hz` a second from `start` for `seconds`, each moved by a
// jitter that repeats every three ticks (early, on time, late).
std::vector<double> Ticks(double hz, double seconds, double start = 0.0, double jitter = 0.0)
{
    std::vector<double> ticks;
    const double offsets[3] = {-jitter, 0.0, jitter};
    for (int i = 0; i < int(std::lround(hz * seconds)); i++)
        ticks.push_back(start + i / hz + offsets[i % 3]);
    return ticks;
}

// The times of the ticks that ran a frame.
std::vector<double> RunTicks(rl::FrameGate &gate, const std::vector<double> &ticks)
{
    std::vector<double> frames;
    for (double t : ticks)
        if (gate.Due(t)) frames.push_back(t);
    return frames;
}

int MostFramesInAnySecond(const std::vector<double> &frames)
{
    int most = 0;
    for (size_t i = 0, j = 0; i < frames.size(); i++) {
        while (frames[i] - frames[j] >= 1.0) j++;
        most = std::max(most, int(i - j + 1));
    }
    return most;
}

struct DisplayCase {
    const char *name;
    double hz;
    double jitter; // seconds
    int frames;    // in 10 s
};

class FrameGateDisplay : public ::testing::TestWithParam<DisplayCase> {};

// 60 steps a second at any display rate from 60 Hz up; one per tick below that.
TEST_P(FrameGateDisplay, RunsSixtyFramesASecond)
{
    const DisplayCase &c = GetParam();
    rl::FrameGate gate;
    gate.Reset(kPeriod);
    const std::vector<double> frames = RunTicks(gate, Ticks(c.hz, 10.0, 5.0, c.jitter));
    EXPECT_NEAR(double(frames.size()), c.frames, 1.0);
    EXPECT_LE(MostFramesInAnySecond(frames), 61);
}

INSTANTIATE_TEST_SUITE_P(Displays, FrameGateDisplay,
                         ::testing::Values(DisplayCase{"Hz60", 60.0, 0.0, 600},
                                           DisplayCase{"Hz60Jitter", 60.0, 0.0015, 600},
                                           DisplayCase{"Hz59_94", 59.94, 0.0, 599},
                                           DisplayCase{"Hz60_02", 60.02, 0.0, 600},
                                           DisplayCase{"Hz75", 75.0, 0.0, 600},
                                           DisplayCase{"Hz120", 120.0, 0.0, 600},
                                           DisplayCase{"Hz120Jitter", 120.0, 0.001, 600},
                                           DisplayCase{"Hz144", 144.0, 0.0, 600},
                                           DisplayCase{"Hz240", 240.0, 0.0, 600},
                                           DisplayCase{"Hz30", 30.0, 0.0, 300}),
                         [](const auto &p) { return std::string(p.param.name); });

// A 60 Hz display with jitter never drops or doubles a frame: one frame per tick.
TEST(FrameGate, SixtyHertzRunsEveryTick)
{
    rl::FrameGate gate;
    gate.Reset(kPeriod);
    const std::vector<double> ticks = Ticks(60.0, 10.0, 0.0, 0.0015);
    EXPECT_EQ(RunTicks(gate, ticks).size(), ticks.size());
}

// A background tab that comes back after 5 s: one frame at once, then the normal
// pace again; no burst to catch up.
TEST(FrameGate, BackgroundTabDoesNotCatchUp)
{
    rl::FrameGate gate;
    gate.Reset(kPeriod);
    std::vector<double> ticks = Ticks(120.0, 1.0, 0.0);
    const std::vector<double> after = Ticks(120.0, 1.0, 6.0);
    ticks.insert(ticks.end(), after.begin(), after.end());
    const std::vector<double> frames = RunTicks(gate, ticks);
    EXPECT_NEAR(double(frames.size()), 120.0, 1.0);
    EXPECT_LE(MostFramesInAnySecond(frames), 61);
    EXPECT_EQ(gate.Restarts(), 1u);
    for (size_t i = 1; i < frames.size(); i++)
        EXPECT_GE(frames[i] - frames[i - 1], kPeriod - 0.0021) << "frames too close at " << i;
}

// Ticks at `hz` for `seconds`, each moved by a random jitter of up to `jitter` either
// way (a fixed seed: the same sequence every run).
std::vector<double> JitteredTicks(double hz, double seconds, double jitter, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> offset(-jitter, jitter);
    std::vector<double> ticks;
    for (int i = 0; i < int(std::lround(hz * seconds)); i++)
        ticks.push_back(i / hz + offset(random));
    return ticks;
}

// A browser that delivers 60 animation frames a second or fewer, however they jitter:
// every tick runs a frame, and none is dropped.
TEST(FrameGate, NoTickIsDroppedAtSixtyHertzOrSlower)
{
    struct Case {
        const char *name;
        double hz;
        double jitter;
    };
    const Case cases[] = {{"60 Hz, 4 ms jitter", 60.0, 0.004}, {"59 Hz, 4 ms jitter", 59.0, 0.004},
                          {"55 Hz, 4 ms jitter", 55.0, 0.004}, {"50 Hz, 4 ms jitter", 50.0, 0.004},
                          {"45 Hz steady", 45.0, 0.0},         {"45 Hz, 4 ms jitter", 45.0, 0.004},
                          {"42 Hz, 4 ms jitter", 42.0, 0.004}};
    for (const Case &c : cases) {
        for (unsigned seed = 1; seed <= 20; seed++) {
            rl::FrameGate gate;
            gate.Reset(kPeriod);
            const std::vector<double> ticks = JitteredTicks(c.hz, 60.0, c.jitter, seed);
            EXPECT_EQ(RunTicks(gate, ticks).size(), ticks.size()) << c.name << ", seed " << seed;
        }
    }
}

// A fast display runs exactly 60 frames in each second after the first frame.
TEST(FrameGate, FastDisplaysRunExactlySixtyFramesEachSecond)
{
    for (double hz : {120.0, 144.0}) {
        rl::FrameGate gate;
        gate.Reset(kPeriod);
        const std::vector<double> frames = RunTicks(gate, Ticks(hz, 30.5));
        for (int second = 0; second < 30; second++) {
            const double from = frames[0] + second, to = from + 1.0;
            const auto inSecond = std::count_if(frames.begin(), frames.end(),
                                                [&](double t) { return t > from && t <= to; });
            EXPECT_EQ(inSecond, 60) << hz << " Hz, second " << second;
        }
    }
}

// A 5 s stall (a busy page, a hidden tab): one frame on the first tick after it, then
// the normal pace again, never two frames closer than the display allows at 60 a second.
TEST(FrameGate, AStallRestartsTheTimelineWithoutABurst)
{
    for (double hz : {60.0, 120.0, 144.0}) {
        rl::FrameGate gate;
        gate.Reset(kPeriod);
        std::vector<double> ticks = Ticks(hz, 2.0);
        const std::vector<double> after = Ticks(hz, 2.0, 7.0);
        ticks.insert(ticks.end(), after.begin(), after.end());
        const std::vector<double> frames = RunTicks(gate, ticks);
        EXPECT_EQ(gate.Restarts(), 1u) << hz << " Hz";
        EXPECT_EQ(std::count(frames.begin(), frames.end(), 7.0), 1) << hz << " Hz";
        // The two seconds after the stall run as many frames as the two before it.
        const auto before =
            std::count_if(frames.begin(), frames.end(), [](double t) { return t < 7.0; });
        EXPECT_EQ(before * 2, long(frames.size())) << hz << " Hz";
        EXPECT_LE(MostFramesInAnySecond(frames), 61) << hz << " Hz";
        for (size_t i = 1; i < frames.size(); i++)
            EXPECT_GT(frames[i] - frames[i - 1], kPeriod / 2) << hz << " Hz, frame " << i;
    }
}

TEST(FrameGate, NoTargetRunsEveryTick)
{
    rl::FrameGate gate;
    gate.Reset(0.0);
    const std::vector<double> ticks = Ticks(240.0, 1.0);
    EXPECT_EQ(RunTicks(gate, ticks).size(), ticks.size());
}

} // namespace
