// windows_failures_test.cpp - intro.exe under Wine when it cannot start: no sound
// device, or a driver with no context the layer can use (OpenGL 2.0 and no OpenGL ES;
// Wine's WGL makes no ES contexts at all). Its ERROR line reaches whoever reads its
// output: a file, a pipe, or, when there is neither (a double-click), a message box
// titled as its window, which waits to be dismissed. The status is 1 either way. Wine
// draws the box; its trace of the box (WINEDEBUG=trace+msgbox) gives the text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "intro_checks.h"
#include "process.h"
#include "test_support.h"
#include "windows_support.h"

namespace {

const char *const kTitle = "KOB Community Challenge 2021 Invitation";
const double kExitSeconds = 120;
const double kBoxSeconds = 180; // a Wine start takes seconds on a busy machine

enum class Output { File, Pipe, None };

// What of a message box's text Wine's trace is sure to show whole.
constexpr size_t kTracedChars = 250;

struct FailureCase {
    const char *name;
    bool noSoundDevice; // else the driver offers OpenGL 2.0 at most
    Output output;
    const char *line;
};

const char *const kNoDevice =
    "ERROR: AUDIO: Failed to initialize the audio device: no playback device could be opened";
const char *const kNoContext =
    "ERROR: GL: No OpenGL context could be made: "
    "OpenGL 3.3 core (WGL: Failed to create OpenGL context); "
    "OpenGL ES 3.0 (WGL: OpenGL ES requested but WGL_ARB_create_context_es2_profile is "
    "unavailable); "
    "OpenGL 2.1 (WGL: Failed to create OpenGL context); "
    "OpenGL ES 2.0 (WGL: OpenGL ES requested but WGL_ARB_create_context_es2_profile is "
    "unavailable)";

const FailureCase kCases[] = {
    {"NoSoundDeviceToAFile", true, Output::File, kNoDevice},
    {"NoSoundDeviceToAPipe", true, Output::Pipe, kNoDevice},
    {"NoSoundDeviceAndNoConsole", true, Output::None, kNoDevice},
    {"NoUsableContextToAFile", false, Output::File, kNoContext},
    {"NoUsableContextAndNoConsole", false, Output::None, kNoContext},
};

class Failures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(Failures, EndWithStatus1AndTheErrorLineWhereSomeoneSeesIt)
{
    const FailureCase &c = GetParam();
    ASSERT_EQ(win::NotReady(), "");
    test::TempDir dir;
    std::vector<test::EnvChange> env;
    if (c.noSoundDevice) {
        env.push_back({"ALSA_CONFIG_PATH", win::AlsaNoDevice(dir.path)});
    } else {
        env.push_back({"ALSA_CONFIG_PATH", win::AlsaNullDevice(dir.path)});
        env.push_back({"MESA_GL_VERSION_OVERRIDE", "2.0"});
        env.push_back({"MESA_GLSL_VERSION_OVERRIDE", "110"});
    }
    test::ProcessOptions options = win::WineCommand("intro.exe", {}, dir.path, env);
    if (c.output == Output::Pipe) {
        // The pipeline's status is wine's (pipefail); what cat passes on is its output.
        options.argv.insert(options.argv.begin(),
                            {"bash", "-o", "pipefail", "-c", "\"$@\" | cat", "bash"});
    }
    if (c.output == Output::None) {
        options.stdoutPath = "/dev/null";
        // Wine's trace of each message box it opens gives the box's text.
        options.env.push_back({"WINEDEBUG", "trace+msgbox"});
    }
    test::Process p;
    ASSERT_TRUE(p.Start(options)) << p.Error();

    if (c.output == Output::None) {
        // Titled as the intro's window, which may stand behind it.
        const test::WindowId box = test::WaitForWindowMatching(
            [](const test::WindowInfo &w) {
                return w.title == kTitle && w.viewable && !(w.width == 720 && w.height == 480);
            },
            kBoxSeconds);
        ASSERT_NE(box, 0u) << "no message box titled \"" << kTitle << "\"\n" << p.Stderr();
        // Wine's trace cuts a long text short (after about 290 characters, with "...").
        const std::string line = c.line;
        const std::string traced =
            std::string("trace:msgbox:MSGBOX_OnInit L\"") +
            (line.size() > kTracedChars ? line.substr(0, kTracedChars) : line + "\"");
        EXPECT_NE(p.Stderr().find(traced), std::string::npos) << p.Stderr();
        EXPECT_TRUE(p.Running()) << "the box must wait to be dismissed";
        ASSERT_TRUE(test::SendKeys(box, "Return"));
    }
    test::ExitStatus status = p.Wait(kExitSeconds);
    EXPECT_TRUE(status.Exited(1)) << status.Describe() << "\n" << p.Stdout() << p.Stderr();
    if (c.output == Output::None) return;
    const std::vector<std::string> lines = win::Lines(p.Stdout());
    ASSERT_FALSE(lines.empty()) << p.Stderr();
    EXPECT_EQ(lines.front(), test::kIntroFirstLine);
    EXPECT_EQ(lines.back(), c.line);
    for (const std::string &line : lines) // before any asset is read
        EXPECT_EQ(line.find("fx/"), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(IntroExe, Failures, ::testing::ValuesIn(kCases),
                         [](const auto &param) { return std::string(param.param.name); });

} // namespace
