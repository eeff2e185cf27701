// The actor pool: spawns and their random draws, walking, the walk cycle, the fade
// and the release of a slot, and the pool's invariants over a long run.
#include <algorithm>
#include <cstring>

#include "reliability_invariants.h"
#include "scene_fixture.h"

namespace {

// The five draws of one spawn, in their documented order: y and x by UpdateActors,
// then life, speed and direction by SpawnActor.
struct SpawnDraw {
    int y, x, life, speed, direction;
};

SpawnDraw DrawSpawn()
{
    SpawnDraw d;
    d.y = GetRandomValue(0, 120) + 40;
    d.x = GetRandomValue(0, 720);
    d.life = GetRandomValue(250, 600);
    d.speed = GetRandomValue(20, 40);
    d.direction = GetRandomValue(0, 1);
    return d;
}

float SpeedOf(const SpawnDraw &d)
{
    const float speed = (float)d.speed / 100.0f;
    return d.direction != 0 ? -speed : speed;
}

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
    const SpawnDraw spawns[2] = {DrawSpawn(), DrawSpawn()};
    SetRandomSeed(kSeed);
    const long long before = rec::RandomCalls();

    RunFrame();

    EXPECT_EQ(rec::RandomCalls() - before, 10);
    EXPECT_EQ(LiveActors(), 2);
    EXPECT_FALSE(actors[0].active);
    std::vector<rec::Call> drawn = ActorCalls();
    ASSERT_EQ(drawn.size(), 2u);
    for (int k = 0; k < 2; k++) {
        SCOPED_TRACE(testing::Message() << "spawn " << k + 1);
        const SpawnDraw &d = spawns[k];
        const Actor &a = actors[1 + k];
        EXPECT_EQ(a.state, ACTOR_WALKING);
        EXPECT_EQ(a.life, d.life);
        EXPECT_EQ(a.vx, SpeedOf(d));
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
    float x = actors[1].x;
    const float vx = actors[1].vx;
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
// tint alphas 252, 250, ... 3; the 117th fading update frees the slot, and this
// update's first spawn takes it with a position of its own.
TEST_F(SceneTest, FadeThenFreedSlotReusedInTheSameUpdate)
{
    SpawnActor(100, 50); // slot 1; draws life, speed, direction
    actors[1].life = 1;

    std::vector<int> alphas;
    int updates = 0;
    float alpha = 1.0f; // each fading step: in double, stored as float
    for (;;) {
        if (actors[1].state == ACTOR_FADING && (double)(float)(actors[1].alpha - 0.0085) < 0.01) {
            actors[1].lift = 7.0f; // a leftover the next occupant must not inherit
            break;
        }
        UpdateActors();
        updates++;
        ASSERT_TRUE(actors[1].active);
        if (updates > 1) alpha = (float)((double)alpha - 0.0085);
        ASSERT_EQ(actors[1].alpha, alpha) << "update " << updates;
        rec::ClearCalls();
        DrawActor(1);
        alphas.push_back(rec::CallAt(0).color.a);
        ASSERT_LT(updates, 1000);
    }
    ASSERT_EQ(alphas.size(), 117u);
    EXPECT_EQ(alphas[0], 255); // life reached 0 in this update
    const int firstFade[6] = {252, 250, 248, 246, 244, 241};
    for (int k = 0; k < 6; k++) EXPECT_EQ(alphas[1 + k], firstFade[k]) << "fading frame " << k + 1;
    for (size_t k = 2; k < alphas.size(); k++) {
        const int step = alphas[k - 1] - alphas[k];
        EXPECT_TRUE(step == 2 || step == 3) << "fading frame " << k << ": " << step;
    }
    EXPECT_EQ(alphas.back(), 3);

    UpdateActors(); // the 117th fading update
    const Actor &a = actors[1];
    EXPECT_TRUE(a.active);
    EXPECT_EQ(a.state, ACTOR_WALKING);
    EXPECT_EQ(a.alpha, 1.0f);
    EXPECT_EQ(a.lift, 0.0f);
    EXPECT_EQ(a.frame, 0);
    EXPECT_EQ(a.frameTimer, 0);

    // Replay the generator up to this update's first spawn.
    SetRandomSeed(kSeed);
    GetRandomValue(250, 600);
    GetRandomValue(20, 40);
    GetRandomValue(0, 1);
    for (int u = 0; u < updates; u++) {
        DrawSpawn();
        DrawSpawn();
    }
    const SpawnDraw reuse = DrawSpawn();
    EXPECT_EQ(a.x, (float)reuse.x);
    EXPECT_EQ(a.y, (float)reuse.y);
    EXPECT_EQ(a.life, reuse.life);
    EXPECT_EQ(a.vx, SpeedOf(reuse));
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
    const int next[3] = {GetRandomValue(250, 600), GetRandomValue(20, 40), GetRandomValue(0, 1)};

    SetRandomSeed(kSeed);
    for (int k = 0; k < 2; k++) {
        GetRandomValue(0, 120);
        GetRandomValue(0, 720);
    }
    EXPECT_EQ(next[0], GetRandomValue(250, 600));
    EXPECT_EQ(next[1], GetRandomValue(20, 40));
    EXPECT_EQ(next[2], GetRandomValue(0, 1));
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
