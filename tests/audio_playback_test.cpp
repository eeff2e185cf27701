// audio_playback_test.cpp - PlaySound and IsSoundPlaying on OpenAL Soft's null
// output, which plays in real time.
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "audio_fixtures.h"
#include "raylib.h"
#include "test_support.h"

namespace {

// Polls until the sound stops; false if it still plays after a generous timeout.
bool WaitUntilStopped(Sound sound)
{
    // Twenty seconds is far beyond a 0.2 s sound, because the null output plays in real time and a
    // loaded machine can slow it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (IsSoundPlaying(sound)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class Playback : public testing::Test {
  protected:
    // Runs once for the whole suite, so every test shares one open device and one file: 8820
    // stereo frames at 44100 Hz, which is 0.2 s.
    static void SetUpTestSuite()
    {
        InitAudioDevice();
        // Held on the heap through a static pointer so the directory outlives each test and is
        // removed only in TearDownTestSuite.
        dir_ = new test::TempDir;
        test::WriteFileBytes(
            dir_->Join("short.ogg"),
            audio_test::EncodeOgg(44100, 2, 8820, audio_test::Sine(440, 44100, 0.5f)));
    }
    static void TearDownTestSuite()
    {
        delete dir_;
        dir_ = nullptr;
    }
    static test::TempDir *dir_;
};
test::TempDir *Playback::dir_ = nullptr;

TEST_F(Playback, PlaysToItsEndAndRestartsFromTheBeginning)
{
    Sound sound = LoadSound(dir_->Join("short.ogg").c_str()); // 0.2 s
    ASSERT_NE(sound.stream.buffer, nullptr);
    SetSoundVolume(sound, 0.7f);

    EXPECT_FALSE(IsSoundPlaying(sound)) << "before the first PlaySound";
    PlaySound(sound);
    EXPECT_TRUE(IsSoundPlaying(sound));
    // Checks that a restart never reports a stop in between.
    PlaySound(sound); // while playing: starts over, still playing
    EXPECT_TRUE(IsSoundPlaying(sound));
    ASSERT_TRUE(WaitUntilStopped(sound));
    EXPECT_FALSE(IsSoundPlaying(sound)) << "after its end";

    PlaySound(sound);
    EXPECT_TRUE(IsSoundPlaying(sound)) << "after a restart from the end";
    ASSERT_TRUE(WaitUntilStopped(sound));
    UnloadSound(sound);
}

TEST_F(Playback, EmptySoundNeverPlays)
{
    // A zero-initialised Sound has a null stream buffer, and each call below must accept it
    // without playing.
    Sound empty{};
    SetSoundVolume(empty, 0.7f);
    PlaySound(empty);
    EXPECT_FALSE(IsSoundPlaying(empty));
    UnloadSound(empty);
}

TEST_F(Playback, CloseAudioDeviceSilencesLoadedSounds)
{
    Sound sound = LoadSound(dir_->Join("short.ogg").c_str());
    PlaySound(sound);
    CloseAudioDevice();
    EXPECT_FALSE(IsSoundPlaying(sound));
    PlaySound(sound);
    EXPECT_FALSE(IsSoundPlaying(sound));
    // 8820 frames times two channels, counted in samples.
    EXPECT_EQ(sound.sampleCount, 2 * 8820u) << "the sound stays loaded until UnloadSound";
    UnloadSound(sound);
    // SetUpTestSuite opened the device only once, so later tests in this suite need it reopened
    // here.
    InitAudioDevice(); // reopens for whatever runs next
}

} // namespace
