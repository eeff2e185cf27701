// frame_gate.cpp - see frame_gate.h.
#include "platform/frame_gate.h"

namespace rl {

bool FrameGate::Due(double now)
{
    if (period_ <= 0) return true;
    if (!started_) {
        started_ = true;
        deadline_ = now + period_;
        return true;
    }
    if (now < deadline_ - early_) return false;
    if (now - deadline_ >= period_) {
        // Far behind: this frame runs now and the next one a whole period later.
        deadline_ = now + period_;
        restarts_++;
    } else {
        deadline_ += period_;
    }
    return true;
}

} // namespace rl
