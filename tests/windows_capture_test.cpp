// windows_capture_test.cpp - intro-capture.exe, the Windows build's capture tool, under
// Wine beside the Linux build's intro-capture: the same decoded pixels and the same
// WAV bytes for the show, on the 3.3 core rung and on the 2.1 rung of the ladder of
// contexts (smaller drivers through Mesa's overrides), and for the bad assets whose
// handling differs on Windows (files that cannot be opened, a damaged OGG, a shader
// that fails to compile) the same WARNING lines and the same frames: the show goes on
// as on Linux.
//
// Linux captures with DISPLAY removed (EGL); Windows in a hidden window on the test's
// display. Both run on the virtual clock, frame by frame through the read-back seam.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "intro_checks.h"
#include "process.h"
#include "reliability_fixtures.h"
#include "test_support.h"
#include "windows_support.h"

namespace {

namespace fs = std::filesystem;

struct Capture {
    test::ExitStatus status;
    std::vector<std::string> lines; // standard output: the layer's log
    std::string err;
};

// intro-capture (Linux) or intro-capture.exe (Windows) with args, assets from assetsDir;
// env changes Windows' environment.
Capture RunCapture(bool windows, const std::string &assetsDir, const std::vector<std::string> &args,
                   const std::string &workingDir, const std::vector<test::EnvChange> &env = {})
{
    std::vector<std::string> all = {"-C", assetsDir};
    all.insert(all.end(), args.begin(), args.end());
    test::ProcessOptions options;
    if (windows) {
        options = win::WineCommand("intro-capture.exe", all, workingDir, env);
    } else {
        options.argv = {test::BinaryPath("intro-capture")};
        options.argv.insert(options.argv.end(), all.begin(), all.end());
        options.workingDir = workingDir;
        options.env = {{"DISPLAY", "", true}};
    }
    test::Process p;
    Capture capture;
    if (!p.Start(options)) {
        capture.err = p.Error();
        return capture;
    }
    capture.status = p.Wait(600);
    capture.lines = win::Lines(p.Stdout());
    capture.err = p.Stderr();
    return capture;
}

// Compares the decoded frames [from, from + frames) of two PNG folders; returns how
// many differ.
int DifferingFrames(const std::string &a, const std::string &b, int frames, std::string *first,
                    int from = 0)
{
    int differing = 0;
    for (int k = from; k < from + frames; k++) {
        test::Rgba x, y;
        const bool read = test::ReadPng(a + "/" + test::FrameFileName(k), &x) &&
                          test::ReadPng(b + "/" + test::FrameFileName(k), &y);
        if (!read || x.width != y.width || x.height != y.height || x.pixels != y.pixels) {
            if (differing++ == 0) *first = test::FrameFileName(k) + (read ? "" : " (missing)");
        }
    }
    return differing;
}

std::vector<std::string> Warnings(const std::vector<std::string> &lines)
{
    std::vector<std::string> warnings;
    for (const std::string &line : lines)
        if (line.rfind("WARNING: ", 0) == 0) warnings.push_back(line);
    return warnings;
}

TEST(IntroCaptureExe, SeedOneGivesLinuxsPixelsAndWav)
{
    ASSERT_EQ(win::NotReady(), "");
    test::TempDir dir;
    const int frames = 600;
    const std::vector<std::string> args = {"--quiet", "--seed", "1", "--frames",
                                           std::to_string(frames)};
    for (const char *side : {"linux", "windows"}) {
        std::vector<std::string> outputs = args;
        outputs.push_back(dir.Join(std::string(side) + "-frames"));
        outputs.push_back(dir.Join(std::string(side) + ".wav"));
        Capture c = RunCapture(std::string(side) == "windows", INTRO_SOURCE_DIR, outputs, dir.path);
        ASSERT_TRUE(c.status.Exited(0)) << side << ": " << c.status.Describe() << "\n" << c.err;
    }
    std::string first;
    EXPECT_EQ(DifferingFrames(dir.Join("linux-frames"), dir.Join("windows-frames"), frames, &first),
              0)
        << "first: " << first;
    const std::vector<uint8_t> wav = test::ReadFileBytes(dir.Join("linux.wav"));
    EXPECT_EQ(wav.size(), 44u + size_t(frames) * 735 * 4);
    EXPECT_TRUE(wav == test::ReadFileBytes(dir.Join("windows.wav")))
        << "the WAV files differ: the decoders disagree";
}

// ---- The ladder of contexts -----------------------------------------------------------
// Wine's opengl32 hands its contexts to the host's Mesa, whose overrides stand in for
// smaller drivers. Wine's WGL makes no OpenGL ES context (it has no
// WGL_EXT_create_context_es2_profile), so below 3.3 core the ladder comes to OpenGL
// 2.1: through glad's loader, with its framebuffer objects. Its frames 89 and 599 (the
// first that shows every element of the show, and the last; each run draws only its
// own) and the sound of frame 89 are Linux's 3.3 core ones.

const char *const kGl21Line = "INFO: GL: Context OpenGL 2.1, passed over OpenGL 3.3 core (*); "
                              "OpenGL ES 3.0 (*)";

TEST(IntroCaptureExe, ARaspberryPisDriverTakesTheGl21Rung)
{
    ASSERT_EQ(win::NotReady(), "");
    test::TempDir dir;
    Capture c = RunCapture(true, INTRO_SOURCE_DIR, {"--quiet", "-n", "1", dir.Join("frames")},
                           dir.path, {{"MESA_GL_VERSION_OVERRIDE", "3.1"}});
    ASSERT_TRUE(c.status.Exited(0)) << c.status.Describe() << "\n" << c.err;
    EXPECT_TRUE(test::HasLineLike(c.lines, kGl21Line)) << c.err;
}

TEST(IntroCaptureExe, Gl21AndEs20DriverGivesLinuxsPixelsAndWav)
{
    ASSERT_EQ(win::NotReady(), "");
    test::TempDir dir;
    const std::vector<test::EnvChange> gl21 = {{"MESA_GL_VERSION_OVERRIDE", "2.1"},
                                               {"MESA_GLSL_VERSION_OVERRIDE", "120"},
                                               {"MESA_GLES_VERSION_OVERRIDE", "2.0"}};
    const int early = 89, late = 599;
    for (const char *side : {"linux", "windows"}) {
        const bool windows = std::string(side) == "windows";
        const std::string base = dir.Join(side);
        Capture c = RunCapture(
            windows, INTRO_SOURCE_DIR,
            {"--quiet", "--seed", "1", "-s", std::to_string(early), "-n", "1", base, base + ".wav"},
            dir.path, windows ? gl21 : std::vector<test::EnvChange>{});
        ASSERT_TRUE(c.status.Exited(0)) << side << ": " << c.status.Describe() << "\n" << c.err;
        if (windows) {
            EXPECT_TRUE(test::HasLineLike(c.lines, kGl21Line)) << c.err;
        }
        c = RunCapture(windows, INTRO_SOURCE_DIR,
                       {"--quiet", "--seed", "1", "-s", std::to_string(late), "-n", "1", base},
                       dir.path, windows ? gl21 : std::vector<test::EnvChange>{});
        ASSERT_TRUE(c.status.Exited(0)) << side << ": " << c.status.Describe() << "\n" << c.err;
    }
    std::string first;
    EXPECT_EQ(DifferingFrames(dir.Join("linux"), dir.Join("windows"), 1, &first, early), 0)
        << first;
    EXPECT_EQ(DifferingFrames(dir.Join("linux"), dir.Join("windows"), 1, &first, late), 0) << first;
    EXPECT_TRUE(test::ReadFileBytes(dir.Join("linux.wav")) ==
                test::ReadFileBytes(dir.Join("windows.wav")));
}

// ---- Bad assets ------------------------------------------------------------------------

struct BadAsset {
    const char *name;
    const char *file; // in the assets folder
    std::function<void(const std::string &path)> damage;
};

void PrintTo(const BadAsset &c, std::ostream *os)
{
    *os << c.name;
}

void Remove(const std::string &path)
{
    fs::remove(path);
}

class WindowsBadAsset : public ::testing::TestWithParam<BadAsset> {};

TEST_P(WindowsBadAsset, WarnsAsLinuxDoesAndTheShowGoesOn)
{
    ASSERT_EQ(win::NotReady(), "");
    const BadAsset &c = GetParam();
    test::TempDir dir;
    const std::string assets = dir.Join("assets");
    fs::create_directories(assets);
    fs::copy(test::SourcePath("gfx"), assets + "/gfx");
    fs::copy(test::SourcePath("sfx"), assets + "/sfx");
    c.damage(assets + "/" + c.file);

    const int frames = 30;
    Capture runs[2];
    for (int windows = 0; windows < 2; windows++) {
        const std::string out = dir.Join(windows ? "windows" : "linux");
        runs[windows] = RunCapture(windows == 1, assets,
                                   {"--quiet", "-n", std::to_string(frames), out}, dir.path);
        ASSERT_TRUE(runs[windows].status.Exited(0))
            << (windows ? "windows: " : "linux: ") << runs[windows].status.Describe() << "\n"
            << runs[windows].err;
    }
    const std::vector<std::string> warnings = Warnings(runs[0].lines);
    ASSERT_FALSE(warnings.empty()) << "Linux gave no WARNING line";
    bool named = false;
    for (const std::string &line : warnings)
        named = named || line.find(c.file) != std::string::npos;
    EXPECT_TRUE(named) << "no WARNING line names " << c.file;
    EXPECT_EQ(Warnings(runs[1].lines), warnings);

    std::string first;
    EXPECT_EQ(DifferingFrames(dir.Join("linux"), dir.Join("windows"), frames, &first), 0)
        << "first: " << first;
}

const char *const kUncompilableShader = R"(#version 330
out vec4 finalColor;
void main() { finalColor = vec4(1.0) + undeclaredValue; }
)";

INSTANTIATE_TEST_SUITE_P(
    IntroCaptureExe, WindowsBadAsset,
    ::testing::Values(BadAsset{"ShaderMissing", "gfx/colormask.fs", Remove},
                      BadAsset{"ImageMissing", "gfx/actors.png", Remove},
                      BadAsset{"SoundMissing", "sfx/100.ogg", Remove},
                      BadAsset{"SoundWithACorruptPage", "sfx/100.ogg",
                               [](const std::string &path) {
                                   rel::Bytes damaged =
                                       rel::OggWithCorruptPage(test::ReadFileBytes(path));
                                   ASSERT_FALSE(damaged.empty());
                                   test::WriteFileBytes(path, damaged);
                               }},
                      BadAsset{"ShaderFailsToCompile", "gfx/colormask.fs",
                               [](const std::string &path) {
                                   test::WriteFileText(path, kUncompilableShader);
                               }}),
    [](const ::testing::TestParamInfo<BadAsset> &param) { return param.param.name; });

} // namespace
