// scene_tables.h - the scene's fixed numbers, written out once for the tests'
// expectations: colours, letters, bars, the actor fade and the scroller's hues. They
// are literals on purpose: a test that computed them with the intro's own formulas
// could not catch a fault in those formulas.
#ifndef SCENE_TABLES_H
#define SCENE_TABLES_H

#include "raylib.h"

namespace tables {

// The clear colour, the tile's ring and the masks; the tile's inner square; the canvas
// fill and the wave bars.
constexpr Color kBackdrop{20, 28, 48, 255};
constexpr Color kTileInner{25, 36, 62, 255};
constexpr Color kCanvasFill{72, 97, 125, 255};

// The three letters in drawing order: source rectangle in the mask image, canvas x.
struct Letter {
    Rectangle source;
    float canvasX;
};
constexpr Letter kLetters[3] = {
    {{1, 1, 101, 69}, 20},
    {{112, 1, 100, 69}, 131},
    {{221, 1, 96, 69}, 240},
};
// Letter tops in frame 1 (sceneClock 2), above the rest line B = 96 - H/2.
constexpr int kLetterRiseFrameOne[3] = {1, 16, 27};

// The ten wave bars: alpha factor 1 - 0.07 j and the alpha byte Fade makes of it.
struct Bar {
    float factor;
    unsigned char alpha;
};
constexpr Bar kBars[10] = {
    {1.00f, 255}, {0.93f, 237}, {0.86f, 219}, {0.79f, 201}, {0.72f, 183},
    {0.65f, 165}, {0.58f, 147}, {0.51f, 130}, {0.44f, 112}, {0.37f, 94},
};
// Their top rows in frame 1 (sceneClock 2).
constexpr int kBarRowsFrameOne[10] = {441, 451, 460, 466, 469, 469, 465, 458, 449, 438};

// The tint alpha of a fading actor in each of its 116 fading frames, worked out once
// from the fading rule: alpha = alpha - 0.0085 in double, stored as float, from 1.0;
// byte = 255 x alpha, truncated.
constexpr int kFadeFrames = 116;
constexpr unsigned char kFadeAlpha[kFadeFrames] = {
    252, 250, 248, 246, 244, 241, 239, 237, 235, 233, 231, 228, 226, 224, 222, 220, 218,
    215, 213, 211, 209, 207, 205, 202, 200, 198, 196, 194, 192, 189, 187, 185, 183, 181,
    179, 176, 174, 172, 170, 168, 166, 163, 161, 159, 157, 155, 153, 150, 148, 146, 144,
    142, 140, 137, 135, 133, 131, 129, 127, 124, 122, 120, 118, 116, 114, 111, 109, 107,
    105, 103, 101, 98,  96,  94,  92,  90,  88,  85,  83,  81,  79,  77,  75,  72,  70,
    68,  66,  64,  62,  59,  57,  55,  53,  51,  49,  46,  44,  42,  40,  38,  36,  33,
    31,  29,  27,  25,  23,  20,  18,  16,  14,  12,  10,  7,   5,   3,
};

// Fully saturated, full-value colours of the hue circle (degrees), as ColorFromHSV
// gives them: the six primaries, red again at 360, and the channels ramping linearly
// (truncated) in between.
struct Hue {
    float hue;
    Color color;
};
constexpr Hue kHues[] = {
    {0.0f, {255, 0, 0, 255}},     {0.25f, {255, 1, 0, 255}},   {30.0f, {255, 127, 0, 255}},
    {60.0f, {255, 255, 0, 255}},  {90.0f, {127, 255, 0, 255}}, {120.0f, {0, 255, 0, 255}},
    {180.0f, {0, 255, 255, 255}}, {240.0f, {0, 0, 255, 255}},  {300.0f, {255, 0, 255, 255}},
    {330.0f, {255, 0, 127, 255}}, {360.0f, {255, 0, 0, 255}},
};

// The colour of one of the hues above; transparent black for a hue not in the table.
constexpr Color HueColor(float hue)
{
    for (const Hue &h : kHues)
        if (h.hue == hue) return h.color;
    return Color{0, 0, 0, 0};
}

} // namespace tables

#endif
