// colors.cpp - colour helpers: Fade and ColorFromHSV.
#include <cmath>

#include "raylib.h"

namespace {

float Clamp01(float x)
{
    if (!(x > 0.0f)) return 0.0f; // also NaN
    return x < 1.0f ? x : 1.0f;
}

} // namespace

// Same colour, alpha byte = 255 × alpha (clamped to 0..1), truncated.
Color Fade(Color color, float alpha)
{
    alpha = Clamp01(alpha);
    color.a = (unsigned char)(255.0f * alpha);
    return color;
}

// Hue in degrees (any value; wrapped to the circle), saturation and value in 0..1.
// Each channel n (red 5, green 3, blue 1) ramps linearly between the primaries:
// k = (n + hue/60) mod 6, channel = value × (1 − saturation × clamp(min(k, 4 − k), 0, 1)).
Color ColorFromHSV(float hue, float saturation, float value)
{
    saturation = Clamp01(saturation);
    value = Clamp01(value);
    float sector = hue / 60.0f;
    if (!std::isfinite(sector)) sector = 0.0f;

    unsigned char channels[3];
    const float offsets[3] = {5.0f, 3.0f, 1.0f};
    for (int i = 0; i < 3; i++) {
        float k = std::fmod(offsets[i] + sector, 6.0f);
        if (k < 0.0f) k += 6.0f;
        float ramp = std::fmin(k, 4.0f - k);
        ramp = Clamp01(ramp);
        // With all three factors in 0..1 the level lies in 0..255.
        float level = (value - value * saturation * ramp) * 255.0f;
        channels[i] = (unsigned char)level;
    }
    return Color{channels[0], channels[1], channels[2], 255};
}
