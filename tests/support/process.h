// process.h - running the real intro (or any program) from a test, and looking at
// and driving its X window.
//
// Processes
//   test::ProcessOptions opts;
//   opts.argv = {test::BinaryPath("intro")};
//   opts.workingDir = dir.path;
//   opts.env = {{"DISPLAY", "", true}};        // unset DISPLAY in the child
//   test::Process p;
//   ASSERT_TRUE(p.Start(opts)) << p.Error();
//   test::ExitStatus s = p.Wait(60);           // kills the group on timeout
//   EXPECT_TRUE(s.Exited(0)) << s.Describe() << p.Stdout();
// The child runs in a process group of its own, its signals at their defaults as
// from a terminal; a timeout, Kill() or the
// destructor SIGKILLs the whole group, so nothing outlives the test. stdout and
// stderr go to files (ProcessOptions paths, or files in a private temporary folder)
// and are read back whole with Stdout() / Stderr() / StdoutLines().
//
// X servers
//   test::XServer x; ASSERT_TRUE(x.Start()) << x.Error();
// starts a private Xvfb and points this process's DISPLAY (and so its children's)
// at it until x goes. A test with its own server is safe from other tests' windows
// on a shared display: their focus changes, their keys, their overlapping windows.
//
// X windows (on the display named by the test's own DISPLAY)
//   WindowId w = test::WaitForWindowOfPid(p.Pid(), 60);   // 0 on timeout
//   WindowInfo info; GetWindowInfo(w, &info);             // title, geometry
//   Rgba frame; GrabWindow(w, &frame, 30);                // a frame shown after the call
//   SendKeys(w, "Escape"); SendCloseRequest(w);           // Escape / the close button
//   SetWindowIconic(w, true);                             // what a WM does to minimise
// One X connection is kept for the whole test process. Windows found through it
// are redirected with the Composite extension (where the server has it), so their
// pixels can be read even while another window covers them. X errors are caught
// and turn into false / 0 results instead of ending the test process.
#ifndef TEST_PROCESS_H
#define TEST_PROCESS_H

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "test_support.h"

namespace test {

// One change to the child's environment: set name=value, or remove name.
struct EnvChange {
    std::string name;
    std::string value;
    bool unset = false;
};

struct ProcessOptions {
    std::vector<std::string> argv; // argv[0]: the program's path (searched in PATH if no '/')
    std::string workingDir;        // empty: the test's own working directory
    std::vector<EnvChange> env;    // applied over the test's environment
    std::string stdoutPath;        // empty: a file in the process's private folder
    std::string stderrPath;
};

struct ExitStatus {
    bool exited = false; // ended through exit(); code holds its status
    int code = -1;
    int signal = 0;        // ended by this signal
    bool timedOut = false; // still running at the deadline; its group was killed
    bool Exited(int status) const { return exited && code == status; }
    std::string Describe() const; // e.g. "exited with status 1", "timed out after 60 s"
};

class Process {
  public:
    Process();
    ~Process(); // kills the group if the child still runs
    Process(const Process &) = delete;
    Process &operator=(const Process &) = delete;

    // Starts the child. False (with Error() saying why) if it cannot be executed.
    bool Start(const ProcessOptions &options);
    const std::string &Error() const { return error; }
    pid_t Pid() const { return pid; }

    // True while the child has not ended (reaps it once it has).
    bool Running();
    // Waits up to timeoutSeconds for the child to end. On timeout the whole group is
    // killed and reaped, and the result says timedOut.
    ExitStatus Wait(double timeoutSeconds);
    // SIGKILLs the group and reaps the child.
    void Kill();
    // Asks the group to end with SIGTERM; SIGKILLs it after timeoutSeconds.
    ExitStatus Stop(double timeoutSeconds);

    std::string Stdout() const;
    std::string Stderr() const;
    std::vector<std::string> StdoutLines() const; // without the line ends
    const std::string &StdoutPath() const { return outPath; }
    const std::string &StderrPath() const { return errPath; }

