// frame_limiter.h - holds each frame to its share of the target frame rate.
//
// Deadlines lie exactly one period apart (deadline.h), so sleep errors never
// accumulate. The limiter sleeps until a margin before the deadline and spins the
// rest. The margin follows the oversleep recently seen (a decaying maximum, capped
// at 0.6 ms), so the spin stays short on an idle machine: a late wake-up costs at
// most a fraction of a millisecond of accuracy, a long spin costs CPU every frame.
// A frame that ends past its deadline is not waited for, and the timeline restarts
// from then.
#ifndef UNIT_FRAME_PACING_FRAME_LIMITER_H
#define UNIT_FRAME_PACING_FRAME_LIMITER_H

#include "raylib.h"

#include "frame_pacing/deadline.h"

namespace rl {

// The limiter's time: a monotonic clock in seconds and a sleep until a time on it.
class FrameClock {
  public:
    virtual ~FrameClock() = default;
    virtual double Now() = 0;
    virtual void SleepUntil(double when) = 0;
};

// CLOCK_MONOTONIC, with clock_nanosleep to an absolute time (on Windows: the
// performance counter, with a waitable timer; windows_clock.cpp).
FrameClock &MonotonicClock();
// A 1 ns timer slack for the calling thread, so the kernel does not batch the
// limiter's wake-ups; InitWindow calls it on the main thread. (On Windows: timers
// of 1 ms or finer, in place of the default 15.6 ms.)
void UseFineTimerSlack();

class FrameLimiter {
  public:
    explicit FrameLimiter(FrameClock &time) : clock(time) {}

    // Seconds per frame; 0 for no limit.
    void SetTarget(double seconds) { target = seconds; }
    double Target() const { return target; }
    // The current frame's period starts now (at start-up, and after a pause).
    void Restart() { deadline.last = clock.Now(); }
    // The end of a frame: counts it and, when wait is set and there is a target,
    // waits for its deadline.
    void EndFrame(bool wait);
    const FramePacingStats &Stats() const { return stats; }

  private:
    FrameClock &clock;
    double target = 0;           // seconds per frame; 0 = no limit
    Deadline deadline;           // last: when the previous frame ended
    double margin = 0.0003;      // how long before the deadline the sleep ends
    double oversleep = 0.0002;   // decaying maximum of recent sleep overshoot
    FramePacingStats stats = {}; // cumulative figures for benchmarks
};

} // namespace rl

#endif
