// platform_wayland_test.cpp - the intro on a Wayland desktop, where GLFW 3.4 could
// open its window as a Wayland client: a headless sway as the compositor, alone (the
// window is a Wayland client, on the 3.3 core rung or on a Raspberry Pi's driver the
// ES 3.0 one) or beside an X server (the window goes to X11); a compositor without a
// seat (weston's headless backend); and no display of any kind.
// Which window system the window went to is read from the compositor's window list
// and the X server's, besides the intro's log. On outputs scaled 1, 2 and 1.5, a
// screenshot of the window (grim) is the frame magnified as the layer magnifies it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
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

// "" when this build's GLFW can open Wayland windows and `program` is installed; else
// why the test is skipped.
std::string WhyNoWayland(const char *program)
{
    int major = 0, minor = 0;
    std::sscanf(INTRO_GLFW_VERSION, "%d.%d", &major, &minor);
    if (major == 3 && minor < 4)
        return "GLFW " INTRO_GLFW_VERSION " speaks X11 only (Debian 12); Wayland needs GLFW 3.4";
    if (!program) return "";
    for (const char *dir : {"/usr/bin", "/usr/local/bin", "/bin"})
        if (access((std::string(dir) + "/" + program).c_str(), X_OK) == 0) return "";
    return std::string(program) + " is not installed: run bash scripts/setup.sh wayland";
}

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

// A headless compositor in a private XDG_RUNTIME_DIR (mkdtemp's folder is 0700, as
// libwayland asks).
class Compositor {
  public:
    enum Kind { Sway, Weston };

    // sway's one output is 2400 x 1500 device pixels at the given scale (whole logical
    // sizes at 1, 1.5 and 2, so that grim takes its screenshot without resampling).
    bool Start(Kind kind, const char *scale = "1")
    {
        test::ProcessOptions options;
        options.env = {{"XDG_RUNTIME_DIR", runtime.path},
                       {"WAYLAND_DISPLAY", "", true},
                       {"DISPLAY", "", true}};
        if (kind == Sway) {
            test::WriteFileText(runtime.Join("sway.conf"),
                                std::string("output HEADLESS-1 resolution 2400x1500 scale ") +
                                    scale + "\n");
            options.argv = {"sway", "-c", runtime.Join("sway.conf")};
            options.env.push_back({"WLR_BACKENDS", "headless"});
            options.env.push_back({"WLR_RENDERER", "pixman"});
            options.env.push_back({"WLR_LIBINPUT_NO_DEVICES", "1"});
        } else {
            options.argv = {"weston", "--backend=headless", "--socket=wayland-1", "--idle-time=0"};
        }
        if (!server.Start(options)) return false;
        // The socket is there once the compositor takes clients; sway's IPC socket
        // (sway-ipc.*.sock) comes with it.
        const auto deadline = test::Deadline(60);
        while (test::Clock::now() < deadline && server.Running()) {
            for (const auto &entry : std::filesystem::directory_iterator(runtime.path)) {
                const std::string name = entry.path().filename().string();
                if (name.rfind("sway-ipc.", 0) == 0) ipc = entry.path().string();
                if (name == "wayland-1") display = name;
            }
            if (!display.empty() && (kind == Weston || !ipc.empty())) return true;
            test::Pause(50);
        }
        return false;
    }

    std::string Log() const { return "--- compositor:\n" + server.Stdout() + server.Stderr(); }

    // What a client of this compositor is given.
    std::vector<test::EnvChange> ClientEnv() const
    {
        return {{"XDG_RUNTIME_DIR", runtime.path}, {"WAYLAND_DISPLAY", display}};
    }

