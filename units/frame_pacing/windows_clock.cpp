// windows_clock.cpp - the frame limiter's clock on Windows: the performance counter
// for the time, a waitable timer for the sleep.
//
// Windows' timers tick every 15.6 ms unless asked otherwise, coarser than a frame of
// 16.7 ms. A high-resolution waitable timer (Windows 10 1803 and later) wakes within
// a fraction of a millisecond and changes nothing for the rest of the system. Where
// there is none, the process asks for a 1 ms timer period (timeBeginPeriod; Windows
// gives it back when the process ends), and the timer is set to end one period early
// and the rest is spun: a wake-up up to a period late still comes in time.
#include "windows_compat/windows_api.h"

#include "frame_pacing/frame_limiter.h"

#include "raylib.h"

namespace rl {
namespace {

// Not in every SDK's headers.
constexpr DWORD kHighResolutionTimer = 0x00000002; // CREATE_WAITABLE_TIMER_HIGH_RESOLUTION

struct WindowsTimer {
    HANDLE handle = nullptr;
    bool highResolution = false;
    double lead = 0; // seconds before the asked time that the timer is set to end
} windowsTimer;

void OpenTimer()
{
    if (windowsTimer.handle) return;
    windowsTimer.handle =
        CreateWaitableTimerExW(nullptr, nullptr, kHighResolutionTimer, TIMER_ALL_ACCESS);
    windowsTimer.highResolution = windowsTimer.handle != nullptr;
    if (windowsTimer.highResolution) {
        TraceLog(LOG_INFO, "TIMER: Sleeping on a high-resolution waitable timer");
        return;
    }
    windowsTimer.handle = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
    const bool finePeriod = timeBeginPeriod(1) == TIMERR_NOERROR;
    windowsTimer.lead = finePeriod ? 0.001 : 0.016;
    TraceLog(LOG_INFO, "TIMER: Sleeping on a waitable timer, timer period %s",
             finePeriod ? "1 ms" : "the system's");
}

class PerformanceCounter final : public FrameClock {
  public:
    PerformanceCounter()
    {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        secondsPerTick = 1.0 / double(frequency.QuadPart);
    }

    double Now() override
    {
        LARGE_INTEGER ticks;
        QueryPerformanceCounter(&ticks);
        return double(ticks.QuadPart) * secondsPerTick;
    }

    void SleepUntil(double when) override
    {
        OpenTimer();
        const double left = when - windowsTimer.lead - Now();
        if (left > 0) {
            LARGE_INTEGER due;
            due.QuadPart = -LONGLONG(left * 1e7); // relative, in 100 ns units
            if (windowsTimer.handle &&
                SetWaitableTimer(windowsTimer.handle, &due, 0, nullptr, nullptr, FALSE)) {
                WaitForSingleObject(windowsTimer.handle, INFINITE);
            } else {
                Sleep(DWORD(left * 1000));
            }
        }
        while (windowsTimer.lead > 0 && Now() < when) {
        }
    }

  private:
    double secondsPerTick = 0;
};

} // namespace

FrameClock &MonotonicClock()
{
    static PerformanceCounter clock;
    return clock;
}

void UseFineTimerSlack()
{
    OpenTimer();
}

} // namespace rl
