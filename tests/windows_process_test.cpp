// windows_process_test.cpp - intro.exe, the Windows build, under Wine as a user meets
// it: its window and icon, the ways it ends, its log beside the Linux build's, the
// capture keys and a folder they cannot write to, and the sound it plays. Each run
// starts in a fresh working folder; Wine's windows appear on the test's X display.
// (windows_failures_test.cpp: when it cannot start.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "deadline.h"
#include "intro_checks.h"
#include "ogg_decode/ogg_decode.h"
#include "process.h"
#include "raylib_tools.h"
#include "test_support.h"
#include "windows_pe.h"
#include "windows_support.h"

namespace {

namespace fs = std::filesystem;

// Generous: a Wine start takes seconds, and llvmpipe shares 2 loaded cores.
const double kStartSeconds = 180;
const double kFrameSeconds = 60;
const double kExitSeconds = 120;

enum class Assets { Linked, None };

struct IntroRun {
    test::TempDir dir;
    test::Process process;
    test::WindowId window = 0;

    std::vector<std::string> Lines() const { return win::Lines(process.Stdout()); }
    std::string Log() const
    {
        return "--- stdout:\n" + process.Stdout() + "--- stderr:\n" + process.Stderr();
    }
};

void LinkAssets(const std::string &dir)
{
    for (const char *folder : {"gfx", "sfx"})
        fs::create_directory_symlink(test::SourcePath(folder), dir + "/" + folder);
}

// Starts intro.exe (or, with linux set, the Linux build's intro) and waits for its
// window. Sound goes to ALSA's null device unless env says otherwise.
void Start(IntroRun &run, Assets assets, std::vector<test::EnvChange> env = {}, bool linux = false)
{
    ASSERT_EQ(win::NotReady(), "");
    if (assets == Assets::Linked) LinkAssets(run.dir.path);
    env.insert(env.begin(), {"ALSA_CONFIG_PATH", win::AlsaNullDevice(run.dir.path)});
    test::ProcessOptions options = win::WineCommand("intro.exe", {}, run.dir.path, env);
    if (linux) options.argv = {test::BinaryPath("intro")};
    ASSERT_TRUE(run.process.Start(options)) << run.process.Error();
    run.window = test::WaitForWindowOfPid(run.process.Pid(), kStartSeconds);
    ASSERT_NE(run.window, 0u) << "no window appeared\n" << run.Log();
}

// The end of a run with every asset in place: clean, and without a WARNING line.
void ExpectCleanExit(IntroRun &run)
{
    test::ExitStatus status = run.process.Wait(kExitSeconds);
    EXPECT_TRUE(status.Exited(0)) << status.Describe() << "\n" << run.Log();
    const std::vector<std::string> lines = run.Lines();
    test::ExpectCleanLog(lines);
    for (const std::string &line : lines) EXPECT_NE(line.rfind("WARNING: ", 0), 0u) << line;
}

// Shows `frames` frames, each one proved by a marker over the window that a buffer
// swap replaced.
void ExpectFrames(IntroRun &run, int frames)
{
    for (int k = 0; k < frames; k++)
        ASSERT_TRUE(test::WaitForNewFrame(run.window, kFrameSeconds)) << "frame " << k << "\n"
                                                                      << run.Log();
}

// The lines that name the platform: the GLFW build, the sound device and library, the
// timer.
bool NamesThePlatform(const std::string &line)
{
    for (const char *prefix :
         {"INFO: GLFW: Version ", "INFO: AUDIO: Device: ", "INFO: AUDIO: OpenAL version: ",
          "INFO: AUDIO: waveOut: ", "INFO: TIMER: Sleeping on "}) {
        if (line.rfind(prefix, 0) == 0) return true;
    }
    return false;
}

std::vector<std::string> WithoutPlatformLines(const std::vector<std::string> &lines)
{
    std::vector<std::string> kept;
    for (const std::string &line : lines)
        if (!NamesThePlatform(line)) kept.push_back(line);
    return kept;
}

// ---- Its window, and the ways it ends -----------------------------------------------

// The icon that Wine gives the X window: from the program's own resources, at the
// sizes of Windows' title bar (16) and taskbar (32), each pixel as stored.
void ExpectOwnIcon(test::WindowId window)
{
    const win::PeFile pe = win::ReadPe(win::ProgramPath("intro.exe"));
    ASSERT_EQ(pe.error, "");
    std::vector<test::Rgba> icons;
    ASSERT_TRUE(test::GetWindowIcons(window, &icons)) << "no _NET_WM_ICON";
    for (int size : {16, 32}) {
        SCOPED_TRACE(size);
        const test::Rgba stored = win::IconBitmap(pe, "GLFW_ICON", size);
        ASSERT_EQ(stored.width, size);
        auto shown = std::find_if(icons.begin(), icons.end(),
                                  [&](const test::Rgba &icon) { return icon.width == size; });
        ASSERT_NE(shown, icons.end()) << "no " << size << "-pixel icon on the window";
        EXPECT_EQ(shown->pixels, stored.pixels);
    }
}

class WindowsClose : public ::testing::TestWithParam<test::CloseCase> {};

TEST_P(WindowsClose, OpensItsWindowShowsFramesAndEndsCleanly)
{
    IntroRun run;
    ASSERT_NO_FATAL_FAILURE(Start(run, Assets::Linked));
    test::WindowInfo info;
    ASSERT_TRUE(test::GetWindowInfo(run.window, &info));
    test::ExpectIntroWindow(info); // its client area: the X window that Wine shows
    EXPECT_TRUE(info.fixedSize) << "the window can be resized";
    ExpectOwnIcon(run.window);

    ASSERT_NO_FATAL_FAILURE(ExpectFrames(run, 30));
    ASSERT_TRUE(GetParam().close(run.window));
    ExpectCleanExit(run);
}

INSTANTIATE_TEST_SUITE_P(IntroExe, WindowsClose, ::testing::ValuesIn(test::CloseCases()),
                         test::CloseCaseName);

// ---- Its log -------------------------------------------------------------------------

TEST(IntroExe, LogsWhatTheLinuxBuildLogsApartFromThePlatformsNames)
{
    std::vector<std::string> logs[2];
    for (int linux = 0; linux < 2; linux++) {
        IntroRun run;
        ASSERT_NO_FATAL_FAILURE(Start(run, Assets::Linked, {}, linux == 1));
        ASSERT_NO_FATAL_FAILURE(ExpectFrames(run, 5));
        ASSERT_TRUE(test::SendKeys(run.window, "Escape"));
        ASSERT_NO_FATAL_FAILURE(ExpectCleanExit(run));
        logs[linux] = run.Lines();
    }
    int platformLines = 0;
    for (const std::string &line : logs[0]) platformLines += NamesThePlatform(line);
    EXPECT_EQ(platformLines, 4)
        << "the Windows build names GLFW, the device, waveOut and its timer";
    EXPECT_EQ(WithoutPlatformLines(logs[0]), WithoutPlatformLines(logs[1]));
}

// ---- Missing assets --------------------------------------------------------------------

TEST(IntroExe, RunsWithEveryAssetMissing)
{
    IntroRun run;
    ASSERT_NO_FATAL_FAILURE(Start(run, Assets::None));
    ASSERT_NO_FATAL_FAILURE(ExpectFrames(run, 120));
    ASSERT_TRUE(test::SendKeys(run.window, "Escape"));
    test::ExitStatus status = run.process.Wait(kExitSeconds);
    EXPECT_TRUE(status.Exited(0)) << status.Describe() << "\n" << run.Log();
    const std::vector<std::string> lines = run.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), test::kIntroLastLine);
    for (const char *path : {"gfx/colormask.fs", "gfx/actors.png", "gfx/kob.png", "gfx/mask.png",
                             "gfx/16x_bubble.png", "sfx/100.ogg"})
        EXPECT_TRUE(test::WarnsAbout(lines, path)) << "no WARNING line names " << path << "\n"
                                                   << run.Log();
}

