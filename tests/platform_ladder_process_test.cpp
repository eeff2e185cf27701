// platform_ladder_process_test.cpp - the ladder of contexts on the real platforms,
// with Mesa's version overrides standing in for smaller drivers: a Raspberry Pi 4 or
// 5 (OpenGL 3.1 and ES 3.x), a GPU of OpenGL 2.1 alone, one of OpenGL 2.1 and ES 2.0,
// and one with nothing the layer can use.
// - On the EGL headless context (intro-capture with no display) and in the GLFW
//   window (GLX, with EGL made unavailable), the INFO line names the rung made and
//   each rung passed over with its refusal; where nothing is made, one line names
//   every rung and its refusal, and the status is 1.
// - Each rung, made for real (INTRO_GL_CONTEXT asks for the rungs the ladder would
//   not reach), gives the 3.3 core rung's frames 89 and 599 of --seed 1 (the first
//   that shows every element of the show, and the last) and the sound of frame 89.
//   intro-capture steps the frames before --start without drawing, so each run
//   draws only the frame it compares.
// The runs of one test go side by side; each counts frames, none is timed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "intro_checks.h"
#include "process.h"
#include "test_support.h"

namespace {

const test::EnvChange kNoDisplay = {"DISPLAY", "", true};
// libglvnd then finds no EGL vendor: GLFW's window is the only way (GLX).
const test::EnvChange kNoEgl = {"__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/egl_vendor.json"};

// The drivers, as Mesa's overrides make them.
const std::vector<test::EnvChange> kRaspberryPi = {{"MESA_GL_VERSION_OVERRIDE", "3.1"},
                                                   {"MESA_GLSL_VERSION_OVERRIDE", "140"}};
const std::vector<test::EnvChange> kGl21 = {{"MESA_GL_VERSION_OVERRIDE", "2.1"},
                                            {"MESA_GLSL_VERSION_OVERRIDE", "120"}};
const std::vector<test::EnvChange> kGl21Es20 = {{"MESA_GL_VERSION_OVERRIDE", "2.1"},
                                                {"MESA_GLSL_VERSION_OVERRIDE", "120"},
                                                {"MESA_GLES_VERSION_OVERRIDE", "2.0"}};
const std::vector<test::EnvChange> kNothing = {{"MESA_GL_VERSION_OVERRIDE", "2.0"},
                                               {"MESA_GLSL_VERSION_OVERRIDE", "110"},
                                               {"MESA_GLES_VERSION_OVERRIDE", "1.1"}};

std::vector<test::EnvChange> With(std::vector<test::EnvChange> env, const char *rung)
{
    env.push_back({"INTRO_GL_CONTEXT", rung});
    return env;
}

// The frames compared, one run each: the first with the figures and the scroller in
// it, with its sound; and the last.
constexpr int kEarlyFrame = 89;
constexpr int kLateFrame = 599;

enum class Via { Egl, Glx };

struct RungCase {
    const char *name;
    Via via;
    std::vector<test::EnvChange> env;
    // The log line that tells the outcome, whole; each * stands for a refusal's
    // words, which are the driver's and differ between Mesa's versions.
    const char *line;
    bool frames; // made for real: its frames and WAV against the 3.3 core rung's
};

const RungCase kCases[] = {
    {"RaspberryPiEgl", Via::Egl, kRaspberryPi,
     "INFO: GL: Context OpenGL ES 3.0, passed over OpenGL 3.3 core (*)", true},
    {"Gl21OnlyEgl", Via::Egl, kGl21,
     "INFO: GL: Context OpenGL ES 3.0, passed over OpenGL 3.3 core (*)", false},
    {"Gl21AskedForEgl", Via::Egl, With(kGl21, "gl21"),
     "INFO: GL: Context OpenGL 2.1, as INTRO_GL_CONTEXT=gl21 asks", true},
    {"Gl21AndEs20Egl", Via::Egl, kGl21Es20,
     "INFO: GL: Context OpenGL 2.1, passed over OpenGL 3.3 core (*); OpenGL ES 3.0 (*)", false},
    {"Es20AskedForEgl", Via::Egl, With(kGl21Es20, "es20"),
     "INFO: GL: Context OpenGL ES 2.0, as INTRO_GL_CONTEXT=es20 asks", true},
    // Headless, EGL's refusals are a WARNING: a hidden window comes next (and here,
    // with no display, fails).
    {"NothingEgl", Via::Egl, kNothing,
     "WARNING: EGL: No OpenGL context could be made: OpenGL 3.3 core (*); OpenGL ES 3.0 (*); "
     "OpenGL 2.1 (*); OpenGL ES 2.0 (*)",
     false},
    {"RaspberryPiGlx", Via::Glx, kRaspberryPi,
     "INFO: GL: Context OpenGL ES 3.0, passed over OpenGL 3.3 core (*)", false},
    {"Gl21AndEs20Glx", Via::Glx, kGl21Es20,
     "INFO: GL: Context OpenGL 2.1, passed over OpenGL 3.3 core (*); OpenGL ES 3.0 (*)", false},
    {"Es20AskedForGlx", Via::Glx, With(kGl21Es20, "es20"),
     "INFO: GL: Context OpenGL ES 2.0, as INTRO_GL_CONTEXT=es20 asks", true},
    {"NothingGlx", Via::Glx, kNothing,
     "ERROR: GL: No OpenGL context could be made: OpenGL 3.3 core (*); OpenGL ES 3.0 (*); "
     "OpenGL 2.1 (*); OpenGL ES 2.0 (*)",
     false},
};

// One intro-capture run of seed 1.
struct Capture {
    test::Process process;
    std::string out; // its folder of frames
    bool Start(Via via, const std::vector<test::EnvChange> &env,
               const std::vector<std::string> &args, const std::string &out_)
    {
        out = out_;
        test::ProcessOptions options;
        options.argv = {
            test::BinaryPath("intro-capture"), "-C", INTRO_SOURCE_DIR, "-q", "--seed", "1"};
        options.argv.insert(options.argv.end(), args.begin(), args.end());
        options.argv.push_back(out);
        options.env = env;
        options.env.push_back(via == Via::Egl ? kNoDisplay : kNoEgl);
        return process.Start(options);
    }
};

// A case's runs: its early frame with the WAV (or frame 0, where only the line
// counts), and its late frame.
struct CaseRuns {
    Capture early, late;
};

void StartRuns(const RungCase &c, const test::TempDir &dir, CaseRuns *runs)
{
    const std::string base = dir.Join(c.name);
    if (!c.frames) {
        ASSERT_TRUE(runs->early.Start(c.via, c.env, {"-n", "1"}, base))
            << runs->early.process.Error();
        return;
    }
    ASSERT_TRUE(runs->early.Start(
        c.via, c.env, {"-s", std::to_string(kEarlyFrame), "-n", "1", base + ".wav"}, base))
        << runs->early.process.Error();
    ASSERT_TRUE(runs->late.Start(c.via, c.env, {"-s", std::to_string(kLateFrame), "-n", "1"},
                                 base + "-late"))
        << runs->late.process.Error();
}

// Frame k in both folders, the same pixels.
bool SameFrame(const std::string &a, const std::string &b, int k)
{
    const std::string name = test::FrameFileName(k);
    test::Rgba x, y;
    return test::ReadPng(a + "/" + name, &x) && test::ReadPng(b + "/" + name, &y) &&
           x.width == y.width && x.height == y.height && x.pixels == y.pixels;
}

TEST(ContextLadder, EachRungIsNamedAndDrawsTheCoreRungsFrames)
{
    test::TempDir dir;
    test::XServer x; // the GLX cases' display; the EGL cases run without one
    ASSERT_TRUE(x.Start()) << x.Error();

    const RungCase reference{"Core", Via::Egl, {}, "INFO: GL: Context OpenGL 3.3 core", true};
    CaseRuns referenceRuns;
    ASSERT_NO_FATAL_FAILURE(StartRuns(reference, dir, &referenceRuns));
    std::vector<CaseRuns> runs(std::size(kCases));
    for (size_t i = 0; i < std::size(kCases); i++)
        ASSERT_NO_FATAL_FAILURE(StartRuns(kCases[i], dir, &runs[i]));

    for (size_t i = 0; i <= std::size(kCases); i++) {
        const RungCase &c = i == 0 ? reference : kCases[i - 1];
        CaseRuns &r = i == 0 ? referenceRuns : runs[i - 1];
        SCOPED_TRACE(c.name);
        const bool made = c.line[0] == 'I';
        const test::ExitStatus status = r.early.process.Wait(900);
        EXPECT_TRUE(status.Exited(made ? 0 : 1))
            << status.Describe() << "\n"
            << r.early.process.Stdout() << r.early.process.Stderr();
        EXPECT_TRUE(test::HasLineLike(r.early.process.StdoutLines(), c.line))
            << "no line is \"" << c.line << "\"\n"
            << r.early.process.Stdout();
        if (!c.frames) continue;
        const test::ExitStatus late = r.late.process.Wait(900);
        EXPECT_TRUE(late.Exited(0)) << late.Describe() << "\n" << r.late.process.Stdout();
        if (i == 0) continue;

        const CaseRuns &core = referenceRuns;
        EXPECT_TRUE(SameFrame(core.early.out, r.early.out, kEarlyFrame))
            << test::FrameFileName(kEarlyFrame) << " differs from the 3.3 core rung's";
        EXPECT_TRUE(SameFrame(core.late.out, r.late.out, kLateFrame))
            << test::FrameFileName(kLateFrame) << " differs from the 3.3 core rung's";
        EXPECT_TRUE(test::ReadFileBytes(core.early.out + ".wav") ==
                    test::ReadFileBytes(r.early.out + ".wav"))
            << "the WAV differs from the 3.3 core rung's";
    }
}

// The intro itself on a Raspberry Pi's driver: its window on the ES 3.0 rung, shown,
// and closed by Escape.
TEST(ContextLadder, TheIntroRunsOnARaspberryPisDriver)
{
    test::XServer x;
    ASSERT_TRUE(x.Start()) << x.Error();
    test::ProcessOptions options;
    options.argv = {test::BinaryPath("intro")};
    options.workingDir = INTRO_SOURCE_DIR;
    options.env = kRaspberryPi;
    test::Process p;
    ASSERT_TRUE(p.Start(options)) << p.Error();
    const test::WindowId window = test::WaitForWindowOfPid(p.Pid(), 120);
    ASSERT_NE(window, 0u) << p.Stdout() << p.Stderr();
    test::WindowInfo info;
    ASSERT_TRUE(test::GetWindowInfo(window, &info));
    test::ExpectIntroWindow(info);
    ASSERT_TRUE(test::WaitForNewFrame(window, 60)) << "no frame was shown";
    ASSERT_TRUE(test::SendKeys(window, "Escape"));
    const test::ExitStatus status = p.Wait(120);
    EXPECT_TRUE(status.Exited(0)) << status.Describe();
    const std::vector<std::string> lines = p.StdoutLines();
    test::ExpectCleanLog(lines);
    EXPECT_TRUE(test::HasLineLike(
        lines, "INFO: GL: Context OpenGL ES 3.0, passed over OpenGL 3.3 core (*)"))
        << p.Stdout();
}

} // namespace
