// audio_process_test.cpp - the sound in processes of its own (audio_probe): no
// device, exit with the device open, and what the intro's loop really plays,
// captured through OpenAL Soft's wave output.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "audio_fixtures.h"
#include "ogg_decode/ogg_decode.h"
#include "process.h"
#include "raylib_tools.h"
#include "test_support.h"

namespace {

struct ProbeRun {
    int status = -1; // exit status, or -1 if the process did not exit normally
    std::string out, err;
};

// Runs audio_probe with args and the environment changes env; the wait is a guard
// against a probe that hangs (the test's own time limit is longer).
ProbeRun RunProbe(const std::vector<std::string> &args, std::vector<test::EnvChange> env)
{
    test::ProcessOptions options;
    options.argv = {AUDIO_PROBE_PATH};
    options.argv.insert(options.argv.end(), args.begin(), args.end());
    options.env = std::move(env);
    test::Process probe;
    ProbeRun run;
    if (!probe.Start(options)) {
        run.err = probe.Error();
        return run;
    }
    const test::ExitStatus status = probe.Wait(240);
    if (status.exited) run.status = status.code;
    run.out = probe.Stdout();
    run.err = probe.Stderr();
    return run;
}

std::string LastLine(const std::string &text)
{
    size_t end = text.find_last_not_of('\n');
    if (end == std::string::npos) return "";
    size_t start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1,
                       end - (start == std::string::npos ? 0 : start + 1) + 1);
}

TEST(AudioProcess, NoUsableDeviceIsAnErrorWithStatus1)
{
    ProbeRun run =
        RunProbe({"init"}, {{"ALSOFT_DRIVERS", "nonexistent"}, {"ALSOFT_CONF", "", true}});
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_EQ(LastLine(run.out).rfind("ERROR: AUDIO: ", 0), 0u) << run.out;
}

TEST(AudioProcess, ExitWithTheDeviceOpenAndASoundPlayingIsClean)
{
    test::TempDir dir;
    const std::string ogg = dir.Join("tone.ogg");
    test::WriteFileBytes(
        ogg, audio_test::EncodeOgg(44100, 2, 44100, audio_test::Sine(440, 44100, 0.5f)));
    ProbeRun run = RunProbe({"exit-playing", ogg}, {{"ALSOFT_DRIVERS", "null"}});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.err, ""); // no crash report, no sanitizer finding
    EXPECT_EQ(run.out.find("WARNING"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("INFO: AUDIO: Device initialized successfully"), std::string::npos);
}

TEST(AudioProcess, TheLoopPlaysWholeAtVolumeAndAgain)
{
    test::TempDir dir;
    const std::string ogg = dir.Join("tone.ogg"), wav = dir.Join("out.wav"),
                      conf = dir.Join("alsoft.conf");
    test::WriteFileBytes(
        ogg, audio_test::EncodeOgg(44100, 2, 22050, audio_test::Sine(440, 44100, 0.5f)));
    const int period = 1024; // the mixer's update: it renders this many frames at a time
    test::WriteFileText(conf,
                        "[general]\ndrivers = wave\nchannels = stereo\nsample-type = float32\n"
                        "frequency = 44100\nperiod_size = " +
                            std::to_string(period) + "\n[wave]\nfile = " + wav + "\n");
    ProbeRun run =
        RunProbe({"loop", ogg, "100"}, {{"ALSOFT_CONF", conf}, {"ALSOFT_DRIVERS", "", true}});
    ASSERT_EQ(run.status, 0) << run.out << run.err;

    // What was played is compared with what the layer decoded.
    rl::DecodedSound decoded;
    ASSERT_TRUE(rl::DecodeOggFile(ogg.c_str(), &decoded));
    const long length = long(decoded.frames);
    ASSERT_NE(run.out.find("frames " + std::to_string(length)), std::string::npos) << run.out;

    int rate = 0;
    std::vector<float> out = audio_test::ReadStereoWav(wav, &rate);
    ASSERT_EQ(rate, 44100);
    const long total = long(out.size() / 2);
    // The output at frame i, channel c, against frame k of the decoded sound at 0.7.
    auto diff = [&](long i, long k, int c) {
        return out[2 * i + c] - 0.7f * decoded.samples[2 * k + c];
    };

    // A play starts where the output is the decoded sound at 0.7 exactly, from one
    // mixer update on (before that, the play before may still be dying away: below).
    const long settle = period, probe = 256;
    auto startAt = [&](long s) {
        for (long k = settle; k < settle + probe; k++)
            if (std::fabs(diff(s + k, k, 0)) > 1e-4f || std::fabs(diff(s + k, k, 1)) > 1e-4f)
                return false;
        return true;
    };

    std::vector<long> starts;
    long end = 0; // where the play before ended; 0 before the first
    for (;;) {
        long start = end;
        while (start + settle + probe <= total && !startAt(start)) start++;
        if (start + settle + probe > total) break;

        // What is left once the plays are taken away, from the end of the play before
        // to one update into this one, is that play's last frame held or fading out:
        // never louder than it, never growing. OpenAL Soft 1.24 holds it to the end of
        // the mixer's update and then fades it over 64 frames, where 1.19 falls silent
        // at once. A click, an overlap or a skipped start would make it grow.
        float level[2] = {end ? std::fabs(out[2 * (end - 1)]) : 0.0f,
                          end ? std::fabs(out[2 * (end - 1) + 1]) : 0.0f};
        long tailEnd = end, grows = -1;
        for (long i = end; i < start + settle; i++) {
            for (int c = 0; c < 2; c++) {
                const float left = std::fabs(i < start ? out[2 * i + c] : diff(i, i - start, c));
                if (left > level[c] + 1e-6f && grows < 0) grows = i;
                if (left > 1e-6f) tailEnd = i + 1;
                level[c] = std::min(level[c], left);
            }
        }
        EXPECT_LT(grows, 0) << "play " << starts.size() + 1 << ": what is left grows at frame "
                            << grows << ", " << grows - start << " from the play's start";
        if (end)
            std::printf("restart %zu: %.1f ms after the play before; its last frame (%.3g) is "
                        "left for %ld frames, %ld of them under the new play\n",
                        starts.size(), 1000.0 * double(start - end) / 44100, out[2 * (end - 1)],
                        tailEnd - end, std::max(0L, tailEnd - start));

        starts.push_back(start);
        if (start + length > total) break; // the capture ended during this play
        double worst = 0;
        for (long k = settle; k < length; k++)
            for (int c = 0; c < 2; c++)
                worst = std::max(worst, double(std::fabs(diff(start + k, k, c))));
        std::printf("play %zu: worst |played - 0.7 x decoded| = %.2g\n", starts.size(), worst);
        EXPECT_LT(worst, 1e-4) << "play " << starts.size();
        end = start + length;
    }
    ASSERT_GE(starts.size(), 3u) << "100 frames of a 0.5 s sound: three plays";

    // How soon each play starts after the one before has ended is a matter of the
    // machine's load here (the loop and the device run in real time); that the
    // restart comes within a frame is tested on the virtual clock
    // (capture_tool_mixer_test.cpp). A play cut short by the next fails its own
    // comparison above.
}

} // namespace
