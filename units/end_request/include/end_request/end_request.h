// end_request.h - the requests from outside to end the program, and the way it then
// ends. On Linux: SIGTERM (a service stopped, a session ending), SIGINT (Ctrl+C in a
// terminal) and SIGHUP (the terminal closed). On Windows: Ctrl+C and Ctrl+Break in
// the console, the console closed, and the session ending (log-off, shutdown: the
// console's events, and the window's WM_QUERYENDSESSION, which the platform passes
// on through RequestEndOfSession).
//
// The first request is only noted: the program sees EndRequested() and ends in its
// own time, as its close does. At exit the process then ends as the request ends a
// program that does not handle it: killed by the signal (to a shell, status 128 + N),
// or on Windows with STATUS_CONTROL_C_EXIT (the console's default handler's; 0 for
// the session's end, which is no failure). A second request ends it at once, the same
// way, after removing the files left unfinished (atomic_file.h).
#ifndef UNIT_END_REQUEST_END_REQUEST_H
#define UNIT_END_REQUEST_END_REQUEST_H

namespace rl {

// Installs the handlers, and the ending at exit; a second call does nothing more. A
// signal that was ignored when the program started (nohup, a shell's background job)
// stays ignored.
void WatchEndRequests();

// True once an end was requested.
bool EndRequested();

// What was asked, for the log: "SIGTERM", "Ctrl+C", "the session's end"...; "" while
// nothing was.
const char *EndRequestName();

// Logs, once, that the window closes on the request ("INFO: SYSTEM: SIGTERM received:
// closing the window"); nothing while none was made.
void SayEndRequest();

// The exit status the request ends the process with, as its parent sees it: 128 + the
// signal's number (what a shell reports for a program the signal killed), or on
// Windows as above; 0 while nothing was asked.
int EndRequestStatus();

#if defined(_WIN32)
// The session is ending (WM_QUERYENDSESSION): noted as a console's request is.
void RequestEndOfSession();
#endif

} // namespace rl

#endif
