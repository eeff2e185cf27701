// process.cpp - child processes for the tests (see process.h; their X windows are in
// x_window.cpp).
#include "process.h"

#include "deadline.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <thread>

// The parent's environment, copied by ChildEnvironment.
extern char **environ;

namespace test {

namespace {

std::string ReadText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The test's environment with the changes applied, as "NAME=VALUE" strings.
std::vector<std::string> ChildEnvironment(const std::vector<EnvChange> &changes)
{
    std::vector<std::string> env;
    for (char **e = environ; *e; e++) env.emplace_back(*e);
    for (const EnvChange &change : changes) {
        std::string prefix = change.name + "=";
        // Every existing entry for the name is removed, duplicates included, before the new value
        // is added. A later change to the same name therefore overrides an earlier one, and unset
        // leaves the name absent.
        std::erase_if(env, [&](const std::string &s) { return s.rfind(prefix, 0) == 0; });
        if (!change.unset) env.push_back(prefix + change.value);
    }
    return env;
}

// The pointers point into strings, which must outlive the result and not be resized. The trailing
// nullptr ends the list for execvpe.
std::vector<char *> CStrings(std::vector<std::string> &strings)
{
    std::vector<char *> out;
    for (std::string &s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

} // namespace

// ---- Processes ----------------------------------------------------------------------

std::string ExitStatus::Describe() const
{
    std::ostringstream s;
    // timedOut is tested first because the kill that ends a timed-out child also records its
    // signal.
    if (timedOut)
        s << "timed out (killed)";
    else if (exited)
        s << "exited with status " << code;
    else if (signal)
        s << "killed by signal " << signal << " (" << strsignal(signal) << ")";
    else
        s << "not ended";
    return s.str();
}

Process::Process() = default;

Process::~Process()
{
    // An unreaped child is killed with its whole group, so no child outlives its Process.
    if (pid > 0 && !reaped) Kill();
}

bool Process::Start(const ProcessOptions &options)
{
    if (options.argv.empty()) {
        error = "no program given";
        return false;
    }
    outputs = std::make_unique<TempDir>();
    outPath = options.stdoutPath.empty() ? outputs->Join("stdout.txt") : options.stdoutPath;
    errPath = options.stderrPath.empty() ? outputs->Join("stderr.txt") : options.stderrPath;

    // O_CLOEXEC keeps these descriptors out of the exec'd program; only the dup2 copies on 0, 1
    // and 2 stay open.
    int outFd = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int errFd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int nullFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    int report[2] = {-1, -1}; // carries errno from a failed exec; closes on success
    if (outFd < 0 || errFd < 0 || nullFd < 0 || pipe2(report, O_CLOEXEC) != 0) {
        error = std::string("cannot prepare the child's files: ") + strerror(errno);
        for (int fd : {outFd, errFd, nullFd, report[0], report[1]})
            if (fd >= 0) close(fd);
        return false;
    }

    // Everything the child needs is built before fork: it only calls async-safe functions.
    std::vector<std::string> args = options.argv;
    std::vector<std::string> env = ChildEnvironment(options.env);
    std::vector<char *> argvC = CStrings(args);
    std::vector<char *> envC = CStrings(env);
    const char *dir = options.workingDir.empty() ? nullptr : options.workingDir.c_str();

    pid_t child = fork();
    if (child == 0) {
        // The child leads its own process group, so killpg also reaches the processes it starts.
        setpgid(0, 0);
        // As from a terminal: the signals that end a program at their defaults and none
        // blocked, whatever the test runner ignores (a background job ignores SIGINT).
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) signal(sig, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        int err = 0;
        if (dir && chdir(dir) != 0) err = errno;
        // stdin reads from /dev/null, so the child never waits on the test's terminal.
        if (!err && (dup2(nullFd, 0) < 0 || dup2(outFd, 1) < 0 || dup2(errFd, 2) < 0)) err = errno;
        if (!err) {
            execvpe(argvC[0], argvC.data(), envC.data());
            err = errno;
        }
        // This is reached only if chdir, dup2 or exec failed. errno goes to the parent through the
        // pipe, and the exit code is 127.
        ssize_t ignored = write(report[1], &err, sizeof err);
        (void)ignored;
        _exit(127);
    }
    close(outFd);
    close(errFd);
    close(nullFd);
    // The parent closes its write end, so once exec closes the child's copy, read sees end of
    // file.
    close(report[1]);
    if (child < 0) {
        error = std::string("fork failed: ") + strerror(errno);
        close(report[0]);
        return false;
    }
    // Both sides call setpgid, so the group exists whichever of them runs first.
    setpgid(child, child); // also here, so the group exists before any kill
    pid = child;
    reaped = false;

    int childErr = 0;
    ssize_t n;
    // read returns 0 at end of file when exec succeeded, and sizeof childErr when the child
    // reported an error. It is retried when a signal interrupts it.
    do n = read(report[0], &childErr, sizeof childErr);
    while (n < 0 && errno == EINTR);
    close(report[0]);
    if (n == sizeof childErr) {
        error = "cannot start " + options.argv[0] + ": " + strerror(childErr);
        int ws = 0;
        // The failed child is waited for here so it does not stay a zombie.
        waitpid(pid, &ws, 0);
        Reap(ws);
        return false;
    }
    return true;
}

void Process::Reap(int waitStatus)
{
    reaped = true;
    // A status that is neither an exit nor a signal keeps the defaults, which describe it as not
    // ended.
    status = ExitStatus{};
    if (WIFEXITED(waitStatus)) {
        status.exited = true;
        status.code = WEXITSTATUS(waitStatus);
    } else if (WIFSIGNALED(waitStatus)) {
        status.signal = WTERMSIG(waitStatus);
    }
}

bool Process::Running()
{
    if (pid <= 0 || reaped) return false;
    int ws = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs; Reap only happens when it has
    // ended.
    pid_t r = waitpid(pid, &ws, WNOHANG);
    if (r == pid) Reap(ws);
    return !reaped;
}

ExitStatus Process::Wait(double timeoutSeconds)
{
    // A process that never started gives the default status.
    if (pid <= 0) return ExitStatus{};
    Clock::time_point deadline = Deadline(timeoutSeconds);
    while (Running()) {
        if (Clock::now() >= deadline) {
            Kill();
            // Kill's Reap has just reset status, so timedOut is set after it. The status also
            // holds SIGKILL.
            status.timedOut = true;
            return status;
        }
        Pause(10);
    }
    return status;
}

void Process::Kill()
{
    if (pid <= 0 || reaped) return;
    // SIGKILL goes to the whole group. The blocking waitpid is retried when interrupted, then
    // reaps the leader.
    killpg(pid, SIGKILL);
    int ws = 0;
    while (waitpid(pid, &ws, 0) < 0 && errno == EINTR) {
    }
    Reap(ws);
}

ExitStatus Process::Stop(double timeoutSeconds)
{
    // SIGTERM gives the group a chance to end; Wait escalates to SIGKILL at the deadline.
    if (pid > 0 && !reaped) killpg(pid, SIGTERM);
    return Wait(timeoutSeconds);
}

std::string Process::Stdout() const
{
    return ReadText(outPath);
}
std::string Process::Stderr() const
{
    return ReadText(errPath);
}
std::vector<std::string> Process::StdoutLines() const
{
    return SplitLines(Stdout());
}

ExitStatus RunCommand(const std::vector<std::string> &argv, double timeoutSeconds,
                      std::string *output)
{
    Process p;
    ProcessOptions options;
    options.argv = argv;
    if (!p.Start(options)) {
        // On a failed start, output gets the reason and the status is the default one.
        if (output) *output = p.Error();
        return ExitStatus{};
    }
    ExitStatus s = p.Wait(timeoutSeconds);
    // stdout and stderr are concatenated, stdout first, not interleaved.
    if (output) *output = p.Stdout() + p.Stderr();
    return s;
}

std::vector<std::string> SplitLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    // A final '\n' adds no empty last line, while "a\n\nb" gives "a", "" and "b". A '\r' before
    // each break is dropped.
    while (start < text.size()) {
        std::string::size_type end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

} // namespace test
