// reliability_failures_test.cpp - the real intro when the machine fails it rather
// than its files: no usable audio device, no display, and a working directory that
// can no longer be written to while the show runs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "process.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

const double kStartSeconds = 120;
const double kFrameSeconds = 60;
const double kExitSeconds = 120;

std::string Log(const test::Process &p)
{
    return "--- stdout:\n" + p.Stdout() + "--- stderr:\n" + p.Stderr();
}

void CopyAssets(const std::string &work)
{
    fs::create_directories(work);
    for (const char *folder : {"gfx", "sfx"})
        fs::copy(test::SourcePath(folder), work + "/" + folder);
}

// ---- Failures that end start-up ----------------------------------------------------

struct FatalCase {
    const char *name;
    std::vector<test::EnvChange> env;
    const char *cause; // a word the ERROR line must hold
};

class FatalStart : public ::testing::TestWithParam<FatalCase> {};

// The ERROR line is the last one, the status is 1, and no asset was touched.
TEST_P(FatalStart, EndsWithAnErrorLineBeforeAnyAsset)
{
    const FatalCase &c = GetParam();
    test::TempDir dir;
    CopyAssets(dir.path);
    test::ProcessOptions options;
    options.argv = {test::BinaryPath("intro")};
    options.workingDir = dir.path;
    options.env = c.env;
    options.env.push_back({"MESA_SHADER_CACHE_DISABLE", "true"});
    test::Process intro;
    ASSERT_TRUE(intro.Start(options)) << intro.Error();
    const test::ExitStatus status = intro.Wait(kExitSeconds);
    EXPECT_TRUE(status.Exited(1)) << status.Describe() << "\n" << Log(intro);

    const std::vector<std::string> lines = intro.StdoutLines();
    ASSERT_FALSE(lines.empty()) << Log(intro);
    EXPECT_EQ(lines.front(), "INFO: Initializing raylib 3.5");
    EXPECT_EQ(lines.back().rfind("ERROR: ", 0), 0u) << lines.back();
    EXPECT_NE(lines.back().find(c.cause), std::string::npos)
        << "the error does not say why: " << lines.back();
    for (const std::string &line : lines) {
        EXPECT_EQ(line.find("gfx/"), std::string::npos) << "an asset was loaded: " << line;
        EXPECT_EQ(line.find("sfx/"), std::string::npos) << "an asset was loaded: " << line;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Intro, FatalStart,
    ::testing::Values(
        // OpenAL Soft with no driver it knows: no device can be opened.
        FatalCase{"NoAudioDevice",
                  {{"ALSOFT_DRIVERS", "no-such-driver"}, {"ALSOFT_CONF", "", true}},
                  "AUDIO"},
        FatalCase{"NoDisplay", {{"DISPLAY", "", true}, {"WAYLAND_DISPLAY", "", true}}, "DISPLAY"}),
    [](const ::testing::TestParamInfo<FatalCase> &param) { return param.param.name; });

// ---- A working directory that cannot be written ---------------------------------------

bool WaitForLine(const test::Process &p, const std::string &prefix, const std::string &word,
                 double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        for (const std::string &line : p.StdoutLines())
            if (line.rfind(prefix, 0) == 0 && line.find(word) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// The assets are read at start-up; then the working directory is removed, which no
// one, root included, can create a file in. The capture keys warn and the show goes on.
TEST(IntroFailures, UnwritableWorkingDirectoryWarnsOnCaptureKeysAndRunsOn)
{
    ASSERT_TRUE(test::HaveDisplay()) << "needs an X display: run the tests under xvfb-run";
    test::TempDir dir;
    const std::string work = dir.Join("work");
    CopyAssets(work);
    test::ProcessOptions options;
    options.argv = {test::BinaryPath("intro")};
    options.workingDir = work;
    options.env = {{"ALSOFT_DRIVERS", "null"}, {"MESA_SHADER_CACHE_DISABLE", "true"}};
    test::Process intro;
    ASSERT_TRUE(intro.Start(options)) << intro.Error();
    const test::WindowId window = test::WaitForWindowOfPid(intro.Pid(), kStartSeconds);
    ASSERT_NE(window, 0u) << Log(intro);
    ASSERT_TRUE(test::WaitForNewFrame(window, kFrameSeconds)) << Log(intro);

    fs::rename(work + "/gfx", dir.Join("gfx"));
    fs::rename(work + "/sfx", dir.Join("sfx"));
    ASSERT_EQ(rmdir(work.c_str()), 0);

    struct Key {
        const char *keys;
        const char *word;
    } keys[] = {{"F12", "screenshot"}, {"ctrl+F12", "GIF"}};
    for (const Key &key : keys) {
        SCOPED_TRACE(key.keys);
        ASSERT_TRUE(test::SendKeys(window, key.keys));
        EXPECT_TRUE(WaitForLine(intro, "WARNING: ", key.word, kFrameSeconds)) << Log(intro);
        for (int frame = 0; frame < 30; frame++)
            ASSERT_TRUE(test::WaitForNewFrame(window, kFrameSeconds)) << "frame " << frame << "\n"
                                                                      << Log(intro);
    }

    ASSERT_TRUE(test::SendKeys(window, "Escape"));
    const test::ExitStatus status = intro.Wait(kExitSeconds);
    EXPECT_TRUE(status.Exited(0)) << status.Describe() << "\n" << Log(intro);
    const std::vector<std::string> lines = intro.StdoutLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "INFO: Window closed successfully");
    for (const std::string &line : lines) EXPECT_NE(line.rfind("ERROR: ", 0), 0u) << line;
}

} // namespace
