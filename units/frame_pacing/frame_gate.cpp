// frame_gate.cpp - see frame_gate.h.
#include "frame_pacing/frame_gate.h"

namespace rl {

bool FrameGate::Due(double now)
{
    if (period <= 0) return true;
    if (!started) {
        started = true;
        deadline.last = now;
        return true;
    }
    // Just under half a period: ticks jittering by up to 4 ms around 60 Hz all run,
    // and at 120 Hz the tick half a period after a restart does not run a second frame.
    const double window = 0.49 * period;
    if (now < deadline.Next(period) - window) return false;
    if (!deadline.Advance(now, period, window)) restarts++;
    return true;
}

} // namespace rl