    // sway: whether the process has a window in the compositor, a Wayland client's
    // (xdg_shell) or any.
    bool HasWindowOf(pid_t pid, bool waylandClient)
    {
        return SwayMsg({"[pid=" + std::to_string(pid) +
                        (waylandClient ? " shell=\"xdg_shell\"" : "") + "] nop"});
    }
    bool WaitForWaylandWindowOf(pid_t pid, double seconds)
    {
        const auto deadline = test::Deadline(seconds);
        while (test::Clock::now() < deadline) {
            if (HasWindowOf(pid, true)) return true;
            test::Pause(100);
        }
        return false;
    }
    // What the window's close button asks of the client.
    bool SendCloseRequest(pid_t pid) { return SwayMsg({"[pid=" + std::to_string(pid) + "] kill"}); }
    // sway: where the process's window shows its contents, in the desktop's units:
    // its container's rect offset by the window's own (below the title bar).
    bool WindowContentRect(pid_t pid, Rect *content)
    {
        std::string tree;
        if (!SwayMsg({"-r", "-t", "get_tree"}, &tree)) return false;
        const size_t at = tree.find("\"pid\": " + std::to_string(pid) + ",");
        Rect outer, inner;
        if (at == std::string::npos || !ReadRect(tree, tree.rfind("\"rect\": {", at), &outer) ||
            !ReadRect(tree, tree.rfind("\"window_rect\": {", at), &inner))
            return false;
        *content = Rect{outer.x + inner.x, outer.y + inner.y, inner.width, inner.height};
        return true;
    }
    // sway: the output's scale, changed while clients run.
    bool SetScale(const char *scale) { return SwayMsg({"output", "HEADLESS-1", "scale", scale}); }
    // grim: the whole output, in device pixels.
    bool Screenshot(test::Rgba *shot)
    {
        const std::string path = runtime.Join("shot.png");
        return test::RunCommand({"env", "XDG_RUNTIME_DIR=" + runtime.path,
                                 "WAYLAND_DISPLAY=" + display, "grim", path},
                                30)
                   .Exited(0) &&
               test::ReadPng(path, shot);
    }
    // A key on a virtual keyboard, to the focused window, until the process ends. Each
    // wtype brings a keyboard of its own to the seat (which has none), and a key sent
    // before the client has bound that keyboard is lost: so wtype waits a while before
    // the key, and the key is pressed again if it was lost all the same.
    bool PressUntilEnded(const std::string &key, test::Process &process, double seconds)
    {
        const auto deadline = test::Deadline(seconds);
        while (test::Clock::now() < deadline) {
            if (!test::RunCommand({"env", "XDG_RUNTIME_DIR=" + runtime.path,
                                   "WAYLAND_DISPLAY=" + display, "wtype", "-s", "500", "-k", key},
                                  30)
                     .Exited(0))
                return false;
            for (int k = 0; k < 10 && process.Running(); k++) test::Pause(100);
            if (!process.Running()) return true;
        }
        return false;
    }

  private:
    test::TempDir runtime;
    test::Process server;
    std::string display;
    std::string ipc;

    bool SwayMsg(const std::vector<std::string> &command, std::string *output = nullptr)
    {
        std::vector<std::string> argv = {"swaymsg", "-s", ipc};
        argv.insert(argv.end(), command.begin(), command.end());
        return test::RunCommand(argv, 30, output).Exited(0);
    }

    // The x, y, width and height of the JSON object that starts at `at`.
    static bool ReadRect(const std::string &json, size_t at, Rect *rect)
    {
        if (at == std::string::npos) return false;
        int *fields[] = {&rect->x, &rect->y, &rect->width, &rect->height};
        const char *names[] = {"\"x\": ", "\"y\": ", "\"width\": ", "\"height\": "};
        const size_t end = json.find('}', at);
        for (int i = 0; i < 4; i++) {
            const size_t field = json.find(names[i], at);
            if (field == std::string::npos || field > end) return false;
            *fields[i] = std::atoi(json.c_str() + field + std::strlen(names[i]));
        }
        return true;
    }
};

struct Intro {
    test::TempDir dir;
    test::Process process;

    // The intro, or another program that runs it (argv).
    void Start(const std::vector<test::EnvChange> &env, std::vector<std::string> argv = {})
    {
        for (const char *folder : {"gfx", "sfx"})
            std::filesystem::create_directory_symlink(test::SourcePath(folder), dir.Join(folder));
        test::ProcessOptions options;
        options.argv = argv.empty() ? std::vector<std::string>{test::BinaryPath("intro")} : argv;
        options.workingDir = dir.path;
        options.env = {{"ALSOFT_DRIVERS", "null"}, {"MESA_SHADER_CACHE_DISABLE", "true"}};
        options.env.insert(options.env.end(), env.begin(), env.end());
        ASSERT_TRUE(process.Start(options)) << process.Error();
    }
    std::string Log() const
    {
        return "--- stdout:\n" + process.Stdout() + "--- stderr:\n" + process.Stderr();
    }
};

