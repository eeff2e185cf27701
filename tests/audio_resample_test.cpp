// audio_resample_test.cpp - the band-limited rate converter behind LoadSound.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "raylib_tools.h"
#include "resample/resample.h"

namespace {

// Interleaved stereo: a 1 kHz sine at 0.5 on the left, a constant 0.25 on the right.
std::vector<float> ToneAndLevel(unsigned rate, size_t frames)
{
    std::vector<float> v(frames * 2);
    for (size_t i = 0; i < frames; i++) {
        v[2 * i] = float(0.5 * std::sin(2 * M_PI * 1000.0 * double(i) / rate));
        v[2 * i + 1] = 0.25f;
    }
    return v;
}

std::vector<float> Convert(unsigned inRate, const std::vector<float> &in,
                           const std::vector<size_t> &pieces)
{
    std::vector<float> out;
    rl::StereoResampler r;
    r.Start(inRate, 44100, &out);
    size_t at = 0, k = 0;
    const size_t frames = in.size() / 2;
    while (at < frames) {
        size_t n = pieces.empty() ? frames : std::min(pieces[k++ % pieces.size()], frames - at);
        r.Push(in.data() + at * 2, n);
        at += n;
    }
    r.Finish();
    return out;
}

TEST(Resample, KeepsPitchPhaseAndLevelAtEveryRate)
{
    const unsigned rates[] = {8000, 22050, 32000, 44100, 48000, 96000};
    for (unsigned rate : rates) {
        SCOPED_TRACE(rate);
        const size_t frames = rate / 2; // 0.5 s
        std::vector<float> out = Convert(rate, ToneAndLevel(rate, frames), {});
        const size_t expected = size_t((double(frames) * 44100 / rate) + 0.5);
        ASSERT_EQ(out.size(), expected * 2);
        // Away from the ends (where the input stops), every output frame is the same
        // signal sampled at its own time.
        double worstTone = 0, worstLevel = 0;
        for (size_t j = 100; j + 100 < expected; j++) {
            double ideal = 0.5 * std::sin(2 * M_PI * 1000.0 * double(j) / 44100);
            worstTone = std::max(worstTone, std::fabs(out[2 * j] - ideal));
            worstLevel = std::max(worstLevel, std::fabs(out[2 * j + 1] - 0.25));
        }
        EXPECT_LT(worstTone, 0.005);
        EXPECT_LT(worstLevel, 0.002);
    }
}

TEST(Resample, RemovesWhatTheLowerRateCannotHold)
{
    // 23 kHz, held at 48 kHz, lies above 44.1 kHz's Nyquist: it must not fold back down.
    const unsigned rate = 48000;
    std::vector<float> in(rate * 2);
    for (size_t i = 0; i < rate; i++)
        in[2 * i] = in[2 * i + 1] = float(0.5 * std::sin(2 * M_PI * 23000.0 * double(i) / rate));
    std::vector<float> out = Convert(rate, in, {});
    double peak = 0;
    for (size_t j = 200; j + 200 < out.size() / 2; j++)
        peak = std::max(peak, double(std::fabs(out[2 * j])));
    EXPECT_LT(peak, 0.001); // below -54 dB
}

TEST(Resample, OutputDoesNotDependOnHowInputIsCutUp)
{
    const std::vector<float> in = ToneAndLevel(48000, 60000); // past the window's compaction
    const std::vector<float> whole = Convert(48000, in, {});
    const std::vector<std::vector<size_t>> cuts = {{1}, {7, 1000}, {20000}, {16383, 1, 3}};
    for (const auto &pieces : cuts) {
        SCOPED_TRACE(pieces.front());
        EXPECT_EQ(Convert(48000, in, pieces), whole);
    }
}

} // namespace
