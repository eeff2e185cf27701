// The actor pool: spawns and their random draws, walking, the walk cycle, the fade
// and the release of a slot, and the pool's invariants over a long run.
#include <algorithm>
#include <cstring>

#include "reliability_invariants.h"
#include "scene_fixture.h"
#include "scene_tables.h"

namespace {

// The five draws of one spawn, in their documented order: y and x by UpdateActors,
// then life, speed and direction by SpawnActor; and the vx they make.
struct SpawnDraw {
    int y, x, life, speed, direction;
    float vx;
};

// What the generator gives the scene after SetRandomSeed(SceneTest::kSeed), worked
// out once by drawing GetRandomValue with the documented ranges in the documented
// order: y (0..120, plus 40), x (0..720), life (250..600), speed (20..40, /100) and
// direction (0..1: 1 walks left). Literals, so a change in the order or the ranges of
// the draws, or in the generator, shows.
// The two spawns of frame 1 (draws 1 to 10).
constexpr SpawnDraw kFrameOneSpawns[2] = {
    {48, 207, 588, 28, 1, -0.28f},
    {143, 146, 328, 38, 0, 0.38f},
};
// After SpawnActor's own three draws (life 375, speed 24, direction 1) and 117
// updates of ten draws each: the 118th update's first spawn (draws 1174 to 1178).
constexpr SpawnDraw kSpawnAfter117Updates = {50, 586, 347, 40, 0, 0.40f};
// With every slot taken, an update draws y and x twice (draws 1 to 4); these are
// draws 5 to 7 with the ranges of life, speed and direction.
constexpr int kDrawsAfterFourPositions[3] = {518, 30, 1};

// The actor draws of the last recorded frame.
std::vector<rec::Call> ActorCalls()
{
    std::vector<rec::Call> found;
    for (int i = 0; i < rec::CallCount(); i++) {
        const rec::Call &c = rec::CallAt(i);
        if (c.kind == rec::CALL_DRAW_TEXTURE_PRO && c.id == actorSheet.id) found.push_back(c);
    }
    return found;
}

TEST_F(SceneTest, FirstFrameSpawnsTwoDrawnUnmovedOpaqueInCellZero)
{
    const long long before = rec::RandomCalls();

    RunFrame();

    EXPECT_EQ(rec::RandomCalls() - before, 10);
    EXPECT_EQ(LiveActors(), 2);
    EXPECT_FALSE(actors[0].active);
    std::vector<rec::Call> drawn = ActorCalls();
    ASSERT_EQ(drawn.size(), 2u);
    for (int k = 0; k < 2; k++) {
        SCOPED_TRACE(testing::Message() << "spawn " << k + 1);
        const SpawnDraw &d = kFrameOneSpawns[k];
        const Actor &a = actors[1 + k];
        EXPECT_EQ(a.state, ACTOR_WALKING);
        EXPECT_EQ(a.life, d.life);
        EXPECT_EQ(a.vx, d.vx);
        EXPECT_EQ(a.alpha, 1.0f);

        const rec::Call &c = drawn[k];
        EXPECT_EQ(c.source.x, 0.0f);
        EXPECT_EQ(c.source.y, 0.0f);
        EXPECT_EQ(c.source.width, d.direction != 0 ? -8.0f : 8.0f);
        EXPECT_EQ(c.source.height, 10.0f);
        EXPECT_EQ(c.dest.x, (float)d.x);
        EXPECT_EQ(c.dest.y, (float)d.y);
        EXPECT_EQ(c.dest.width, 8.0f);
        EXPECT_EQ(c.dest.height, 10.0f);
        EXPECT_EQ(c.origin.x, 4.0f);
        EXPECT_EQ(c.origin.y, 10.0f);
        EXPECT_EQ(c.rotation, 0.0f);
        EXPECT_EQ(c.color, (WHITE));
    }
}

// The cell of the first actor in the frame of its spawn and the 13 after it; it
// walks by vx per frame.
TEST_F(SceneTest, WalkCycleOverFourteenFrames)
{
    const float cell[14] = {0, 0, 0, 0, 0, 0, 8, 8, 8, 8, 8, 8, 0, 0};
    RunFrame();
    float x = float(kFrameOneSpawns[0].x);
    const float vx = kFrameOneSpawns[0].vx;
    for (int n = 0; n < 14; n++) {
        if (n > 0) {
            RunFrame();
            x = x + vx;
        }
        const rec::Call first = ActorCalls().at(0);
        EXPECT_EQ(first.source.x, cell[n]) << "frame " << n + 1;
        EXPECT_EQ(first.dest.x, x) << "frame " << n + 1;
    }
}

TEST_F(SceneTest, SourceIsMirroredOnlyWhenWalkingLeft)
{
    struct Case {
        float vx;
        int frame;
        float sourceX, sourceWidth;
    };
    const Case cases[] = {{-0.2f, 0, 0, -8}, {0.4f, 0, 0, 8}, {0.0f, 1, 8, 8}, {-0.4f, 1, 8, -8}};
    for (const Case &c : cases) {
        actors[7].vx = c.vx;
        actors[7].frame = c.frame;
        actors[7].alpha = 0.5f;
        rec::ClearCalls();
        DrawActor(7);
        ASSERT_EQ(rec::CallCount(), 1);
        EXPECT_EQ(rec::CallAt(0).source.x, c.sourceX) << "vx " << c.vx;
        EXPECT_EQ(rec::CallAt(0).source.width, c.sourceWidth) << "vx " << c.vx;
        EXPECT_EQ(rec::CallAt(0).color.a, 127) << "vx " << c.vx;
    }
}

// The update in which life reaches 0 still draws opaque; then 116 fading frames with
// the tint alphas of the fade table; the 117th fading update frees the slot, and this
// update's first spawn takes it with a position of its own.
TEST_F(SceneTest, FadeThenFreedSlotReusedInTheSameUpdate)
{
    SpawnActor(100, 60); // slot 1; draws life, speed, direction
    actors[1].life = 1;
    auto drawnAlpha = [] {
        rec::ClearCalls();
        DrawActor(1);
        return int(rec::CallAt(0).color.a);
    };

    UpdateActors(); // life reaches 0
    ASSERT_EQ(actors[1].state, ACTOR_FADING);
    EXPECT_EQ(drawnAlpha(), 255);
    for (int k = 0; k < tables::kFadeFrames; k++) {
        UpdateActors();
        ASSERT_TRUE(actors[1].active) << "fading frame " << k + 1;
        ASSERT_EQ(actors[1].state, ACTOR_FADING) << "fading frame " << k + 1;
        EXPECT_EQ(drawnAlpha(), tables::kFadeAlpha[k]) << "fading frame " << k + 1;
    }
    actors[1].lift = 7.0f; // a leftover the next occupant must not inherit

    UpdateActors(); // the 117th fading update
    const Actor &a = actors[1];
    const SpawnDraw &reuse = kSpawnAfter117Updates;
    EXPECT_TRUE(a.active);
    EXPECT_EQ(a.state, ACTOR_WALKING);
    EXPECT_EQ(a.alpha, 1.0f);
    EXPECT_EQ(a.lift, 0.0f);
    EXPECT_EQ(a.frame, 0);
    EXPECT_EQ(a.frameTimer, 0);
    EXPECT_EQ(a.x, float(reuse.x));
    EXPECT_EQ(a.y, float(reuse.y));
    EXPECT_EQ(a.life, reuse.life);
    EXPECT_EQ(a.vx, reuse.vx);
}

// With slots 1 to 1919 taken, a spawn changes nothing and draws nothing, so the
// draws that follow take the values the spawn would have used.
TEST_F(SceneTest, FullPoolDrawsNoRandomNumbers)
{
    for (int i = 1; i < MAX_ACTORS; i++) {
        actors[i].active = 1;
        actors[i].state = ACTOR_WALKING;
        actors[i].life = 100000;
    }
    static Actor before[MAX_ACTORS];
    memcpy(before, actors, sizeof actors);
    long long calls = rec::RandomCalls();
    SpawnActor(10, 60);
    EXPECT_EQ(rec::RandomCalls(), calls);
    EXPECT_EQ(memcmp(before, actors, sizeof actors), 0);

    UpdateActors();
    EXPECT_EQ(rec::RandomCalls() - calls, 4); // y and x of both spawns only
    EXPECT_FALSE(actors[0].active);
    EXPECT_EQ(GetRandomValue(250, 600), kDrawsAfterFourPositions[0]);
    EXPECT_EQ(GetRandomValue(20, 40), kDrawsAfterFourPositions[1]);
    EXPECT_EQ(GetRandomValue(0, 1), kDrawsAfterFourPositions[2]);
}

// 20,000 updates of the pool alone: every slot keeps the pool's invariants after
// every update (the shared check of the long run).
TEST_F(SceneTest, PoolInvariantsOverALongRun)
{
    int mostLive = 0;
    for (int n = 1; n <= 20000; n++) {
        UpdateActors();
        int live = 0;
        ASSERT_EQ(rel::CheckPool(n, &live), "") << "frame " << n;
        mostLive = std::max(mostLive, live);
    }
    EXPECT_GT(mostLive, 1000);
}

} // namespace
