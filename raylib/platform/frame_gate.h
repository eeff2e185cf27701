// frame_gate.h - the browser's frame pacing: which animation-frame ticks run a frame.
//
// The browser calls the loop at its display's rate (60, 120, 144 Hz ...), and not at
// all in a background tab. A tick runs a frame only when the frame's deadline has
// come; deadlines lie exactly 1/60 s apart, so the show advances 60 steps a second
// whatever the display does. A tick that comes a little early (up to `early`) still
// counts, so the jitter of a 60 Hz display never drops a frame. A tick more than a
// whole period late (a tab that comes back, a stall) starts a new timeline from
// now instead of catching up, so frames never come in a burst. At most one frame
// runs per tick.
#ifndef RAYLIB_PLATFORM_FRAME_GATE_H
#define RAYLIB_PLATFORM_FRAME_GATE_H

namespace rl {

class FrameGate {
  public:
    // period and early in seconds; period 0 lets every tick run a frame.
    void Reset(double period, double early = 0.002)
    {
        period_ = period;
        early_ = early;
        started_ = false;
    }
    // now: the tick's time on a monotonic clock, in seconds. true: run a frame.
    bool Due(double now);
    // Ticks that started a new timeline because they came more than a period late.
    unsigned long long Restarts() const { return restarts_; }

  private:
    double period_ = 0;
    double early_ = 0.002;
    double deadline_ = 0; // when the next frame is due
    bool started_ = false;
    unsigned long long restarts_ = 0;
};

} // namespace rl

#endif
