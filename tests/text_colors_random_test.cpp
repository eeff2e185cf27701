// Fade, ColorFromHSV and the random generator; no window.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "random/random.h"
#include "raylib_tools.h"
#include "scene_tables.h"

namespace {

void ExpectColor(Color got, Color want)
{
    EXPECT_EQ(got.r, want.r);
    EXPECT_EQ(got.g, want.g);
    EXPECT_EQ(got.b, want.b);
    EXPECT_EQ(got.a, want.a);
}

// The wave bars' alpha factors.
TEST(Fade, BarAlphaTable)
{
    for (const tables::Bar &bar : tables::kBars) {
        SCOPED_TRACE(bar.factor);
        Color want = tables::kCanvasFill;
        want.a = bar.alpha;
        ExpectColor(Fade(tables::kCanvasFill, bar.factor), want);
    }
}

// The byte is truncated, not rounded, and the factor clamped to 0..1 first. The
// fading actor's first and last drawn alphas (252.83 and 3.57 before truncation)
// are among the cases.
TEST(Fade, TruncatesClampsAndKeepsColour)
{
    struct Case {
        float alpha;
        unsigned char byte;
    } cases[] = {{-0.5f, 0},         {0.0f, 0},   {0.5f, 127}, {0.9915f, 252},
                 {0.0140009243f, 3}, {1.0f, 255}, {1.5f, 255}, {NAN, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.alpha);
        ExpectColor(Fade(Color{1, 2, 3, 4}, c.alpha), Color{1, 2, 3, c.byte});
    }
}

TEST(ColorFromHSV, HueCircle)
{
    for (const tables::Hue &h : tables::kHues) {
        SCOPED_TRACE(h.hue);
        ExpectColor(ColorFromHSV(h.hue, 1.0f, 1.0f), h.color);
    }
    // Hues outside 0..360 wrap around the circle.
    struct Case {
        float hue, same;
    } wrapped[] = {{420.0f, 60.0f}, {-60.0f, 300.0f}, {-270.0f, 90.0f}};
    for (const Case &c : wrapped) {
        SCOPED_TRACE(c.hue);
        ExpectColor(ColorFromHSV(c.hue, 1.0f, 1.0f), tables::HueColor(c.same));
    }
}

TEST(ColorFromHSV, SaturationAndValue)
{
    ExpectColor(ColorFromHSV(200.0f, 0.0f, 1.0f), Color{255, 255, 255, 255});
    ExpectColor(ColorFromHSV(0.0f, 1.0f, 0.5f), Color{127, 0, 0, 255});
    ExpectColor(ColorFromHSV(0.0f, 0.5f, 1.0f), Color{255, 127, 127, 255});
    ExpectColor(ColorFromHSV(120.0f, 1.0f, 0.0f), Color{0, 0, 0, 255});
    // Out-of-range saturation and value are clamped rather than wrapping the bytes.
    ExpectColor(ColorFromHSV(0.0f, 2.0f, 3.0f), Color{255, 0, 0, 255});
    ExpectColor(ColorFromHSV(0.0f, -1.0f, -1.0f), Color{0, 0, 0, 255});
}

// The generator is PCG32: its published first outputs for state 42, sequence 54.
TEST(Random, MatchesReferenceGenerator)
{
    rl::SeedRandom(42u, 54u);
    const unsigned int want[6] = {0xa15c02b7u, 0x7b47f409u, 0xba1d3330u,
                                  0x83d2f293u, 0xbfa4784bu, 0xcbed606eu};
    for (unsigned int w : want) EXPECT_EQ(rl::NextRandom32(), w);
}

std::vector<int> Draws(unsigned int seed, int count, int min, int max)
{
    SetRandomSeed(seed);
    std::vector<int> values;
    for (int i = 0; i < count; i++) values.push_back(GetRandomValue(min, max));
    return values;
}

TEST(Random, SameSeedSameSequence)
{
    EXPECT_EQ(Draws(7, 100, 0, 720), Draws(7, 100, 0, 720));
    EXPECT_NE(Draws(7, 100, 0, 720), Draws(8, 100, 0, 720));
}

TEST(Random, ClosedRangeCoversBothEnds)
{
    struct Case {
        int min, max, low, high; // arguments, and the range they mean
    } cases[] = {{0, 1, 0, 1},
                 {20, 40, 20, 40},
                 {250, 600, 250, 600},
                 {-3, 3, -3, 3},
                 {3, -3, -3, 3},
                 {5, 5, 5, 5},
                 {-2147483647 - 1, -2147483647, -2147483647 - 1, -2147483647}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max);
        std::vector<int> values = Draws(1, 20000, c.min, c.max);
        bool sawLow = false, sawHigh = false;
        for (int v : values) {
            ASSERT_GE(v, c.low);
            ASSERT_LE(v, c.high);
            sawLow |= v == c.low;
            sawHigh |= v == c.high;
        }
        EXPECT_TRUE(sawLow);
        EXPECT_TRUE(sawHigh);
    }
}

TEST(Random, WholeIntRange)
{
    std::vector<int> values = Draws(3, 2000, -2147483647 - 1, 2147483647);
    bool negative = false, positive = false;
    for (int v : values) {
        negative |= v < 0;
        positive |= v > 0;
    }
    EXPECT_TRUE(negative && positive);
}

// Each of ten values comes up about equally often (fixed seed: the counts are fixed).
TEST(Random, EvenOverTheRange)
{
    int counts[10] = {};
    for (int v : Draws(11, 100000, 0, 9)) counts[v]++;
    for (int i = 0; i < 10; i++) {
        EXPECT_GT(counts[i], 9500) << i;
        EXPECT_LT(counts[i], 10500) << i;
    }
}

} // namespace