// The log line that names the window system GLFW runs on.
std::string WindowSystemLine(const std::vector<std::string> &lines)
{
    for (const std::string &line : lines)
        if (line.rfind("INFO: GLFW: Version ", 0) == 0) return line.substr(line.rfind(", on ") + 5);
    return "";
}

// ---- A desktop session: the intro runs, and ends cleanly -----------------------------

enum class Ending { Escape, CloseRequest };

struct SessionCase {
    const char *name;
    bool xServer; // an X server beside the compositor, named by DISPLAY
    Ending ending;
    std::vector<test::EnvChange> driver; // Mesa's overrides: a smaller driver
    const char *contextLine;             // the ladder's INFO line (* for a refusal)
};

const char *const kCoreLine = "INFO: GL: Context OpenGL 3.3 core";

class WaylandSession : public ::testing::TestWithParam<SessionCase> {};

TEST_P(WaylandSession, RunsOnTheExpectedWindowSystemAndEndsCleanly)
{
    const SessionCase &c = GetParam();
    const std::string why = WhyNoWayland("sway");
    if (!why.empty()) GTEST_SKIP() << why;
    if (WhyNoWayland("wtype") != "" && c.ending == Ending::Escape && !c.xServer)
        GTEST_SKIP() << WhyNoWayland("wtype");

    Compositor sway;
    ASSERT_TRUE(sway.Start(Compositor::Sway)) << sway.Log();
    test::XServer x; // sets this process's DISPLAY, which the intro inherits
    std::vector<test::EnvChange> env = sway.ClientEnv();
    env.insert(env.end(), c.driver.begin(), c.driver.end());
    if (c.xServer)
        ASSERT_TRUE(x.Start()) << x.Error();
    else
        env.push_back({"DISPLAY", "", true});
    Intro intro;
    ASSERT_NO_FATAL_FAILURE(intro.Start(env));
    const pid_t pid = intro.process.Pid();

    test::WindowId window = 0;
    if (c.xServer) {
        // The window is on the X server, centred, and the compositor has none of it.
        window = test::WaitForWindowOfPid(pid, kStartSeconds);
        ASSERT_NE(window, 0u) << "no X window\n" << intro.Log();
        test::WindowInfo info;
        ASSERT_TRUE(test::GetWindowInfo(window, &info));
        test::ExpectIntroWindow(info);
        EXPECT_FALSE(sway.HasWindowOf(pid, false)) << "a window in the compositor too";
    } else {
        ASSERT_TRUE(sway.WaitForWaylandWindowOf(pid, kStartSeconds)) << "no Wayland window\n"
                                                                     << intro.Log() << sway.Log();
    }

    if (c.ending == Ending::Escape && c.xServer)
        ASSERT_TRUE(test::SendKeys(window, "Escape"));
    else if (c.ending == Ending::Escape)
        ASSERT_TRUE(sway.PressUntilEnded("Escape", intro.process, kExitSeconds)) << intro.Log();
    else
        ASSERT_TRUE(c.xServer ? test::SendCloseRequest(window) : sway.SendCloseRequest(pid));
    const test::ExitStatus status = intro.process.Wait(kExitSeconds);
    EXPECT_TRUE(status.Exited(0)) << status.Describe() << "\n" << intro.Log();

    const std::vector<std::string> lines = intro.process.StdoutLines();
    test::ExpectCleanLog(lines);
    for (const std::string &line : lines) EXPECT_NE(line.rfind("WARNING: ", 0), 0u) << line;
    EXPECT_EQ(WindowSystemLine(lines), c.xServer ? "X11" : "Wayland") << intro.Log();
    EXPECT_TRUE(test::HasLineLike(lines, c.contextLine)) << intro.Log();
}

