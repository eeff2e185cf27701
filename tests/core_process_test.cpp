// core_process_test.cpp - the real intro binary as a user meets it: its window, a
// shown frame, the ways it ends (its close, and the signals a desktop or a terminal
// sends), its log, and how it copes with missing assets and with no display at all.
// Each run starts from a fresh temporary working folder.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "deadline.h"
#include "intro_checks.h"
#include "process.h"
#include "test_support.h"

namespace {

// Generous limits: start-up and exit under llvmpipe on a loaded 2-core machine.
const double kStartSeconds = 120;
const double kExitSeconds = 120;
const double kFrameSeconds = 60;

// The working folder holds links to the source tree's asset folders, or nothing.
enum class Assets { Linked, None };

struct Intro {
    test::XServer server; // each run on a display of its own: no other test's windows
    test::TempDir dir;
    test::Process process;
    test::WindowId window = 0;

    std::string Log() const
    {
        return "--- stdout:\n" + process.Stdout() + "--- stderr:\n" + process.Stderr();
    }
};

void Start(Intro &intro, Assets assets, std::vector<test::EnvChange> env = {})
{
    if (assets == Assets::Linked) {
        for (const char *folder : {"gfx", "sfx"}) {
            std::filesystem::path from = test::SourcePath(folder);
            if (std::filesystem::exists(from))
                std::filesystem::create_directory_symlink(from, intro.dir.Join(folder));
        }
    }
    test::ProcessOptions options;
    options.argv = {test::BinaryPath("intro")};
    options.workingDir = intro.dir.path;
    options.env = {{"ALSOFT_DRIVERS", "null"}, {"MESA_SHADER_CACHE_DISABLE", "true"}};
    options.env.insert(options.env.end(), env.begin(), env.end());
    ASSERT_TRUE(intro.process.Start(options)) << intro.process.Error();
}

void StartWithWindow(Intro &intro, Assets assets)
{
    ASSERT_TRUE(intro.server.Start()) << intro.server.Error();
    ASSERT_TRUE(test::HaveDisplay()) << "cannot connect to " << intro.server.Name();
    ASSERT_NO_FATAL_FAILURE(Start(intro, assets));
    intro.window = test::WaitForWindowOfPid(intro.process.Pid(), kStartSeconds);
    ASSERT_NE(intro.window, 0u) << "no window appeared\n" << intro.Log();
}

// Window columns 0..39 show canvas columns 0..19, which the first masking rectangle
// paints opaque BACKDROP_COLOR in every frame; rows 0..399 lie above the wave bars
// (rows 410..471) and the scroller (from row 425). The shader pass either passes
// that colour through or makes it transparent, and then the tile backdrop under it
// shows: the tile's ring is BACKDROP_COLOR and its inner square (24, 35, 61), the
// stored form of TILE_INNER_COLOR. The clear colour is BACKDROP_COLOR too. So every
// pixel of the strip is one of these two colours, with or without any asset, in the
// full show and in the bare frame alike. Opaque nearest-sampled texels come out
// exact, so no tolerance is needed.
void ExpectBackdropStrip(const test::Rgba &frame)
{
    ASSERT_EQ(frame.width, 720);
    ASSERT_EQ(frame.height, 480);
    int wrong = 0;
    for (int y = 0; y < 400; y++) {
        for (int x = 0; x < 40; x++) {
            const uint8_t *p = frame.At(x, y);
            bool ring = p[0] == 20 && p[1] == 28 && p[2] == 48;
            bool inner = p[0] == 24 && p[1] == 35 && p[2] == 61;
            if (!ring && !inner && wrong++ == 0)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int(p[0]) << ", "
                              << int(p[1]) << ", " << int(p[2])
                              << "; expected 20, 28, 48 or 24, 35, 61";
        }
    }
    if (wrong) {
        // Keep the frame for a look: in the test's working folder, named for the test.
        const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name() + ".png";
        for (char &c : name)
            if (c == '/') c = '_';
        test::WritePng(name, frame);
        ADD_FAILURE() << wrong
                      << " pixels outside the backdrop colours in the left strip; frame saved as "
                      << std::filesystem::absolute(name).string();
    }
}

void ExpectWindow(const Intro &intro)
{
    test::WindowInfo info;
    ASSERT_TRUE(test::GetWindowInfo(intro.window, &info));
    test::ExpectIntroWindow(info);
}

// Waits for the end and checks that it was the clean one.
void ExpectCleanExit(Intro &intro)
{
    test::ExitStatus status = intro.process.Wait(kExitSeconds);
    EXPECT_TRUE(status.Exited(0)) << status.Describe() << "\n" << intro.Log();
    test::ExpectCleanLog(intro.process.StdoutLines());
}

// ---- Ending the intro --------------------------------------------------------------

class CloseTest : public ::testing::TestWithParam<test::CloseCase> {};

TEST_P(CloseTest, OpensItsWindowShowsAFrameAndEndsCleanly)
{
    Intro intro;
    ASSERT_NO_FATAL_FAILURE(StartWithWindow(intro, Assets::Linked));
    ExpectWindow(intro);

    test::Rgba frame;
    ASSERT_TRUE(test::GrabWindow(intro.window, &frame, kFrameSeconds)) << "no frame shown\n"
                                                                       << intro.Log();
    ExpectBackdropStrip(frame);

    ASSERT_TRUE(GetParam().close(intro.window));
    ExpectCleanExit(intro);
}

INSTANTIATE_TEST_SUITE_P(Intro, CloseTest, ::testing::ValuesIn(test::CloseCases()),
                         test::CloseCaseName);

// ---- Missing assets ------------------------------------------------------------------

TEST(IntroProcess, RunsWithEveryAssetMissing)
{
    Intro intro;
    ASSERT_NO_FATAL_FAILURE(StartWithWindow(intro, Assets::None));
    ExpectWindow(intro);

    // Each pass paints a marker over the window and waits until a swap has replaced
    // it, so 120 passes prove at least 120 frames shown.
    for (int frame = 0; frame < 120; frame++)
        ASSERT_TRUE(test::WaitForNewFrame(intro.window, kFrameSeconds)) << "frame " << frame << "\n"
                                                                        << intro.Log();

    test::Rgba frame;
    ASSERT_TRUE(test::GrabWindow(intro.window, &frame, kFrameSeconds));
    ExpectBackdropStrip(frame);

    ASSERT_TRUE(test::SendKeys(intro.window, "Escape"));
    ExpectCleanExit(intro);

    // Every file that could not be read is named in a WARNING line.
    std::vector<std::string> lines = intro.process.StdoutLines();
    for (const char *path : {"gfx/colormask.fs", "gfx/actors.png", "gfx/kob.png", "gfx/mask.png",
                             "gfx/16x_bubble.png", "sfx/100.ogg"})
        EXPECT_TRUE(test::WarnsAbout(lines, path)) << "no WARNING line names " << path << "\n"
                                                   << intro.Log();
}

// ---- Minimising ------------------------------------------------------------------------

// The frame in progress may still land; after that no frame may replace the marker.
// A second is a long time at 60 fps; a few tries absorb that last frame.
void ExpectFramesHalted(Intro &intro)
{
    bool halted = false;
    for (int attempt = 0; attempt < 5 && !halted; attempt++) {
        ASSERT_TRUE(test::PaintFrameMarker(intro.window));
        std::this_thread::sleep_for(std::chrono::seconds(1));
        halted = test::FrameMarkerShown(intro.window);
    }
    EXPECT_TRUE(halted) << "frames went on while the window was minimised"
                        << (intro.process.Running() ? "" : " (or it has ended)") << "\n"
                        << intro.Log();
}

// Xvfb has no window manager; the test plays its part and sets WM_STATE, which is
// what a window manager does to minimise and restore a window.
TEST(IntroProcess, MinimisedWindowHaltsAndRestoredWindowGoesOn)
{
    Intro intro;
    ASSERT_NO_FATAL_FAILURE(StartWithWindow(intro, Assets::Linked));
    ASSERT_TRUE(test::WaitForNewFrame(intro.window, kFrameSeconds)) << intro.Log();

    ASSERT_TRUE(test::SetWindowIconic(intro.window, true));
    ASSERT_NO_FATAL_FAILURE(ExpectFramesHalted(intro));

    ASSERT_TRUE(test::SetWindowIconic(intro.window, false));
    EXPECT_TRUE(test::WaitForNewFrame(intro.window, kFrameSeconds)) << "no frame after restoring\n"
                                                                    << intro.Log();

    ASSERT_TRUE(test::SendKeys(intro.window, "Escape"));
    ExpectCleanExit(intro);
}

// ---- Signals --------------------------------------------------------------------------

// Waits until a line of the log holds text.
bool WaitForLogLine(const Intro &intro, const std::string &text, double seconds)
{
    const auto deadline = test::Deadline(seconds);
    while (test::Clock::now() < deadline) {
        if (intro.process.Stdout().find(text) != std::string::npos) return true;
        test::Pause(50);
    }
    return false;
}

// The number of images in a whole GIF file (its trailer read too), or -1.
int GifImages(const std::string &path)
{
    int error = 0;
    GifFileType *gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) return -1;
    const int images = DGifSlurp(gif) == GIF_OK ? gif->ImageCount : -1;
    DGifCloseFile(gif, &error);
    return images;
}

