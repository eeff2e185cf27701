// end_request_windows.cpp - the console's requests and the session's end (see
// end_request.h).
//
// Windows runs a console handler on a thread of its own. Ctrl+C and Ctrl+Break are
// handled when the handler returns; for the console's close, log-off and shutdown
// Windows ends the process as soon as the handler returns, so the handler waits there
// until the program has closed and ended the process itself.
#include "end_request/end_request.h"

#include "windows_compat/windows_api.h"

#include <atomic>
#include <cstdlib>

#include "atomic_file/atomic_file.h"
#include "raylib.h"

namespace rl {
namespace {

// What was asked: a console event (CTRL_C_EVENT ... CTRL_SHUTDOWN_EVENT) plus one, or
// kSessionEnd; 0 while nothing was.
constexpr int kSessionEnd = 100;

struct EndRequests {
    std::atomic<int> request{0};
    bool watching = false;
    std::atomic<bool> said{false};
} endRequests;

int StatusOf(int request)
{
    if (request == 0) return 0;
    // A session that ends is no failure; the console's requests end a program as its
    // default handler does.
    return request == kSessionEnd ? 0 : int(STATUS_CONTROL_C_EXIT);
}

bool EndsSession(int request)
{
    return request == CTRL_LOGOFF_EVENT + 1 || request == CTRL_SHUTDOWN_EVENT + 1 ||
           request == kSessionEnd;
}

// Notes the first request; a second one ends the process at once. The session's end
// arrives more than once (the window's query, then the console's event): one request.
void Note(int request)
{
    int first = 0;
    if (endRequests.request.compare_exchange_strong(first, request)) return;
    if (EndsSession(first) && EndsSession(request)) return;
    RemoveTempFiles();
    ExitProcess(UINT(StatusOf(request)));
}

BOOL WINAPI OnConsoleEvent(DWORD event)
{
    if (event > CTRL_SHUTDOWN_EVENT) return FALSE;
    Note(int(event) + 1);
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
    Sleep(INFINITE); // until the program's own exit ends the process
    return TRUE;
}

void EndAtExit()
{
    if (const int request = endRequests.request.load()) ExitProcess(UINT(StatusOf(request)));
}

} // namespace

void WatchEndRequests()
{
    if (endRequests.watching) return;
    endRequests.watching = true;
    std::atexit(EndAtExit);
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

void RequestEndOfSession()
{
    Note(kSessionEnd);
}

bool EndRequested()
{
    return endRequests.request.load() != 0;
}

const char *EndRequestName()
{
    switch (endRequests.request.load()) {
    case 0:
        return "";
    case CTRL_C_EVENT + 1:
        return "Ctrl+C";
    case CTRL_BREAK_EVENT + 1:
        return "Ctrl+Break";
    case CTRL_CLOSE_EVENT + 1:
        return "the console's close";
    case CTRL_LOGOFF_EVENT + 1:
        return "log-off";
    case CTRL_SHUTDOWN_EVENT + 1:
        return "shutdown";
    }
    return "the session's end";
}

void SayEndRequest()
{
    if (EndRequested() && !endRequests.said.exchange(true))
        TraceLog(LOG_INFO, "SYSTEM: %s received: closing the window", EndRequestName());
}

int EndRequestStatus()
{
    return StatusOf(endRequests.request.load());
}

} // namespace rl