INSTANTIATE_TEST_SUITE_P(
    Intro, WaylandSession,
    ::testing::Values(
        SessionCase{"WaylandOnlyEscape", false, Ending::Escape, {}, kCoreLine},
        SessionCase{"WaylandOnlyCloseRequest", false, Ending::CloseRequest, {}, kCoreLine},
        SessionCase{"BesideAnXServerEscape", true, Ending::Escape, {}, kCoreLine},
        // A Raspberry Pi's driver: the ladder's ES 3.0 rung, through EGL.
        SessionCase{"WaylandOnARaspberryPisDriver",
                    false,
                    Ending::CloseRequest,
                    {{"MESA_GL_VERSION_OVERRIDE", "3.1"}, {"MESA_GLSL_VERSION_OVERRIDE", "140"}},
                    "INFO: GL: Context OpenGL ES 3.0, passed over OpenGL 3.3 core "
                    "(*)"}),
    [](const ::testing::TestParamInfo<SessionCase> &param) { return param.param.name; });

// ---- A scaled output: the window shows the frame magnified ---------------------------

struct ScaleCase {
    const char *name;
    const char *scale;    // sway's output scale
    const char *changeTo; // the scale it is changed to while the intro runs, or null
    int width, height;    // the window's framebuffer at the last scale, in device pixels
};

class WaylandScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(WaylandScale, TheWindowShowsTheFrameMagnified)
{
    const ScaleCase &c = GetParam();
    for (const char *program : {"sway", "grim"}) {
        const std::string why = WhyNoWayland(program);
        if (!why.empty()) GTEST_SKIP() << why;
    }

    Compositor sway;
    ASSERT_TRUE(sway.Start(Compositor::Sway, c.scale)) << sway.Log();
    std::vector<test::EnvChange> env = sway.ClientEnv();
    env.push_back({"DISPLAY", "", true});
    // still_frame (tests/still_frame.cpp): the intro held on intro-capture's frame 89.
    Intro intro;
    ASSERT_NO_FATAL_FAILURE(
        intro.Start(env, {STILL_FRAME_PATH, "90", intro.dir.Join("frame.png")}));
    const pid_t pid = intro.process.Pid();
    ASSERT_TRUE(sway.WaitForWaylandWindowOf(pid, kStartSeconds)) << intro.Log() << sway.Log();
    const auto deadline = test::Deadline(kStartSeconds);
    while (!std::filesystem::exists(intro.dir.Join("frame.png")) && intro.process.Running() &&
           test::Clock::now() < deadline)
        test::Pause(50);
    test::Rgba frame;
    ASSERT_TRUE(test::ReadPng(intro.dir.Join("frame.png"), &frame)) << intro.Log();
    ASSERT_EQ(frame.width, 720);
    if (c.changeTo) {
        ASSERT_TRUE(sway.SetScale(c.changeTo)) << sway.Log();
    }

    // The window is 720 x 480 in the desktop's units. Its place in device pixels may
    // round either way at a fractional scale, so the picture is looked for within a
    // pixel or two of it; a frame shown before the window knew its scale may linger a
    // moment, so screenshots are taken until one shows the still frame.
    Rect window;
    test::MagnifiedCheck best;
    best.mismatched = -1;
    const double scale = std::atof(c.changeTo ? c.changeTo : c.scale);
    const auto shown = test::Deadline(60);
    while (best.mismatched != 0 && test::Clock::now() < shown) {
        test::Rgba shot;
        ASSERT_TRUE(sway.WindowContentRect(pid, &window)) << sway.Log();
        ASSERT_TRUE(sway.Screenshot(&shot)) << sway.Log();
        const int left = int(window.x * scale + 0.5), top = int(window.y * scale + 0.5);
        for (int dy = -2; dy <= 2; dy++) {
            for (int dx = -2; dx <= 2; dx++) {
                const test::MagnifiedCheck check =
                    test::CheckMagnified(shot, left + dx, top + dy, c.width, c.height, frame);
                if (best.mismatched < 0 || check.mismatched < best.mismatched) best = check;
            }
        }
        if (best.mismatched != 0) test::Pause(200);
    }
    EXPECT_EQ(window.width, 720);
    EXPECT_EQ(window.height, 480);
    EXPECT_EQ(best.mismatched, 0) << "of " << best.checked << ": " << best.first;

