// The canvas pass (fill, figures, letters, masks) and the shader pass.
#include "scene_fixture.h"
#include "scene_tables.h"

namespace {

using tables::kLetters;

// The three letter draws of the last frame.
std::vector<rec::Call> LetterCalls()
{
    std::vector<rec::Call> letters;
    for (int i = 0; i < rec::CallCount(); i++) {
        if (rec::CallAt(i).kind == rec::CALL_DRAW_TEXTURE_REC) letters.push_back(rec::CallAt(i));
    }
    return letters;
}

// The ten masks: the last ten rectangles before EndTextureMode.
std::vector<rec::Call> MaskCalls()
{
    int end = 0;
    while (rec::CallAt(end).kind != rec::CALL_END_TEXTURE_MODE) end++;
    std::vector<rec::Call> masks;
    for (int i = end - 10; i < end; i++) masks.push_back(rec::CallAt(i));
    return masks;
}

// Rest line 96 - H/2 in integers, H read from the loaded image; in frame 1
// (sceneClock 2) the tops are B+1, B+16 and B+27, and the masks frame them.
TEST_F(SceneTest, LettersAndMasksOfFrameOne)
{
    struct Case {
        int maskHeight;
        int rest;
    };
    const Case cases[] = {{70, 61}, {71, 61}, {0, 96}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mask height " << c.maskHeight);
        StartWithMask(c.maskHeight);
        RunFrame();

        int top[3];
        for (int k = 0; k < 3; k++) top[k] = c.rest + tables::kLetterRiseFrameOne[k];
        std::vector<rec::Call> letters = LetterCalls();
        ASSERT_EQ(letters.size(), 3u);
        for (int k = 0; k < 3; k++) {
            EXPECT_EQ(letters[k].id, maskTexture.id); // 0 when the image failed to load
            EXPECT_EQ(letters[k].source.x, kLetters[k].source.x);
            EXPECT_EQ(letters[k].source.y, kLetters[k].source.y);
            EXPECT_EQ(letters[k].source.width, kLetters[k].source.width);
            EXPECT_EQ(letters[k].source.height, kLetters[k].source.height);
            EXPECT_EQ(letters[k].position.x, kLetters[k].canvasX);
            EXPECT_EQ(letters[k].position.y, (float)top[k]);
            EXPECT_EQ(letters[k].color, (WHITE));
        }

        const int want[10][4] = {
            {0, 0, 20, 480},
            {121, 0, 10, 480},
            {231, 0, 10, 480},
            {336, 0, 64, 480},
            {20, 0, 101, top[0]},
            {131, 0, 100, top[1]},
            {240, 0, 96, top[2]},
            {20, top[0] + 69, 101, 480},
            {131, top[1] + 69, 100, 480},
            {240, top[2] + 69, 96, 480},
        };
        std::vector<rec::Call> masks = MaskCalls();
        for (int m = 0; m < 10; m++) {
            SCOPED_TRACE(testing::Message() << "mask " << m + 1);
            ASSERT_EQ(masks[m].kind, rec::CALL_DRAW_RECTANGLE);
            EXPECT_EQ(masks[m].x, want[m][0]);
            EXPECT_EQ(masks[m].y, want[m][1]);
            EXPECT_EQ(masks[m].width, want[m][2]);
            EXPECT_EQ(masks[m].height, want[m][3]);
            EXPECT_EQ(masks[m].color, tables::kBackdrop);
        }
    }
}

// The image's height is read every frame, not once.
TEST_F(SceneTest, RestLineFollowsTheImageHeightEachFrame)
{
    RunFrame();
    EXPECT_EQ(LetterCalls()[0].position.y, 62.0f);
    maskTexture.height = 0;
    RunFrame(); // sceneClock 4: 30 sin(4 deg) = 2.09
    EXPECT_EQ(LetterCalls()[0].position.y, 98.0f);
}

// Letter 3 reaches its lowest top row B+30 at sceneClock 26, letter 2 at 58 and
// letter 1 at 90, and at no other clock of the first half swing.
TEST_F(SceneTest, LettersReachTheirLowestPointsInTurn)
{
    const double lowest[3] = {90.0, 58.0, 26.0};
    int lowCount[3] = {0, 0, 0};
    for (int n = 1; n <= 90; n++) {
        RunFrame();
        std::vector<rec::Call> letters = LetterCalls();
        for (int k = 0; k < 3; k++) {
            SCOPED_TRACE(testing::Message() << "sceneClock " << sceneClock << " letter " << k + 1);
            EXPECT_GE(letters[k].position.y, 61.0f - 30.0f);
            EXPECT_LE(letters[k].position.y, 61.0f + 30.0f);
            const bool isLowest = letters[k].position.y == 91.0f;
            EXPECT_EQ(isLowest, sceneClock == lowest[k]);
            lowCount[k] += isLowest;
        }
    }
    for (int k = 0; k < 3; k++) EXPECT_EQ(lowCount[k], 1) << "letter " << k + 1;
}

// Pass order inside the canvas: fill, the active figures, letters, masks.
TEST_F(SceneTest, CanvasPassOrder)
{
    RunFrame();
    int i = 2 + 108;
    ASSERT_EQ(rec::CallAt(i).kind, rec::CALL_BEGIN_TEXTURE_MODE);
    EXPECT_EQ(rec::CallAt(i).id, canvas.id);
    const rec::Call &fill = rec::CallAt(++i);
    ASSERT_EQ(fill.kind, rec::CALL_DRAW_RECTANGLE);
    EXPECT_EQ(fill.x, 0);
    EXPECT_EQ(fill.y, 0);
    EXPECT_EQ(fill.width, 720);
    EXPECT_EQ(fill.height, 480);
    EXPECT_EQ(fill.color, tables::kCanvasFill);
    for (int a = 0; a < 2; a++) {
        EXPECT_EQ(rec::CallAt(++i).kind, rec::CALL_DRAW_TEXTURE_PRO);
        EXPECT_EQ(rec::CallAt(i).id, actorSheet.id);
    }
    for (int k = 0; k < 3; k++) EXPECT_EQ(rec::CallAt(++i).kind, rec::CALL_DRAW_TEXTURE_REC);
    for (int m = 0; m < 10; m++) EXPECT_EQ(rec::CallAt(++i).kind, rec::CALL_DRAW_RECTANGLE);
    EXPECT_EQ(rec::CallAt(++i).kind, rec::CALL_END_TEXTURE_MODE);
}

// The quad takes the canvas texture's stored size: 2w × 2h from the top-left,
// source height negated.
TEST_F(SceneTest, ShaderPassUsesTheCanvasTextureSize)
{
    struct Case {
        int w, h;
    };
    const Case cases[] = {{720, 480}, {640, 400}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        canvas.texture.width = c.w;
        canvas.texture.height = c.h;
        RunFrame();
        int i = 0;
        while (rec::CallAt(i).kind != rec::CALL_END_TEXTURE_MODE) i++;
        ASSERT_EQ(rec::CallAt(++i).kind, rec::CALL_BEGIN_SHADER_MODE);
        EXPECT_EQ(rec::CallAt(i).id, colorMaskShader.id);
        const rec::Call &quad = rec::CallAt(++i);
        ASSERT_EQ(quad.kind, rec::CALL_DRAW_TEXTURE_PRO);
        EXPECT_EQ(quad.id, canvas.texture.id);
        EXPECT_EQ(quad.source.x, 0.0f);
        EXPECT_EQ(quad.source.y, 0.0f);
        EXPECT_EQ(quad.source.width, (float)c.w);
        EXPECT_EQ(quad.source.height, (float)-c.h);
        EXPECT_EQ(quad.dest.x, 0.0f);
        EXPECT_EQ(quad.dest.y, 0.0f);
        EXPECT_EQ(quad.dest.width, (float)(2 * c.w));
        EXPECT_EQ(quad.dest.height, (float)(2 * c.h));
        EXPECT_EQ(quad.origin.x, 0.0f);
        EXPECT_EQ(quad.origin.y, 0.0f);
        EXPECT_EQ(quad.rotation, 0.0f);
        EXPECT_EQ(quad.color, (WHITE));
        EXPECT_EQ(rec::CallAt(++i).kind, rec::CALL_END_SHADER_MODE);
    }
}

// Every active slot is drawn, wherever it stands, and slot 0 is tested too.
TEST_F(SceneTest, EveryActiveSlotIsDrawnInIndexOrder)
{
    const int slots[] = {0, 5, 1919};
    SpawnActor(0, 0);
    const Actor walker = actors[1];
    ResetActor(1);
    for (int s : slots) {
        actors[s] = walker;
        actors[s].x = 1000.0f + s; // far outside the visible quarter
        actors[s].life = 100000;
    }
    rec::ClearCalls();
    for (int i = 0; i < MAX_ACTORS; i++) {
        if (actors[i].active) DrawActor(i);
    }
    ASSERT_EQ(rec::CallCount(), 3);
    for (int k = 0; k < 3; k++) EXPECT_EQ(rec::CallAt(k).dest.x, 1000.0f + slots[k]);

    // The same through the frame: the three, then the two new spawns in slots 1 and 2.
    RunFrame();
    std::vector<float> drawnX;
    for (int i = 0; i < rec::CallCount(); i++) {
        const rec::Call &c = rec::CallAt(i);
        if (c.kind == rec::CALL_DRAW_TEXTURE_PRO && c.id == actorSheet.id)
            drawnX.push_back(c.dest.x);
    }
    ASSERT_EQ(drawnX.size(), 5u);
    EXPECT_EQ(drawnX[0], actors[0].x);
    EXPECT_EQ(drawnX[1], actors[1].x);
    EXPECT_EQ(drawnX[2], actors[2].x);
    EXPECT_EQ(drawnX[3], actors[5].x);
    EXPECT_EQ(drawnX[4], actors[1919].x);
}

} // namespace
