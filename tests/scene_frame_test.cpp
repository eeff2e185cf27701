// The order of one frame's calls, through the recording layer.
#include "scene_fixture.h"

namespace {

using rec::CallKind;

struct CallRun {
    CallKind kind;
    int count;
};

// Frame 1, with the two figures spawned in it.
const CallRun kFrameOne[] = {
    {rec::CALL_BEGIN_DRAWING, 1},      {rec::CALL_CLEAR_BACKGROUND, 1},
    {rec::CALL_DRAW_TEXTURE_PRO, 108},                                // tile grid
    {rec::CALL_BEGIN_TEXTURE_MODE, 1}, {rec::CALL_DRAW_RECTANGLE, 1}, // canvas fill
    {rec::CALL_DRAW_TEXTURE_PRO, 2},                                  // figures
    {rec::CALL_DRAW_TEXTURE_REC, 3},                                  // letters
    {rec::CALL_DRAW_RECTANGLE, 10},                                   // masks
    {rec::CALL_END_TEXTURE_MODE, 1},   {rec::CALL_BEGIN_SHADER_MODE, 1},
    {rec::CALL_DRAW_TEXTURE_PRO, 1},                                   // the canvas at 2x
    {rec::CALL_END_SHADER_MODE, 1},    {rec::CALL_DRAW_RECTANGLE, 10}, // wave bars
    {rec::CALL_DRAW_TEXT_EX, 1},                                       // scroller
    {rec::CALL_END_DRAWING, 1},
};

TEST_F(SceneTest, FrameOneCallOrder)
{
    RunFrame();
    int i = 0;
    for (const CallRun &run : kFrameOne) {
        for (int k = 0; k < run.count; k++, i++) {
            ASSERT_LT(i, rec::CallCount());
            ASSERT_EQ(rec::CallAt(i).kind, run.kind)
                << "call " << i << " is " << rec::CallKindName(rec::CallAt(i).kind) << ", wanted "
                << rec::CallKindName(run.kind);
        }
    }
    EXPECT_EQ(rec::CallCount(), i);
    EXPECT_EQ(rec::DroppedCalls(), 0);
    EXPECT_EQ(rec::CallsOutsideFrame(), 0);
}

// Later frames: one pair of Begin/End for the frame, texture mode and shader mode
// nested and closed before the bars; one figure draw per live actor; nothing drawn
// outside the frame.
TEST_F(SceneTest, EveryFrameHasTheSameShape)
{
    for (int n = 1; n <= 400; n++) {
        RunFrame();
        const int live = LiveActors();
        ASSERT_EQ(rec::DroppedCalls(), 0);
        ASSERT_EQ(rec::CallCount(), 143 - 2 + live) << "frame " << n;
        ASSERT_EQ(rec::CallAt(2 + 108 + 2 + live).kind, rec::CALL_DRAW_TEXTURE_REC)
            << "frame " << n;
        ASSERT_EQ(rec::CallAt(rec::CallCount() - 1).kind, rec::CALL_END_DRAWING);
    }
    EXPECT_EQ(rec::CallsOutsideFrame(), 0);
}

} // namespace
