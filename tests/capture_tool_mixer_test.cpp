// The layer's virtual audio: playheads that only MixVirtualAudio moves. No device,
// no window.
#include <gtest/gtest.h>

#include <vector>

#include "audio_fixtures.h"
#include "ogg_decode/ogg_decode.h"
#include "raylib_tools.h"
#include "test_support.h"

namespace {

class VirtualMixer : public ::testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        SetVirtualAudio(true);
        InitAudioDevice();
    }
    void SetUp() override
    {
        // 1000 frames of a ramp, distinct per channel.
        test::WriteFileBytes(dir.Join("s.ogg"),
                             audio_test::EncodeOgg(44100, 2, 1000, [](long i, int ch) {
                                 return float(i % 100) / 200.0f * (ch ? -1.0f : 1.0f);
                             }));
        sound = LoadSound(dir.Join("s.ogg").c_str());
        // What the mixer must play back: the file as the layer decodes it.
        ASSERT_TRUE(rl::DecodeOggFile(dir.Join("s.ogg").c_str(), &decoded));
        samples = decoded.samples.data();
        frames = decoded.frames;
        ASSERT_EQ(sound.sampleCount, frames * 2);
    }
    void TearDown() override { UnloadSound(sound); }

    // Mixes n frames and checks them against the sound from frame `from` on, times gain
    // (silence past the end).
    void ExpectMix(int n, unsigned from, float gain)
    {
        std::vector<float> out(size_t(n) * 2, 123.0f);
        MixVirtualAudio(out.data(), n);
        for (int i = 0; i < 2 * n; i++) {
            const size_t at = size_t(from) * 2 + size_t(i);
            const float want = at < size_t(frames) * 2 ? samples[at] * gain : 0.0f;
            ASSERT_EQ(out[size_t(i)], want) << "sample " << i << " from frame " << from;
        }
    }

    test::TempDir dir;
    Sound sound{};
    rl::DecodedSound decoded;
    const float *samples = nullptr;
    unsigned frames = 0;
};

TEST_F(VirtualMixer, PlayheadMovesOnlyWithMixingAndStopsExactlyAtTheEnd)
{
    ASSERT_EQ(frames, 1000u);
    EXPECT_FALSE(IsSoundPlaying(sound)); // before its first PlaySound
    SetSoundVolume(sound, 0.7f);
    PlaySound(sound);
    EXPECT_TRUE(IsSoundPlaying(sound));
    ExpectMix(735, 0, 0.7f);
    EXPECT_TRUE(IsSoundPlaying(sound)); // 265 frames left
    ExpectMix(265, 735, 0.7f);
    EXPECT_FALSE(IsSoundPlaying(sound)); // ended on the last mixed frame
    ExpectMix(10, 1000, 0.7f);           // silence, and it stays stopped
    EXPECT_FALSE(IsSoundPlaying(sound));

    PlaySound(sound); // from the beginning, volume kept
    ExpectMix(100, 0, 0.7f);
    PlaySound(sound); // while playing: back to the start
    ExpectMix(1200, 0, 0.7f);
    EXPECT_FALSE(IsSoundPlaying(sound));
}

// The intro's loop pass restarts the sound when it finds it stopped, so on the
// virtual clock (735 frames a frame) each play follows the last within one frame.
TEST_F(VirtualMixer, ALoopPassRestartsTheSoundWithinAFrameOfItsEnd)
{
    constexpr int kFrame = 44100 / 60;
    SetSoundVolume(sound, 0.7f);
    std::vector<float> mixed;
    for (int pass = 0; pass < 8; pass++) {
        if (!IsSoundPlaying(sound)) PlaySound(sound);
        std::vector<float> out(2 * kFrame);
        MixVirtualAudio(out.data(), kFrame);
        mixed.insert(mixed.end(), out.begin(), out.end());
    }
    // Passes 0 and 2 start it (its 1000 frames end within pass 1, 470 frames before
    // pass 2), then 4 and 6: each restart at the first pass after the end.
    for (int pass : {0, 2, 4, 6}) {
        const size_t start = size_t(pass) * kFrame;
        for (unsigned i = 0; i < 2 * frames; i++)
            ASSERT_EQ(mixed[2 * start + i], 0.7f * samples[i])
                << "pass " << pass << " sample " << i;
        for (size_t i = 2 * (start + frames); i < 2 * (start + 2 * kFrame); i++)
            ASSERT_EQ(mixed[i], 0.0f) << "the silence before the restart, sample " << i;
    }
}

TEST_F(VirtualMixer, EmptyAndUnloadedSoundsStaySilent)
{
    Sound empty{};
    PlaySound(empty);
    EXPECT_FALSE(IsSoundPlaying(empty));
    PlaySound(sound);
    UnloadSound(sound);
    std::vector<float> out(20, 1.0f);
    MixVirtualAudio(out.data(), 10);
    EXPECT_EQ(out, std::vector<float>(20, 0.0f));
    sound = LoadSound(dir.Join("s.ogg").c_str()); // for TearDown
    EXPECT_FALSE(IsSoundPlaying(sound));
}

} // namespace
