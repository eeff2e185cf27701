// deadline.h - the one deadline rule of frame pacing, shared by the frame limiter
// (a desktop frame waits for its deadline) and the frame gate (a browser tick runs a
// frame once its deadline has come).
//
// Deadlines lie whole periods apart, so the errors of sleeps and ticks never add up.
// A frame that happens more than `tolerance` past its deadline restarts the timeline
// from that moment instead: late frames are never made up for with a burst.
#ifndef UNIT_FRAME_PACING_DEADLINE_H
#define UNIT_FRAME_PACING_DEADLINE_H

namespace rl {

struct Deadline {
    double last = 0; // the deadline the last frame kept, in seconds on the pacing clock

    double Next(double period) const { return last + period; }

    // The next frame happened at `now`. true: it kept its deadline, which becomes
    // `last`. false: it was more than `tolerance` late, and the timeline restarts
    // from `now`.
    bool Advance(double now, double period, double tolerance)
    {
        const double next = last + period;
        const bool kept = now - next <= tolerance;
        last = kept ? next : now;
        return kept;
    }
};

} // namespace rl

#endif