    ASSERT_TRUE(sway.SendCloseRequest(pid));
    const test::ExitStatus status = intro.process.Wait(kExitSeconds);
    EXPECT_TRUE(status.Exited(0)) << status.Describe() << "\n" << intro.Log();
    test::ExpectCleanLog(intro.process.StdoutLines());
}

INSTANTIATE_TEST_SUITE_P(Intro, WaylandScale,
                         ::testing::Values(ScaleCase{"Scale1", "1", nullptr, 720, 480},
                                           ScaleCase{"Scale2", "2", nullptr, 1440, 960},
                                           ScaleCase{"Scale1_5", "1.5", nullptr, 1080, 720},
                                           // the window follows its output's scale: from
                                           // magnifying to drawing straight into its
                                           // framebuffer, and back
                                           ScaleCase{"Scale2Then1", "2", "1", 720, 480},
                                           ScaleCase{"Scale1Then1_5", "1", "1.5", 1080, 720}),
                         [](const ::testing::TestParamInfo<ScaleCase> &param) {
                             return param.param.name;
                         });

// ---- No window to be had: an ERROR line that says why, and status 1 -------------------

struct FatalCase {
    const char *name;
    bool seatlessCompositor;       // weston's headless backend, which offers no wl_seat
    const char *waylandDisplay;    // WAYLAND_DISPLAY, when there is no compositor
    std::vector<std::string> says; // what the ERROR line names
};

class WaylandFatal : public ::testing::TestWithParam<FatalCase> {};

TEST_P(WaylandFatal, EndsWithAnErrorLineThatSaysWhy)
{
    const FatalCase &c = GetParam();
    const std::string why = WhyNoWayland(c.seatlessCompositor ? "weston" : nullptr);
    if (!why.empty()) GTEST_SKIP() << why;

    Compositor weston;
    test::TempDir runtime; // where no compositor listens
    std::vector<test::EnvChange> env = {{"DISPLAY", "", true}};
    if (c.seatlessCompositor) {
        ASSERT_TRUE(weston.Start(Compositor::Weston)) << weston.Log();
        const std::vector<test::EnvChange> client = weston.ClientEnv();
        env.insert(env.end(), client.begin(), client.end());
    } else {
        env.push_back({"XDG_RUNTIME_DIR", runtime.path});
        env.push_back(c.waylandDisplay ? test::EnvChange{"WAYLAND_DISPLAY", c.waylandDisplay}
                                       : test::EnvChange{"WAYLAND_DISPLAY", "", true});
    }
    Intro intro;
    ASSERT_NO_FATAL_FAILURE(intro.Start(env));
    const test::ExitStatus status = intro.process.Wait(kExitSeconds);
    EXPECT_TRUE(status.Exited(1)) << status.Describe() << "\n" << intro.Log();

    const std::vector<std::string> lines = intro.process.StdoutLines();
    ASSERT_FALSE(lines.empty()) << intro.Log();
    EXPECT_EQ(lines.front(), test::kIntroFirstLine);
    EXPECT_EQ(lines.back().rfind("ERROR: ", 0), 0u) << lines.back();
    for (const std::string &word : c.says)
        EXPECT_NE(lines.back().find(word), std::string::npos) << lines.back();
}

INSTANTIATE_TEST_SUITE_P(
    Intro, WaylandFatal,
    ::testing::Values(
        FatalCase{"SeatlessCompositor", true, nullptr, {"WAYLAND: ", "wl_seat"}},
        FatalCase{"NoDisplayAtAll", false, nullptr, {"DISPLAY and WAYLAND_DISPLAY are not set"}},
        FatalCase{
            "NoCompositorAtWaylandDisplay", false, "wayland-7", {"WAYLAND_DISPLAY=wayland-7"}}),
    [](const ::testing::TestParamInfo<FatalCase> &param) { return param.param.name; });

} // namespace
