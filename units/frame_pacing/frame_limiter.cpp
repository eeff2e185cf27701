// frame_limiter.cpp - the frame limiter and the monotonic clock it runs on (on
// Windows, the clock is windows_clock.cpp's).
#include "frame_pacing/frame_limiter.h"

#if !defined(_WIN32)
#if !defined(__EMSCRIPTEN__)
#include <sys/prctl.h>
#endif
#include <time.h>
#endif

#include <algorithm>

namespace rl {
#if !defined(_WIN32)
namespace {

class Monotonic final : public FrameClock {
  public:
    double Now() override
    {
        timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
    }

    void SleepUntil(double when) override
    {
        timespec ts;
        ts.tv_sec = time_t(when);
        ts.tv_nsec = long((when - double(ts.tv_sec)) * 1e9);
        if (ts.tv_nsec >= 1000000000L) {
            ts.tv_sec++;
            ts.tv_nsec -= 1000000000L;
        }
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0) {
            // Interrupted by a signal: sleep on to the same absolute time.
        }
    }
};

} // namespace

FrameClock &MonotonicClock()
{
    static Monotonic clock;
    return clock;
}

void UseFineTimerSlack()
{
#if !defined(__EMSCRIPTEN__) // a browser has no timer slack to set, and never sleeps here
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#endif
}
#endif

void FrameLimiter::EndFrame(bool wait)
{
    stats.frames++;
    if (!wait || target <= 0) return;

    double now = clock.Now();
    if (!deadline.Advance(now, target, 0.0)) {
        // Late: this frame is not waited for; the next one gets a full period.
        stats.lateFrames++;
        return;
    }

    const double wakeAt = deadline.last - margin;
    if (wakeAt > now) {
        clock.SleepUntil(wakeAt);
        double woke = clock.Now();
        double over = woke - wakeAt;
        stats.sleepSeconds += woke - now;
        oversleep = std::max(over, oversleep * 0.9);
        margin = std::clamp(oversleep + 0.00005, 0.0001, 0.0006);
        now = woke;
    }

    double spinStart = now;
    while (now < deadline.last) now = clock.Now();
    stats.spinSeconds += now - spinStart;
}

} // namespace rl
