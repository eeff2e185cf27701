// end_request.cpp - SIGTERM, SIGINT and SIGHUP (see end_request.h).
//
// The handler only notes the first signal; the program polls for it. A second one is
// handled in the handler itself, with async-signal-safe calls alone: the unfinished
// files are unlinked, the signal's default action is restored, and the signal,
// unblocked, ends the process. The same ending runs at exit after a first request,
// once the program has closed.
#include "end_request/end_request.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "atomic_file/atomic_file.h"
#include "raylib.h"

namespace rl {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

struct EndRequests {
    std::atomic<int> signal{0}; // the first request's, 0 while none
    bool watching = false;
    std::atomic<bool> said{false};
} endRequests;
static_assert(std::atomic<int>::is_always_lock_free, "read in a signal handler");

[[noreturn]] void EndBySignal(int sig)
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    _exit(128 + sig); // only if the signal did not end it
}

void OnSignal(int sig)
{
    int none = 0;
    if (endRequests.signal.compare_exchange_strong(none, sig)) return;
    // A second request: the program is not waited for.
    RemoveTempFiles();
    EndBySignal(sig);
}

void EndAtExit()
{
    if (const int sig = endRequests.signal.load()) EndBySignal(sig);
}

} // namespace

void WatchEndRequests()
{
    if (endRequests.watching) return;
    endRequests.watching = true;
    std::atexit(EndAtExit);
    for (int sig : kSignals) {
        struct sigaction old = {};
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        struct sigaction action = {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        for (int other : kSignals) sigaddset(&action.sa_mask, other);
        action.sa_flags = SA_RESTART;
        sigaction(sig, &action, nullptr);
    }
}

bool EndRequested()
{
    return endRequests.signal.load() != 0;
}

const char *EndRequestName()
{
    switch (endRequests.signal.load()) {
    case 0:
        return "";
    case SIGTERM:
        return "SIGTERM";
    case SIGINT:
        return "SIGINT";
    case SIGHUP:
        return "SIGHUP";
    }
    return "a signal";
}

void SayEndRequest()
{
    if (EndRequested() && !endRequests.said.exchange(true))
        TraceLog(LOG_INFO, "SYSTEM: %s received: closing the window", EndRequestName());
}

int EndRequestStatus()
{
    const int sig = endRequests.signal.load();
    return sig ? 128 + sig : 0;
}

} // namespace rl
