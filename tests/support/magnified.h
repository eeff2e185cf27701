// magnified.h - what a window on a scaled screen must show: the 720 x 480 frame
// magnified onto its framebuffer by nearest sampling, each device pixel the colour of
// the frame pixel under its centre. Where a centre lies exactly on the border between
// two frame pixels (at a fractional scale), either of the two will do: which one is
// the GL driver's rounding.
#ifndef TEST_MAGNIFIED_H
#define TEST_MAGNIFIED_H

#include <string>

#include "test_support.h"

namespace test {

struct MagnifiedCheck {
    long long mismatched = 0; // device pixels of another colour
    long long checked = 0;
    std::string first; // where the first few are, and what they show
};

// Compares the width x height device pixels of shot from (left, top) with frame
// magnified to that size (RGB; alpha is left out).
MagnifiedCheck CheckMagnified(const Rgba &shot, int left, int top, int width, int height,
                              const Rgba &frame);

// The frame that shot's width x height device pixels from (left, top) would be the
// magnification of, frameWidth x frameHeight: each frame pixel read from the device
// pixel nearest its centre. CheckMagnified against it tells whether the picture is
// crisp: a smoothed or misplaced picture is no frame's magnification.
Rgba ShrinkMagnified(const Rgba &shot, int left, int top, int width, int height, int frameWidth,
                     int frameHeight);

} // namespace test

#endif