// ---- F12 and Ctrl+F12 ------------------------------------------------------------------

// Waits until done() holds, while the intro runs.
bool WaitUntil(IntroRun &run, const std::function<bool()> &done)
{
    for (test::Clock::time_point end = test::Deadline(kFrameSeconds); test::Clock::now() < end;) {
        if (done()) return true;
        if (!run.process.Running()) return done();
        test::Pause(20);
    }
    return false;
}

// Files are renamed into place when complete, so one that exists is whole.
bool WaitForFile(IntroRun &run, const std::string &name)
{
    return WaitUntil(run, [&] { return fs::exists(run.dir.Join(name)); });
}

bool WaitForLine(IntroRun &run, const std::string &line)
{
    return WaitUntil(run, [&] {
        const std::vector<std::string> lines = run.Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    });
}

TEST(IntroExe, CaptureKeysWriteIntoTheWorkingFolder)
{
    IntroRun run;
    ASSERT_NO_FATAL_FAILURE(Start(run, Assets::Linked));
    ASSERT_NO_FATAL_FAILURE(ExpectFrames(run, 5));

    ASSERT_TRUE(test::SendKeys(run.window, "F12"));
    ASSERT_TRUE(WaitForFile(run, "screenshot000.png")) << run.Log();
    test::Rgba shot;
    ASSERT_TRUE(test::ReadPng(run.dir.Join("screenshot000.png"), &shot));
    EXPECT_EQ(shot.width, 720);
    EXPECT_EQ(shot.height, 480);

    // Each key's effect is awaited before the window is touched again: Wine may hold
    // back key events that reach it while the GL swap reads its X connection until it
    // next looks for events of its own accord, and frame markers painted meanwhile
    // would then meet the next key's events.
    ASSERT_TRUE(test::SendKeys(run.window, "ctrl+F12"));
    ASSERT_TRUE(WaitForLine(run, "INFO: SYSTEM: [screenrec000.gif] Animated GIF recording started"))
        << run.Log();
    ASSERT_NO_FATAL_FAILURE(ExpectFrames(run, 20));
    ASSERT_TRUE(test::SendKeys(run.window, "ctrl+F12"));
    ASSERT_TRUE(WaitForFile(run, "screenrec000.gif")) << run.Log();
    const std::vector<uint8_t> gif = test::ReadFileBytes(run.dir.Join("screenrec000.gif"));
    ASSERT_GT(gif.size(), 10u);
    EXPECT_EQ(std::string(gif.begin(), gif.begin() + 6), "GIF89a");
    EXPECT_EQ(gif[6] | gif[7] << 8, 720); // the logical screen
    EXPECT_EQ(gif[8] | gif[9] << 8, 480);
    EXPECT_EQ(gif.back(), 0x3b) << "the GIF has no trailer";

    ASSERT_TRUE(test::SendKeys(run.window, "Escape"));
    ExpectCleanExit(run);
    const std::vector<std::string> lines = run.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "INFO: SYSTEM: [screenshot000.png] Screenshot taken successfully"),
              lines.end())
        << run.Log();
}

