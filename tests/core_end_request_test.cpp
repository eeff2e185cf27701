// core_end_request_test.cpp - the end-request unit in processes of its own (gtest's
// death tests fork): a first signal is only noted and ends the process at exit as
// the signal would; a second one ends it at once, leaving no unfinished file; a
// signal ignored at start stays ignored.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "atomic_file/atomic_file.h"
#include "end_request/end_request.h"
#include "test_support.h"

namespace {

struct SignalCase {
    int signal;
    const char *name;
};
const SignalCase kSignals[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};

// In the child: a wrong answer ends it with this status instead of the signal.
void Require(bool ok, int status)
{
    if (!ok) _exit(status);
}

// In the child: the signals at their defaults, as a program started from a terminal
// has them, whatever the test runner ignores.
void WatchFromATerminal()
{
    for (const SignalCase &c : kSignals) signal(c.signal, SIG_DFL);
    rl::WatchEndRequests();
}

TEST(EndRequestDeathTest, AFirstSignalIsNotedAndTheProcessEndsByItAtExit)
{
    for (const SignalCase &c : kSignals) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                WatchFromATerminal();
                Require(!rl::EndRequested() && rl::EndRequestStatus() == 0, 2);
                raise(c.signal);
                Require(rl::EndRequested(), 3); // still running, and it knows
                Require(std::strcmp(rl::EndRequestName(), c.name) == 0, 4);
                Require(rl::EndRequestStatus() == 128 + c.signal, 5);
                std::exit(0); // the program's own end
            },
            ::testing::KilledBySignal(c.signal), "");
    }
}

TEST(EndRequestDeathTest, ASecondSignalEndsAtOnceAndLeavesNoUnfinishedFile)
{
    test::TempDir dir;
    const std::string path = dir.Join("shot.png");
    EXPECT_EXIT(
        {
            WatchFromATerminal();
            rl::AtomicFile file;
            Require(file.Open(path) == 0, 2);
            raise(SIGTERM);
            raise(SIGINT);
            _exit(3); // not reached
        },
        ::testing::KilledBySignal(SIGINT), "");
    for (const auto &entry : std::filesystem::directory_iterator(dir.path))
        ADD_FAILURE() << "left behind: " << entry.path();
}

TEST(EndRequestDeathTest, ASignalIgnoredAtStartStaysIgnored)
{
    EXPECT_EXIT(
        {
            signal(SIGHUP, SIG_IGN); // nohup
            rl::WatchEndRequests();
            raise(SIGHUP);
            Require(!rl::EndRequested(), 2);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
