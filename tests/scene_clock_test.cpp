// The scene clock, the drift and the tile grid, frame by frame through RunFrame.
#include <cmath>

#include "scene_fixture.h"
#include "scene_tables.h"

namespace {

TEST(SceneConstants, DegToRadIsSinglePrecisionPiOver180)
{
    EXPECT_EQ(DEG_TO_RAD, 0.01745329238474369);
    EXPECT_EQ(DEG_TO_RAD, (double)(float)(3.14159265358979323846 / 180.0));
    EXPECT_LT(DEG_TO_RAD, 3.14159265358979323846 / 180.0);
}

// What each layer sees in frame n (the tile grid: the drift values of the previous
// frame; the later layers: this frame's clock step).
struct FrameState {
    int frame;
    double shiftX, shiftY, angle; // seen by the tile grid
    double clock;
    int offset;
    float hue;
};

const FrameState kStates[] = {
    {1, 0.0, 0.0, 0.0, 2.0, 4, 0.25f},
    {2, 0.5, 63.5, 1.0, 4.0, 8, 0.5f},
    {128, 63.5, 0.5, 127.0, 256.0, 512, 32.0f},
    {129, 0.0, 64.0, 128.0, 258.0, 516, 32.25f}, // both shifts wrap
    {130, 0.5, 63.5, 129.0, 260.0, 520, 32.5f},
    {1440, 15.5, 48.5, 1439.0, 2880.0, 5760, 360.0f},  // hue reaches 360 itself
    {1441, 16.0, 48.0, 1440.0, 2882.0, 5764, 0.25f},   // then wraps; angle not reduced
    {3500, 21.5, 42.5, 3499.0, 7000.0, 14000, 155.0f}, // offset reaches 14000 itself
    {3501, 22.0, 42.0, 3500.0, 7002.0, 4, 155.25f},    // then wraps to 4
};

TEST_F(SceneTest, StateSeenByEachLayerFrameByFrame)
{
    int n = 0;
    for (const FrameState &want : kStates) {
        while (n < want.frame) {
            RunFrame();
            n++;
        }
        SCOPED_TRACE(testing::Message() << "frame " << n);

        // The first call after ClearBackground is the top-left tile: centre at
        // (shiftX - 32, shiftY - 32).
        const rec::Call &tile = rec::CallAt(2);
        ASSERT_EQ(tile.kind, rec::CALL_DRAW_TEXTURE_PRO);
        EXPECT_EQ(tile.dest.x, (float)(want.shiftX - 32.0));
        EXPECT_EQ(tile.dest.y, (float)(want.shiftY - 32.0));
        EXPECT_EQ(tile.rotation, (float)want.angle);

        EXPECT_EQ(sceneClock, want.clock);
        EXPECT_EQ(scrollOffset, want.offset);
        EXPECT_EQ(scrollHue, want.hue);
        const rec::Call &text = rec::CallAt(CallsOf(rec::CALL_DRAW_TEXT_EX).at(0));
        EXPECT_EQ(text.position.x, (float)-want.offset);

        // The drift step has run after EndDrawing: the next frame's grid values.
        EXPECT_EQ(tileAngle, want.angle + 1.0);
    }
}

TEST_F(SceneTest, ShiftsNeverTakeTheirWrapValues)
{
    for (int n = 1; n <= 300; n++) {
        RunFrame();
        ASSERT_GE(tileShiftX, 0.0);
        ASSERT_LT(tileShiftX, 64.0);
        ASSERT_GT(tileShiftY, 0.0);
        ASSERT_LE(tileShiftY, 64.0);
        ASSERT_GT(scrollOffset, 0);
        ASSERT_GT(scrollHue, 0.0f);
    }
}

// Frames 1 and 2: 108 tiles, rows outer and columns inner, centred on the lattice.
TEST_F(SceneTest, TileGridOfFirstTwoFrames)
{
    struct Case {
        float firstX, firstY, rotation;
    };
    const Case cases[] = {{-32.0f, -32.0f, 0.0f}, {-31.5f, 31.5f, 1.0f}};
    for (const Case &c : cases) {
        RunFrame();
        SCOPED_TRACE(testing::Message() << "frame " << tileAngle);
        ASSERT_EQ(rec::CallAt(0).kind, rec::CALL_BEGIN_DRAWING);
        ASSERT_EQ(rec::CallAt(1).kind, rec::CALL_CLEAR_BACKGROUND);
        EXPECT_EQ(rec::CallAt(1).color, tables::kBackdrop);
        for (int row = 0; row < 9; row++) {
            for (int col = 0; col < 12; col++) {
                const rec::Call &call = rec::CallAt(2 + row * 12 + col);
                SCOPED_TRACE(testing::Message() << "row " << row << " col " << col);
                ASSERT_EQ(call.kind, rec::CALL_DRAW_TEXTURE_PRO);
                EXPECT_EQ(call.id, tileTexture.id);
                EXPECT_EQ(call.source.x, 0.0f);
                EXPECT_EQ(call.source.y, 0.0f);
                EXPECT_EQ(call.source.width, 64.0f);
                EXPECT_EQ(call.source.height, 64.0f);
                EXPECT_EQ(call.dest.x, c.firstX + 64.0f * col);
                EXPECT_EQ(call.dest.y, c.firstY + 64.0f * row);
                EXPECT_EQ(call.dest.width, 64.0f);
                EXPECT_EQ(call.dest.height, 64.0f);
                EXPECT_EQ(call.origin.x, 32.0f);
                EXPECT_EQ(call.origin.y, 32.0f);
                EXPECT_EQ(call.rotation, c.rotation);
                EXPECT_EQ(call.color, (WHITE));
            }
        }
        // No thirteenth column, no tenth row: the canvas pass follows.
        EXPECT_EQ(rec::CallAt(2 + 108).kind, rec::CALL_BEGIN_TEXTURE_MODE);
    }
}

// The angle reaches the grid unreduced, as a float.
TEST_F(SceneTest, TileAngleIsNotReduced)
{
    tileAngle = 719.0;
    RunFrame();
    EXPECT_EQ(rec::CallAt(2).rotation, 719.0f);
    EXPECT_EQ(tileAngle, 720.0);
}

} // namespace
