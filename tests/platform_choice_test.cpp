// platform_choice_test.cpp - the headless platform and its fallback: where EGL is
// unavailable, a headless run (intro-capture) renders in a GLFW window that is never
// shown, with the same frames as through EGL; with neither EGL nor a display it ends
// with an ERROR line.
//
// EGL is made unavailable by pointing libglvnd at a vendor file that does not exist:
// libEGL then offers no surfaceless platform, as on a machine without Mesa's EGL.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "deadline.h"
#include "intro_checks.h"
#include "process.h"
#include "test_support.h"

namespace {

const test::EnvChange kNoEgl = {"__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/egl_vendor.json"};
const test::EnvChange kNoDisplay = {"DISPLAY", "", true};
constexpr int kFrames = 40;

bool HasLine(const std::vector<std::string> &lines, const std::string &line)
{
    for (const std::string &l : lines)
        if (l == line) return true;
    return false;
}

void StartCapture(test::Process &p, const std::string &out, std::vector<test::EnvChange> env)
{
    test::ProcessOptions options;
    options.argv = {test::BinaryPath("intro-capture"), "-C", INTRO_SOURCE_DIR, "--seed", "3", "-n",
                    std::to_string(kFrames),           out};
    options.env = env;
    ASSERT_TRUE(p.Start(options)) << p.Error();
}

TEST(PlatformChoice, WithoutEglAHiddenWindowGivesTheSameFrames)
{
    test::TempDir dir;
    test::Process egl;
    ASSERT_NO_FATAL_FAILURE(StartCapture(egl, dir.Join("egl"), {kNoDisplay}));
    test::ExitStatus status = egl.Wait(300);
    ASSERT_TRUE(status.Exited(0)) << status.Describe() << egl.Stdout() << egl.Stderr();
    ASSERT_TRUE(
        HasLine(egl.StdoutLines(), "INFO:     > Off-screen framebuffer: 720 x 480 RGBA8 + depth"))
        << egl.Stdout();

    test::XServer x;
    ASSERT_TRUE(x.Start()) << x.Error();
    test::Process hidden;
    ASSERT_NO_FATAL_FAILURE(StartCapture(hidden, dir.Join("hidden"), {kNoEgl}));
    // The window exists all along, and is never shown.
    while (hidden.Running()) {
        ASSERT_EQ(test::WaitForWindowNamed(test::kIntroTitle, 0), 0u)
            << "the hidden window was shown";
        test::Pause(20);
    }
    status = hidden.Wait(300);
    ASSERT_TRUE(status.Exited(0)) << status.Describe() << hidden.Stdout() << hidden.Stderr();
    const std::vector<std::string> lines = hidden.StdoutLines();
    EXPECT_TRUE(HasLine(lines, "WARNING: EGL: The surfaceless platform is not available"))
        << hidden.Stdout();
    EXPECT_TRUE(HasLine(lines, "INFO: DISPLAY: Falling back to a hidden window"))
        << hidden.Stdout();

    for (int k = 0; k < kFrames; k++) {
        test::Rgba a, b;
        ASSERT_TRUE(test::ReadPng(dir.Join("egl/" + test::FrameFileName(k)), &a))
            << test::FrameFileName(k);
        ASSERT_TRUE(test::ReadPng(dir.Join("hidden/" + test::FrameFileName(k)), &b))
            << test::FrameFileName(k);
        ASSERT_EQ(a.pixels, b.pixels)
            << test::FrameFileName(k) << " differs between EGL and the hidden window";
    }
}

TEST(PlatformChoice, WithoutEglOrDisplayEndsWithAnErrorLine)
{
    test::TempDir dir;
    test::Process p;
    ASSERT_NO_FATAL_FAILURE(StartCapture(p, dir.Join("frames"), {kNoEgl, kNoDisplay}));
    test::ExitStatus status = p.Wait(300);
    EXPECT_TRUE(status.Exited(1)) << status.Describe();
    const std::vector<std::string> lines = p.StdoutLines();
    ASSERT_FALSE(lines.empty()) << p.Stderr();
    EXPECT_TRUE(HasLine(lines, "INFO: DISPLAY: Falling back to a hidden window")) << p.Stdout();
    EXPECT_EQ(lines.back().rfind("ERROR: GLFW: ", 0), 0u) << lines.back();
    EXPECT_NE(lines.back().find("DISPLAY"), std::string::npos) << lines.back();
}

} // namespace
