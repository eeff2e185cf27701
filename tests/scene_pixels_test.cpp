// Whole frames of the intro through the real layer and the committed assets, read
// back before the swap. Runs under Xvfb.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "intro.h"
#include "scene_reset.h"
#include "scene_tables.h"
#include "test_support.h"

namespace {

constexpr unsigned int kSeed = 4711;

struct Frame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t *At(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
};

void Grab(const unsigned char *rgba, int width, int height, void *user)
{
    Frame *frame = static_cast<Frame *>(user);
    frame->width = width;
    frame->height = height;
    frame->rgba.assign(rgba, rgba + size_t(width) * height * 4);
}

// Everything RunFrame changes, to draw one frame twice.
struct SceneState {
    double clock, shiftX, shiftY, angle;
    int offset;
    float hue;
    std::vector<Actor> pool;
};

SceneState SaveScene()
{
    return {sceneClock,
            tileShiftX,
            tileShiftY,
            tileAngle,
            scrollOffset,
            scrollHue,
            std::vector<Actor>(actors, actors + MAX_ACTORS)};
}

void RestoreScene(const SceneState &s)
{
    sceneClock = s.clock;
    tileShiftX = s.shiftX;
    tileShiftY = s.shiftY;
    tileAngle = s.angle;
    scrollOffset = s.offset;
    scrollHue = s.hue;
    std::copy(s.pool.begin(), s.pool.end(), actors);
}

struct Rgb {
    int r, g, b;
};

// Frame 1's backdrop, unshifted and unturned: inner squares (the tile's inner
// colour as the image drawing stores it) at 16 + 64k to 47 + 64k, ring and gaps in
// the clear colour.
Rgb Lattice(int x, int y)
{
    const bool inner = x % 64 >= 16 && x % 64 <= 47 && y % 64 >= 16 && y % 64 <= 47;
    const Color ring = tables::kBackdrop;
    return inner ? Rgb{24, 35, 61} : Rgb{ring.r, ring.g, ring.b};
}

// Letter tops in canvas rows for the committed 70-row mask image (rest line 61).
struct Tops {
    int top[3];
};
constexpr int kRest = 61;
constexpr Tops kTopsFrameOne = {{kRest + tables::kLetterRiseFrameOne[0],
                                 kRest + tables::kLetterRiseFrameOne[1],
                                 kRest + tables::kLetterRiseFrameOne[2]}};
// sceneClock 300 (frame 150): trunc(61 + 30 sin((300 + phase) deg)) for the phases 0,
// 32 and 64, worked out once: 35.02, 46.92 and 63.09.
constexpr Tops kTopsFrame150 = {{35, 46, 63}};

// The window rectangle of letter box k: canvas pixels doubled.
struct Box {
    int x0, x1, y0, y1;
};

Box LetterBox(int k, const Tops &tops)
{
    const int x0[3] = {40, 262, 482};
    const int x1[3] = {241, 461, 671};
    return {x0[k], x1[k], 2 * tops.top[k], 2 * tops.top[k] + 137};
}

bool InBox(const Box &b, int x, int y)
{
    return x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1;
}

// The first and last rows of letter k's source rectangle in the committed mask image
// that hold anything but the backdrop colour: the rows of its box where it shows.
struct Rows {
    int first = -1, last = -1;
};
Rows LetterRows(int k)
{
    test::Rgba mask;
    EXPECT_TRUE(test::ReadPng(test::SourcePath("gfx/mask.png"), &mask));
    const Rectangle r = tables::kLetters[k].source;
    const Color b = tables::kBackdrop;
    Rows rows;
    for (int y = 0; y < int(r.height); y++) {
        for (int x = int(r.x); x < int(r.x + r.width); x++) {
            const uint8_t *p = mask.At(x, int(r.y) + y);
            if (p[0] != b.r || p[1] != b.g || p[2] != b.b || p[3] != b.a) {
                if (rows.first < 0) rows.first = y;
                rows.last = y;
            }
        }
    }
    return rows;
}

bool SameRgb(const uint8_t *p, Rgb c)
{
    return p[0] == c.r && p[1] == c.g && p[2] == c.b;
}

class ScenePixels : public ::testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        static bool started = false;
        if (started) return;
        started = true;
        // The assets are read relative to the working directory.
        ASSERT_EQ(chdir(INTRO_SOURCE_DIR), 0);
        StartIntro();
        SetVirtualClock(true);
    }

    void SetUp() override { test::ResetScene(kSeed); }

    void TearDown() override { SetFrameReadback(nullptr, nullptr); }

    // Runs one frame and returns what it showed.
    static Frame RunAndGrab()
    {
        Frame frame;
        SetFrameReadback(Grab, &frame);
        RunFrame();
        SetFrameReadback(nullptr, nullptr);
        EXPECT_EQ(frame.width, ScreenWidth);
        EXPECT_EQ(frame.height, ScreenHeight);
        return frame;
    }

    static void RunFrames(int n)
    {
        for (int i = 0; i < n; i++) RunFrame();
    }
};

