// channel_fold.cpp - see channel_fold.h.
#include "channel_fold.h"

namespace rl {
namespace {

// Left and right weights of each input channel, for 3 to 8 channels in Vorbis order.
struct Fold {
    float left, right;
};
constexpr float kHalfPower = 0.70710678f; // -3 dB
// clang-format off
const Fold kFolds[6][8] = {
    {{1, 0}, {kHalfPower, kHalfPower}, {0, 1}},                                         // L C R
    {{1, 0}, {0, 1}, {kHalfPower, 0}, {0, kHalfPower}},                                 // FL FR RL RR
    {{1, 0}, {kHalfPower, kHalfPower}, {0, 1}, {kHalfPower, 0}, {0, kHalfPower}},                         // FL C FR RL RR
    {{1, 0}, {kHalfPower, kHalfPower}, {0, 1}, {kHalfPower, 0}, {0, kHalfPower}, {0, 0}},                 // ... LFE
    {{1, 0}, {kHalfPower, kHalfPower}, {0, 1}, {kHalfPower, 0}, {0, kHalfPower}, {0.5f, 0.5f}, {0, 0}},   // FL C FR SL SR RC LFE
    {{1, 0}, {kHalfPower, kHalfPower}, {0, 1}, {kHalfPower, 0}, {0, kHalfPower}, {kHalfPower, 0}, {0, kHalfPower}, {0, 0}}, // FL C FR SL SR RL RR LFE
};
// clang-format on

} // namespace

void ToStereo(float **pcm, int channels, long frames, float *dst)
{
    if (channels == 1) {
        for (long i = 0; i < frames; i++) dst[2 * i] = dst[2 * i + 1] = pcm[0][i];
        return;
    }
    if (channels == 2 || channels > 8) {
        for (long i = 0; i < frames; i++) {
            dst[2 * i] = pcm[0][i];
            dst[2 * i + 1] = pcm[1][i];
        }
        return;
    }
    const Fold *fold = kFolds[channels - 3];
    float sum = 0;
    for (int c = 0; c < channels; c++) sum += fold[c].left;
    const float scale = 1.0f / sum;
    for (long i = 0; i < frames; i++) {
        float l = 0, r = 0;
        for (int c = 0; c < channels; c++) {
            l += fold[c].left * pcm[c][i];
            r += fold[c].right * pcm[c][i];
        }
        dst[2 * i] = l * scale;
        dst[2 * i + 1] = r * scale;
    }
}

} // namespace rl
