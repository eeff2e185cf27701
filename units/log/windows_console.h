// windows_console.h - where the log's lines reach a person on Windows. intro.exe is a
// GUI program, so it starts with no console: its output may go to a file or a pipe,
// to the console of the program that started it, or nowhere (a double-click). This
// header names no Windows type, so that log.cpp need not include <windows.h>.
#ifndef UNIT_LOG_WINDOWS_CONSOLE_H
#define UNIT_LOG_WINDOWS_CONSOLE_H

namespace rl {

// Before the first line: keeps standard output where it was redirected to (a file or a
// pipe); otherwise attaches to the parent's console, if there is one, and writes
// there. A console program's own console is kept as it is.
void ConnectStandardOutput();

// Shows an ERROR line in a message box titled `title`, and waits until it is
// dismissed, when standard output reaches neither a file, a pipe nor a console: the
// line would otherwise be seen by no one.
void ShowErrorIfUnseen(const char *line, const char *title);

} // namespace rl

#endif