// Above the bars, frame 1 shows the lattice exactly everywhere outside the three
// letter boxes, and each box shows its letter on exactly the rows its top gives.
TEST_F(ScenePixels, FrameOneLatticeOutsideTheLetterBoxes)
{
    ASSERT_EQ(maskTexture.height, 70);
    const Frame f = RunAndGrab();
    ASSERT_EQ(f.width, ScreenWidth);
    Box boxes[3];
    for (int k = 0; k < 3; k++) boxes[k] = LetterBox(k, kTopsFrameOne);

    int wrong = 0, shown[3] = {0, 0, 0};
    Rows seen[3];
    for (int y = 0; y < 438; y++) {
        for (int x = 0; x < ScreenWidth; x++) {
            int box = -1;
            for (int k = 0; k < 3; k++) {
                if (InBox(boxes[k], x, y)) box = k;
            }
            const bool lattice = SameRgb(f.At(x, y), Lattice(x, y));
            if (box >= 0 && !lattice) {
                shown[box]++;
                if (seen[box].first < 0) seen[box].first = y;
                seen[box].last = y;
            } else if (box < 0 && !lattice && wrong++ < 5) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int(f.At(x, y)[0]) << " "
                              << int(f.At(x, y)[1]) << " " << int(f.At(x, y)[2]);
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    for (int k = 0; k < 3; k++) {
        SCOPED_TRACE(testing::Message() << "letter " << k + 1);
        EXPECT_GT(shown[k], 500);
        const Rows letter = LetterRows(k);
        ASSERT_GE(letter.first, 0);
        EXPECT_EQ(seen[k].first, 2 * (kTopsFrameOne.top[k] + letter.first));
        EXPECT_EQ(seen[k].last, 2 * (kTopsFrameOne.top[k] + letter.last) + 1);
    }
}

// Frame 1's bars over the lattice: rows under no bar keep the lattice; rows under
// exactly one bar show it blended with its alpha. llvmpipe's 8-bit blending may
// round a channel one step away from exact arithmetic, hence the ±1.
TEST_F(ScenePixels, FrameOneBars)
{
    const int *barY = tables::kBarRowsFrameOne;
    const Color fill = tables::kCanvasFill;
    const Frame f = RunAndGrab();
    ASSERT_EQ(f.width, ScreenWidth);
    int wrong = 0;
    for (int y = 438; y < ScreenHeight; y++) {
        int covering = 0, bar = -1;
        for (int j = 0; j < 10; j++) {
            if (y == barY[j] || y == barY[j] + 1) covering++, bar = j;
        }
        if (covering > 1) continue;
        for (int x = 0; x < ScreenWidth; x++) {
            const Rgb under = Lattice(x, y);
            Rgb want = under;
            int tolerance = 0;
            if (covering == 1) {
                const double a = tables::kBars[bar].alpha / 255.0;
                want = {int(fill.r * a + under.r * (1 - a) + 0.5),
                        int(fill.g * a + under.g * (1 - a) + 0.5),
                        int(fill.b * a + under.b * (1 - a) + 0.5)};
                tolerance = 1;
            }
            const uint8_t *p = f.At(x, y);
            const bool ok = std::abs(p[0] - want.r) <= tolerance &&
                            std::abs(p[1] - want.g) <= tolerance &&
                            std::abs(p[2] - want.b) <= tolerance;
            if (!ok && wrong++ < 5) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int(p[0]) << " "
                              << int(p[1]) << " " << int(p[2]) << ", want " << want.r << " "
                              << want.g << " " << want.b;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

// The pixels that differ between the frame and the same frame without figures.
std::vector<std::pair<int, int>> Difference(const Frame &a, const Frame &b)
{
    std::vector<std::pair<int, int>> diff;
    for (int y = 0; y < a.height; y++) {
        for (int x = 0; x < a.width; x++) {
            if (memcmp(a.At(x, y), b.At(x, y), 3) != 0) diff.push_back({x, y});
        }
    }
    return diff;
}

// The figures are seen only through the letters: drawing the same frame without
// the actor sheet changes pixels inside the letter boxes and nowhere else.
TEST_F(ScenePixels, FiguresOnlyInsideTheLetters)
{
    ASSERT_EQ(maskTexture.height, 70);
    RunFrames(149);
    const SceneState before = SaveScene();
    const Frame with = RunAndGrab();
    ASSERT_EQ(sceneClock, 300.0);

    RestoreScene(before);
    const Texture2D sheet = actorSheet;
    actorSheet.id = 0;
    const Frame without = RunAndGrab();
    actorSheet = sheet;
    ASSERT_EQ(with.width, ScreenWidth);
    ASSERT_EQ(without.width, ScreenWidth);

    const std::vector<std::pair<int, int>> diff = Difference(with, without);
    EXPECT_GT(diff.size(), 50u);
    int outside = 0;
    for (auto [x, y] : diff) {
        bool inside = false;
        for (int k = 0; k < 3; k++) inside = inside || InBox(LetterBox(k, kTopsFrame150), x, y);
        if (!inside && outside++ < 5) ADD_FAILURE() << "figure pixel at (" << x << ", " << y << ")";
    }
    EXPECT_EQ(outside, 0);
}

// After the wrap (frame 3501, pen at -4) the first glyph starts at x 722, outside
// the window, and enters by 4 pixels a frame: text pixels lie at x >= 722 - 4m in
// the m-th frame after it, within rows 425 to 456.
TEST_F(ScenePixels, ScrollerEntersFromTheRightAfterTheWrap)
{
    // The state left by frame 3500.
    sceneClock = 7000.0;
    scrollOffset = 14000;
    scrollHue = 155.0f;
    tileShiftX = 22.0;
    tileShiftY = 42.0;
    tileAngle = 3500.0;

    for (int m = 0; m <= 4; m++) {
        SCOPED_TRACE(testing::Message() << "frame " << 3501 + m);
        // Both runs of the frame spawn the same figures.
        const SceneState before = SaveScene();
        SetRandomSeed(kSeed + m);
        const Frame with = RunAndGrab();
        EXPECT_EQ(scrollOffset, 4 + 4 * m);
        const SceneState after = SaveScene();

        RestoreScene(before);
        SetRandomSeed(kSeed + m);
        const unsigned int fontTexture = bubbleFont.texture.id;
        bubbleFont.texture.id = 0;
        const Frame without = RunAndGrab();
        bubbleFont.texture.id = fontTexture;
        RestoreScene(after);
        ASSERT_EQ(with.width, ScreenWidth);
        ASSERT_EQ(without.width, ScreenWidth);

        const std::vector<std::pair<int, int>> diff = Difference(with, without);
        int misplaced = 0;
        for (auto [x, y] : diff) {
            const bool ok = x >= 722 - 4 * m && y >= 425 && y <= 456;
            if (!ok && misplaced++ < 5) ADD_FAILURE() << "text pixel at (" << x << ", " << y << ")";
        }
        EXPECT_EQ(misplaced, 0);
        if (m == 0) {
            EXPECT_TRUE(diff.empty());
        }
        if (m == 4) {
            EXPECT_FALSE(diff.empty());
        }
    }
}

} // namespace
