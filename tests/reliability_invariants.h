// reliability_invariants.h - the scene's invariants after each frame's update: the
// actor pool's per-slot rules and the closed forms of the six scene numbers. Shared
// by the pool test, the long-run test and the by-hand long-run benchmark.
#ifndef RELIABILITY_INVARIANTS_H
#define RELIABILITY_INVARIANTS_H

#include <cmath>
#include <cstdio>
#include <string>

#include "intro.h"
#include "scene_reset.h"

namespace rel {

// The most actors that can be live at once: two spawns a frame, each live for at most
// 600 walking and 117 fading updates.
constexpr int MAX_LIVE_ACTORS = 2 * 717;

inline std::string Problem(const char *format, int a, double b)
{
    char text[160];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// Checks the pool after UpdateActors of frame n; *live receives the live count.
// Returns "" or the first broken rule.
inline std::string CheckPool(long long n, int *live)
{
    *live = 0;
    if (actors[0].active || actors[0].state != ACTOR_IDLE) return "slot 0 was handed out";
    for (int i = 0; i < MAX_ACTORS; i++) {
        const Actor &a = actors[i];
        if (a.active > 1) return Problem("slot %d: active flag %g", i, a.active);
        const bool inUse = a.state == ACTOR_WALKING || a.state == ACTOR_FADING;
        if (a.active != inUse)
            return Problem("slot %d: active flag disagrees with state %g", i, a.state);
        if (!inUse) {
            if (a.state != ACTOR_IDLE) return Problem("slot %d: unknown state %g", i, a.state);
            continue;
        }
        ++*live;
        if (a.lift != 0 || a.vy != 0 || a.angle != 0)
            return Problem("slot %d: lift, vy or angle moved (lift %g)", i, a.lift);
        if (a.frame != 0 && a.frame != 1) return Problem("slot %d: walk cell %g", i, a.frame);
        if (a.frameTimer < 0 || a.frameTimer > 5)
            return Problem("slot %d: frame timer %g", i, a.frameTimer);
        const float speed = std::fabs(a.vx);
        if (!(speed >= 0.195f && speed <= 0.405f)) return Problem("slot %d: speed %g", i, speed);
        if (a.y < 40 || a.y > 160) return Problem("slot %d: y %g outside the spawn band", i, a.y);
        if (a.state == ACTOR_WALKING) {
            if (a.alpha != 1.0f) return Problem("slot %d: walking with alpha %g", i, a.alpha);
            if (a.life < 1 || a.life > 600)
                return Problem("slot %d: walking with life %g", i, a.life);
        } else {
            if (a.life != 0) return Problem("slot %d: fading with life %g", i, a.life);
            if (!(double(a.alpha) >= 0.01 && a.alpha <= 1.0f))
                return Problem("slot %d: fading with alpha %g", i, a.alpha);
        }
    }
    if (*live > MAX_LIVE_ACTORS)
        return Problem("%d actors live, more than the bound %g", *live, MAX_LIVE_ACTORS);
    // Nothing can end in the first 367 frames: exactly two more each frame.
    if (n <= 367 && *live != 2 * n) return Problem("%d actors live in frame %g", *live, double(n));
    return "";
}

// Checks the six scene numbers after the drift step of frame n against their closed forms.
inline std::string CheckSceneNumbers(long long n)
{
    const int frame = int(n);
    if (sceneClock != 2.0 * double(n)) return Problem("frame %d: sceneClock %g", frame, sceneClock);
    if (tileAngle != double(n)) return Problem("frame %d: tileAngle %g", frame, tileAngle);
    if (scrollOffset != 4 * int((n - 1) % 3500 + 1))
        return Problem("frame %d: scrollOffset %g", frame, scrollOffset);
    if (scrollHue != 0.25f * float((n - 1) % 1440 + 1))
        return Problem("frame %d: scrollHue %g", frame, scrollHue);
    const double shift = std::fmod(0.5 * double(n), 64.0);
    if (tileShiftX != shift) return Problem("frame %d: tileShiftX %g", frame, tileShiftX);
    if (tileShiftY != 64.0 - shift) return Problem("frame %d: tileShiftY %g", frame, tileShiftY);
    return "";
}

// The scene update of one frame, without drawing: the pool, the clock step and the
// drift step in RunFrame's order.
inline void UpdateSceneOnly()
{
    UpdateActors();
    AdvanceSceneClock();
    AdvanceTileDrift();
}

} // namespace rel

#endif
