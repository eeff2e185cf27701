// platform_scale_test.cpp - the intro on a scaled X11 desktop, observed from outside:
// with Xft.dpi at 96, 144 and 192 (1x, 1.5x and 2x), the window is 720 x 480 times
// the scale, centred and not resizable, and a screenshot of it is the frame magnified
// as the layer magnifies it, while the frame the layer reads back (F12, the
// recording) stays intro-capture's 720 x 480 one. The window is the intro's own, held
// on one frame by still_frame.cpp. On a context that cannot magnify (OpenGL ES 2.0
// alone: Mesa's driver made to say so), the window is as large, and the frame fills
// its lower left corner with one WARNING. (Wayland: platform_wayland_test.cpp;
// Windows: windows_scale_test.cpp.)
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "deadline.h"
#include "intro_checks.h"
#include "magnified.h"
#include "process.h"
#include "test_support.h"

namespace {

const double kStartSeconds = 120;
const double kExitSeconds = 120;
const int kFrames = 90; // the still frame is intro-capture's frame 89

// intro-capture --seed 1's frame kFrames - 1, made once for every case.
const test::Rgba &CapturedFrame()
{
    static test::Rgba frame;
    if (frame.width == 0) {
        test::TempDir dir;
        const test::ExitStatus status = test::RunCommand(
            {test::BinaryPath("intro-capture"), "--quiet", "-C", INTRO_SOURCE_DIR, "--seed", "1",
             "--start", std::to_string(kFrames - 1), "-n", "1", dir.Join("frames")},
            300);
        EXPECT_TRUE(status.Exited(0)) << status.Describe();
        EXPECT_TRUE(test::ReadPng(dir.Join("frames/" + test::FrameFileName(kFrames - 1)), &frame));
    }
    return frame;
}

struct X11Case {
    const char *name;
    int dpi;
    int width, height;     // the window, in pixels
    bool es20Only = false; // a driver of OpenGL ES 2.0 alone: no blit
};

class X11Scale : public ::testing::TestWithParam<X11Case> {};

TEST_P(X11Scale, TheWindowIsScaledAndShowsTheFrameMagnified)
{
    const X11Case &c = GetParam();
    test::XServer x("2560x1600");
    ASSERT_TRUE(x.Start()) << x.Error();
    ASSERT_TRUE(test::SetXftDpi(c.dpi));

    test::TempDir dir;
    for (const char *folder : {"gfx", "sfx"})
        std::filesystem::create_directory_symlink(test::SourcePath(folder), dir.Join(folder));
    test::Process still;
    test::ProcessOptions options;
    options.argv = {STILL_FRAME_PATH, std::to_string(kFrames), dir.Join("frame.png")};
    options.workingDir = dir.path;
    if (c.es20Only)
        options.env = {{"INTRO_GL_CONTEXT", "es20"}, {"MESA_GLES_VERSION_OVERRIDE", "2.0"}};
    ASSERT_TRUE(still.Start(options)) << still.Error();
    const auto log = [&] { return "--- stdout:\n" + still.Stdout() + still.Stderr(); };

    const test::WindowId window = test::WaitForWindowOfPid(still.Pid(), kStartSeconds);
    ASSERT_NE(window, 0u) << "no window\n" << log();
    test::WindowInfo info;
    ASSERT_TRUE(test::GetWindowInfo(window, &info));
    EXPECT_EQ(info.width, c.width);
    EXPECT_EQ(info.height, c.height);
    EXPECT_EQ(info.x, (info.screenWidth - c.width) / 2);
    EXPECT_EQ(info.y, (info.screenHeight - c.height) / 2);
    EXPECT_TRUE(info.fixedSize) << "the window can be resized";

    const auto deadline = test::Deadline(kStartSeconds);
    while (!std::filesystem::exists(dir.Join("frame.png")) && still.Running() &&
           test::Clock::now() < deadline)
        test::Pause(50);
    test::Rgba frame, shot;
    ASSERT_TRUE(test::ReadPng(dir.Join("frame.png"), &frame)) << log();
    EXPECT_EQ(frame.pixels, CapturedFrame().pixels) << "the frame read back is not intro-capture's";

    ASSERT_TRUE(test::GrabWindow(window, &shot, 60)) << log();
    const test::MagnifiedCheck check =
        c.es20Only ? test::CheckMagnified(shot, 0, info.height - 480, 720, 480, frame)
                   : test::CheckMagnified(shot, 0, 0, info.width, info.height, frame);
    EXPECT_EQ(check.mismatched, 0) << "of " << check.checked << ": " << check.first;

    ASSERT_TRUE(test::SendKeys(window, "Escape"));
    const test::ExitStatus status = still.Wait(kExitSeconds);
    EXPECT_TRUE(status.Exited(0)) << status.Describe() << "\n" << log();
    const std::vector<std::string> lines = still.StdoutLines();
    test::ExpectCleanLog(lines);
    const std::string magnified = "INFO: DISPLAY: The window's framebuffer is " +
                                  std::to_string(c.width) + " x " + std::to_string(c.height) +
                                  ": each 720 x 480 frame is magnified into it";
    const std::string cannot = "WARNING: DISPLAY: The window's framebuffer is " +
                               std::to_string(c.width) + " x " + std::to_string(c.height) +
                               ", and this context cannot magnify the 720 x 480 frame into "
                               "it: the frame fills its lower left corner";
    bool said = false;
    for (const std::string &line : lines) {
        said = said || line == (c.es20Only ? cannot : magnified);
        if (!c.es20Only || line != cannot) {
            EXPECT_NE(line.rfind("WARNING: ", 0), 0u) << line;
        }
    }
    EXPECT_EQ(said, c.dpi != 96) << log();
}

INSTANTIATE_TEST_SUITE_P(Intro, X11Scale,
                         ::testing::Values(X11Case{"Dpi96", 96, 720, 480},
                                           X11Case{"Dpi144", 144, 1080, 720},
                                           X11Case{"Dpi192", 192, 1440, 960},
                                           X11Case{"Es20OnlyDpi192", 192, 1440, 960, true}),
                         [](const ::testing::TestParamInfo<X11Case> &param) {
                             return param.param.name;
                         });

} // namespace