TEST(IntroExe, AScreenshotThatCannotBeWrittenNamesTheFolderInUtf8AndTheShowGoesOn)
{
    IntroRun run;
    // With UTF-8 as the active code page (the manifest's), the narrow calls give an
    // accented name in UTF-8, and the warning names the folder as it is.
    const std::string folder = run.dir.Join("dossier-\u00e9t\u00e9");
    fs::create_directory(folder);
    ASSERT_EQ(win::NotReady(), "");
    test::ProcessOptions options = win::WineCommand(
        "intro.exe", {}, folder, {{"ALSA_CONFIG_PATH", win::AlsaNullDevice(run.dir.path)}});
    ASSERT_TRUE(run.process.Start(options)) << run.process.Error();
    run.window = test::WaitForWindowOfPid(run.process.Pid(), kStartSeconds);
    ASSERT_NE(run.window, 0u) << "no window appeared\n" << run.Log();
    ASSERT_NO_FATAL_FAILURE(ExpectFrames(run, 5));
    // Removed under the running intro: no file can be made in it, not even by root.
    fs::remove(folder);

    ASSERT_TRUE(test::SendKeys(run.window, "F12"));
    std::string windowsFolder = "Z:" + folder;
    std::replace(windowsFolder.begin(), windowsFolder.end(), '/', '\\');
    const std::string prefix = "WARNING: SYSTEM: Failed to save screenshot: ";
    const std::string suffix = " (in " + windowsFolder + ")";
    std::string warning;
    ASSERT_TRUE(WaitUntil(run, [&] {
        for (const std::string &line : run.Lines())
            if (line.rfind(prefix, 0) == 0) warning = line;
        return !warning.empty();
    })) << run.Log();
    EXPECT_GT(warning.size(), prefix.size() + suffix.size()) << warning;
    EXPECT_EQ(warning.substr(warning.size() - std::min(warning.size(), suffix.size())), suffix)
        << warning;
    ASSERT_NO_FATAL_FAILURE(ExpectFrames(run, 5));
    ASSERT_TRUE(test::SendKeys(run.window, "Escape"));
    test::ExitStatus status = run.process.Wait(kExitSeconds);
    EXPECT_TRUE(status.Exited(0)) << status.Describe() << "\n" << run.Log();
}

// ---- Its sound ---------------------------------------------------------------------------