  private:
    pid_t pid = -1;
    bool reaped = false;
    ExitStatus status;
    std::string error;
    std::string outPath;
    std::string errPath;
    std::unique_ptr<TempDir> outputs;
    void Reap(int waitStatus);
};

// Runs a command to its end (killed after timeoutSeconds) and returns its status;
// its output lands in *output when given (stdout, then stderr).
ExitStatus RunCommand(const std::vector<std::string> &argv, double timeoutSeconds,
                      std::string *output = nullptr);

// Splits text into lines without their line ends; a final line end adds no empty line.
std::vector<std::string> SplitLines(const std::string &text);

// ---- X servers and windows -----------------------------------------------------------
typedef unsigned long WindowId; // an X window id; 0 means none

// A private Xvfb, 1280 x 1024 x 24 (or the screen given), on a free display number.
class XServer {
  public:
    XServer() = default;
    explicit XServer(const std::string &screenSize) : screen(screenSize) {}
    ~XServer(); // stops the server and gives DISPLAY its old value back
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    // Starts the server and waits until it accepts clients; then sets DISPLAY.
    bool Start(double timeoutSeconds = 60);
    const std::string &Name() const { return name; } // ":N"
    const std::string &Error() const { return error; }

  private:
    Process server;
    std::string screen = "1280x1024";
    std::string name;
    std::string error;
    std::string previous;
    bool hadPrevious = false;
    bool started = false;
};

// True if the test's DISPLAY names an X server that accepts a connection.
bool HaveDisplay();

// Sets Xft.dpi in the X server's resources (the RESOURCE_MANAGER property that xrdb
// writes), from which programs that start later, GLFW among them, take their scale:
// 96 is 1x. False on an X error.
bool SetXftDpi(int dpi);

// Waits until a viewable window of the process (its _NET_WM_PID) exists, or one
// titled exactly `title`. 0 on timeout.
WindowId WaitForWindowOfPid(pid_t pid, double timeoutSeconds);
WindowId WaitForWindowNamed(const std::string &title, double timeoutSeconds);

struct WindowInfo {
    std::string title; // _NET_WM_NAME, or WM_NAME if that is missing
    int x = 0, y = 0;  // top-left of the client area on the screen
    int width = 0, height = 0;
    bool viewable = false; // mapped, and all its ancestors too
    int screenWidth = 0, screenHeight = 0;
    // The size hints give the window's own size as both its minimum and its maximum:
    // what a window that cannot be resized tells the window manager.
    bool fixedSize = false;
};
bool GetWindowInfo(WindowId window, WindowInfo *info);
// Waits until a top-level window exists whose WindowInfo match() accepts. 0 on timeout.
WindowId WaitForWindowMatching(const std::function<bool(const WindowInfo &)> &match,
                               double timeoutSeconds);

// Waits until the program has shown a new frame in the window: paints a marker
// over the window and polls until a buffer swap has replaced it. False on timeout
// (the program is not drawing).
bool WaitForNewFrame(WindowId window, double timeoutSeconds);
// A frame shown after the call (WaitForNewFrame, then the pixels), RGBA rows from
// the top, alpha 255. False on timeout or X error.
bool GrabWindow(WindowId window, Rgba *out, double timeoutSeconds);
// Paints the marker over the window; FrameMarkerShown tells whether it is still
// there, that is whether no frame has been shown since.
bool PaintFrameMarker(WindowId window);
bool FrameMarkerShown(WindowId window);

// Presses and releases a key in the window: an X keysym name ("Escape", "F12"),
// optionally after "ctrl+", "shift+" or "alt+" ("ctrl+F12"). The events go to the
// window itself, whichever window has the keyboard focus. False on an X error.
bool SendKeys(WindowId window, const std::string &keys);
// The window's icons (_NET_WM_ICON), each as RGBA rows from the top. False if it has
// none.
bool GetWindowIcons(WindowId window, std::vector<Rgba> *icons);
// Sends the WM_PROTOCOLS / WM_DELETE_WINDOW message that a close button sends.
bool SendCloseRequest(WindowId window);
// Sets the window's WM_STATE to Iconic or Normal, as a window manager does when it
// minimises or restores a window (Xvfb has no window manager of its own).
bool SetWindowIconic(WindowId window, bool iconic);

} // namespace test

#endif
