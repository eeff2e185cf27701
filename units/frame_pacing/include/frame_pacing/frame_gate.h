// frame_gate.h - the browser's frame pacing: which animation-frame ticks run a frame.
//
// The browser calls the loop at its display's rate (60, 120, 144 Hz ...), slower when
// it is busy, and not at all in a background tab. Frame deadlines lie 1/60 s apart
// (deadline.h). A tick runs a frame once the next deadline is less than about half
// a period away, and at most one frame runs per tick:
// - at 60 Hz or slower every tick runs a frame, even when the ticks jitter by up to 4 ms
//   either way;
// - faster displays run exactly one frame per deadline, 60 a second, on the first
//   tick of that window;
// - a tick more than that half period past its deadline (a stall, a slow browser, a tab
//   that comes back) restarts the timeline from itself, so nothing is made up for
//   with a burst, and the next tick at the display's pace still runs a frame.
#ifndef UNIT_FRAME_PACING_FRAME_GATE_H
#define UNIT_FRAME_PACING_FRAME_GATE_H

#include "frame_pacing/deadline.h"

namespace rl {

class FrameGate {
  public:
    // period in seconds; 0 lets every tick run a frame.
    void Reset(double seconds)
    {
        period = seconds;
        started = false;
    }
    // now: the tick's time on a monotonic clock, in seconds. true: run a frame.
    bool Due(double now);
    // Ticks that restarted the timeline because they came more than half a period late.
    unsigned long long Restarts() const { return restarts; }

  private:
    double period = 0;
    Deadline deadline;
    bool started = false;
    unsigned long long restarts = 0;
};

} // namespace rl

#endif