int16_t Pcm16(float v)
{
    v = std::fmin(1.0f, std::fmax(-1.0f, v));
    return int16_t(std::lrint(double(v) * 32767.0));
}

// The first index from `from` on whose sample is not 0, or size.
size_t FirstSound(const std::vector<int16_t> &samples, size_t from)
{
    while (from < samples.size() && samples[from] == 0) from++;
    return from;
}

struct Play {
    size_t end = 0; // the sample after the play
    int gaps = 0;   // runs of silence the device put in
    std::string error;
};

// Follows one play of `sound` through `played` from `from` on, frame by frame: every
// frame of the sound, in order and unchanged. Where the device ran dry (an underrun:
// the machine was too busy to run the mixing thread in time) it plays silence, so
// whole frames of silence may come between them; nothing else may.
Play FollowPlay(const std::vector<int16_t> &played, size_t from, const std::vector<int16_t> &sound)
{
    Play play;
    const size_t lead = FirstSound(sound, 0) / 2 * 2; // the sound's own silence before it
    size_t j = FirstSound(played, from) / 2 * 2;
    if (j < lead) {
        play.error = "the play starts before the recording does";
        return play;
    }
    j -= lead;
    for (size_t i = 0; i < sound.size();) {
        if (j + 1 >= played.size()) {
            play.error = "the recording ends at frame " + std::to_string(i / 2) + " of the sound";
            return play;
        }
        if (played[j] == sound[i] && played[j + 1] == sound[i + 1]) {
            i += 2;
            j += 2;
        } else if (played[j] == 0 && played[j + 1] == 0) {
            while (j + 1 < played.size() && played[j] == 0 && played[j + 1] == 0) j += 2;
            play.gaps++;
        } else {
            play.error = "frame " + std::to_string(i / 2) + " of the sound is played as (" +
                         std::to_string(played[j]) + ", " + std::to_string(played[j + 1]) +
                         "), not (" + std::to_string(sound[i]) + ", " +
                         std::to_string(sound[i + 1]) + ")";
            return play;
        }
    }
    play.end = j;
    return play;
}

TEST(IntroExe, PlaysTheDecodedSoundAtPoint7AndStartsItAgainAtItsEnd)
{
    rl::DecodedSound decoded;
    ASSERT_TRUE(rl::DecodeOggFile(test::SourcePath("sfx/100.ogg").c_str(), &decoded));
    std::vector<int16_t> expected(decoded.samples.size());
    for (size_t i = 0; i < expected.size(); i++) expected[i] = Pcm16(decoded.samples[i] * 0.7f);

    IntroRun run;
    const std::string recording = run.dir.Join("played.wav");
    ASSERT_NO_FATAL_FAILURE(Start(
        run, Assets::Linked, {{"ALSA_CONFIG_PATH", win::AlsaRecorder(run.dir.path, recording)}}));
    // Two whole plays and a second more; ALSA's null device takes the samples faster
    // than real time, so the recording grows by samples, not by the clock.
    const uintmax_t wanted = 44 + (2 * expected.size() + 2 * 44100) * 2;
    for (test::Clock::time_point end = test::Deadline(kStartSeconds);
         test::Clock::now() < end && run.process.Running();) {
        std::error_code error;
        const uintmax_t size = fs::file_size(recording, error);
        if (!error && size >= wanted) break;
        test::Pause(50);
    }
    ASSERT_TRUE(test::SendKeys(run.window, "Escape"));
    ExpectCleanExit(run);

    const std::vector<uint8_t> wav = test::ReadFileBytes(recording);
    ASSERT_GE(wav.size(), wanted) << run.Log();
    EXPECT_EQ(wav[22], 2);                                    // channels
    EXPECT_EQ(wav[24] | wav[25] << 8 | wav[26] << 16, 44100); // rate
    EXPECT_EQ(wav[34], 16);                                   // bits
    std::vector<int16_t> played((wav.size() - 44) / 2);
    for (size_t i = 0; i < played.size(); i++)
        played[i] = int16_t(wav[44 + 2 * i] | wav[45 + 2 * i] << 8);

    // The decoded sound at 0.7, then again from its start once it has ended.
    size_t at = 0;
    for (int play = 0; play < 2; play++) {
        const Play p = FollowPlay(played, at, expected);
        ASSERT_EQ(p.error, "") << "play " << play;
        if (p.gaps > 0)
            std::printf("play %d: %d underrun(s), silence the busy machine put in\n", play, p.gaps);
        at = p.end;
    }
}

} // namespace