struct SignalCase {
    const char *name;
    int signal;
    bool minimised; // the window minimised when the signal comes
};

class SignalTest : public ::testing::TestWithParam<SignalCase> {};

// Logging out, Ctrl+C in a terminal, a service stopped: the show ends as its close
// does, with the recording in progress saved whole, and then the process ends as the
// signal ends a program (a shell reports 128 + its number).
TEST_P(SignalTest, EndsAsItsCloseDoesThenAsTheSignalWould)
{
    const SignalCase &c = GetParam();
    Intro intro;
    ASSERT_NO_FATAL_FAILURE(StartWithWindow(intro, Assets::Linked));
    ASSERT_TRUE(test::WaitForNewFrame(intro.window, kFrameSeconds)) << intro.Log();
    ASSERT_TRUE(test::SendKeys(intro.window, "ctrl+F12"));
    ASSERT_TRUE(WaitForLogLine(intro, "Animated GIF recording started", kFrameSeconds))
        << intro.Log();
    for (int frame = 0; frame < 10; frame++)
        ASSERT_TRUE(test::WaitForNewFrame(intro.window, kFrameSeconds)) << intro.Log();
    if (c.minimised) {
        ASSERT_TRUE(test::SetWindowIconic(intro.window, true));
        ASSERT_NO_FATAL_FAILURE(ExpectFramesHalted(intro));
    }

    ASSERT_EQ(kill(intro.process.Pid(), c.signal), 0);
    test::ExitStatus status = intro.process.Wait(kExitSeconds);
    EXPECT_FALSE(status.exited) << status.Describe() << "\n" << intro.Log();
    EXPECT_EQ(status.signal, c.signal) << status.Describe() << "\n" << intro.Log();

    std::vector<std::string> lines = intro.process.StdoutLines();
    test::ExpectCleanLog(lines);
    auto logs = [&](const std::string &text) {
        for (const std::string &line : lines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(logs(std::string("INFO: SYSTEM: ") + c.name + " received: closing the window"))
        << intro.Log();
    EXPECT_TRUE(logs("INFO: SOUND: Unloaded sound data")) << intro.Log();
    EXPECT_TRUE(logs("INFO: SYSTEM: [screenrec000.gif] Animated GIF recording saved"))
        << intro.Log();

    // The recording, whole, and nothing half-written beside it.
    EXPECT_GE(GifImages(intro.dir.Join("screenrec000.gif")), 1);
    for (const auto &entry : std::filesystem::directory_iterator(intro.dir.path)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "gfx" || name == "sfx" || name == "screenrec000.gif") << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Intro, SignalTest,
                         ::testing::Values(SignalCase{"SIGTERM", SIGTERM, false},
                                           SignalCase{"SIGINT", SIGINT, false},
                                           SignalCase{"SIGHUP", SIGHUP, true}),
                         [](const ::testing::TestParamInfo<SignalCase> &param) {
                             return std::string(param.param.name) +
                                    (param.param.minimised ? "WhileMinimised" : "");
                         });

// ---- No display ----------------------------------------------------------------------

TEST(IntroProcess, WithoutDisplayEndsWithAnErrorLine)
{
    Intro intro;
    ASSERT_NO_FATAL_FAILURE(
        Start(intro, Assets::Linked, {{"DISPLAY", "", true}, {"WAYLAND_DISPLAY", "", true}}));
    test::ExitStatus status = intro.process.Wait(kExitSeconds);
    EXPECT_TRUE(status.Exited(1)) << status.Describe() << "\n" << intro.Log();

    std::vector<std::string> lines = intro.process.StdoutLines();
    ASSERT_FALSE(lines.empty()) << intro.Log();
    EXPECT_EQ(lines.front(), test::kIntroFirstLine);
    EXPECT_EQ(lines.back().rfind("ERROR: ", 0), 0u) << lines.back();
    EXPECT_NE(lines.back().find("DISPLAY"), std::string::npos)
        << "the error does not say why: " << lines.back();
}

} // namespace
