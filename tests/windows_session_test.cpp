// windows_session_test.cpp - intro.exe under Wine asked to end by Windows itself:
// the session's end (log-off, shutdown: wineboot --end-session sends the windows
// WM_QUERYENDSESSION and WM_ENDSESSION, then ends their programs), and the console's
// Ctrl+C (through console_events.exe). The show ends as its close does, with a
// recording in progress saved whole. Alone: the session's end reaches every program in
// the Wine prefix.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "deadline.h"
#include "intro_checks.h"
#include "process.h"
#include "test_support.h"
#include "windows_support.h"

namespace {

namespace fs = std::filesystem;

const double kStartSeconds = 180;
const double kFrameSeconds = 60;
const double kExitSeconds = 180;

bool Has(const std::vector<std::string> &lines, const std::string &text)
{
    for (const std::string &line : lines)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

void LinkAssets(const test::TempDir &dir)
{
    for (const char *folder : {"gfx", "sfx"})
        fs::create_directory_symlink(test::SourcePath(folder), dir.Join(folder));
}

bool WaitForLine(const test::Process &process, const std::string &text)
{
    for (auto end = test::Deadline(kFrameSeconds); test::Clock::now() < end; test::Pause(50))
        if (Has(win::Lines(process.Stdout()), text)) return true;
    return false;
}

// The folder holds the assets' links, Wine's sound set-up, the recording and nothing
// else: no unfinished file.
void ExpectOnlyTheRecording(const test::TempDir &dir)
{
    for (const auto &entry : fs::directory_iterator(dir.path)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "gfx" || name == "sfx" || name == "screenrec000.gif" ||
                    name.rfind("alsa-", 0) == 0)
            << "left behind: " << name;
    }
}

TEST(IntroExeSession, TheSessionsEndEndsTheShowAsItsCloseDoes)
{
    ASSERT_EQ(win::NotReady(), "");
    test::TempDir dir;
    LinkAssets(dir);
    test::Process intro;
    ASSERT_TRUE(intro.Start(win::WineCommand(
        "intro.exe", {}, dir.path, {{"ALSA_CONFIG_PATH", win::AlsaNullDevice(dir.path)}})))
        << intro.Error();
    const test::WindowId window = test::WaitForWindowOfPid(intro.Pid(), kStartSeconds);
    ASSERT_NE(window, 0u) << intro.Stdout();
    ASSERT_TRUE(test::WaitForNewFrame(window, kFrameSeconds)) << intro.Stdout();
    ASSERT_TRUE(test::SendKeys(window, "ctrl+F12"));
    ASSERT_TRUE(WaitForLine(intro, "Animated GIF recording started")) << intro.Stdout();
    for (int frame = 0; frame < 10; frame++)
        ASSERT_TRUE(test::WaitForNewFrame(window, kFrameSeconds)) << intro.Stdout();

    std::string output;
    EXPECT_TRUE(test::RunCommand({"wineboot", "--end-session"}, kExitSeconds, &output).Exited(0))
        << output;
    const test::ExitStatus status = intro.Wait(kExitSeconds);
    EXPECT_TRUE(status.Exited(0)) << status.Describe() << "\n" << intro.Stdout();

    const std::vector<std::string> lines = win::Lines(intro.Stdout());
    test::ExpectCleanLog(lines);
    EXPECT_TRUE(Has(lines, "INFO: SYSTEM: the session's end received: closing the window"))
        << intro.Stdout();
    EXPECT_TRUE(Has(lines, "INFO: SOUND: Unloaded sound data")) << intro.Stdout();
    EXPECT_TRUE(Has(lines, "INFO: SYSTEM: [screenrec000.gif] Animated GIF recording saved"))
        << intro.Stdout();
    EXPECT_TRUE(fs::exists(dir.Join("screenrec000.gif")));
    ExpectOnlyTheRecording(dir);
}

// The show started from a console, its log there; Ctrl+C at that console ends it as
// its close does, and it ends as Windows' own handler would have ended it.
TEST(IntroExeConsole, CtrlCEndsTheShowAsItsCloseDoes)
{
    ASSERT_EQ(win::NotReady(), "");
    if (!fs::exists(CONSOLE_EVENTS_PATH))
        GTEST_SKIP() << CONSOLE_EVENTS_PATH << " is not built: no mingw-w64 compiler here";
    test::TempDir dir;
    LinkAssets(dir);
    test::ProcessOptions options;
    options.argv = {"wine", CONSOLE_EVENTS_PATH, "ready", win::ProgramPath("intro.exe")};
    options.workingDir = dir.path;
    options.env = {{"ALSA_CONFIG_PATH", win::AlsaNullDevice(dir.path)}};
    test::Process helper;
    ASSERT_TRUE(helper.Start(options)) << helper.Error();
    const test::WindowId window =
        test::WaitForWindowNamed("KOB Community Challenge 2021 Invitation", kStartSeconds);
    ASSERT_NE(window, 0u) << helper.Stderr();
    for (int frame = 0; frame < 10; frame++)
        ASSERT_TRUE(test::WaitForNewFrame(window, kFrameSeconds)) << helper.Stderr();

    test::WriteFileText(dir.Join("ready"), "");
    const test::ExitStatus status = helper.Wait(kExitSeconds);
    ASSERT_TRUE(status.Exited(0)) << status.Describe() << "\n" << helper.Stderr();
    std::vector<std::string> lines = win::Lines(helper.Stdout());
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "exit status 0xc000013a") << "STATUS_CONTROL_C_EXIT\n"
                                                      << helper.Stdout();
    lines.pop_back();
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    test::ExpectCleanLog(lines);
    EXPECT_TRUE(Has(lines, "INFO: SYSTEM: Ctrl+C received: closing the window")) << helper.Stdout();
    EXPECT_TRUE(Has(lines, "INFO: SOUND: Unloaded sound data")) << helper.Stdout();
}

} // namespace
