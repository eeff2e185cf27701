// progress.cpp - the progress line. The rate is the mean over the whole run so far,
// which is steady enough for a renderer whose frames all cost about the same.
#include "progress.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/ioctl.h>
#endif
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

namespace capture {
namespace {

using Clock = std::chrono::steady_clock;

// The one progress line shared by StartProgress, UpdateProgress and EndProgress; a lastDraw of -1
// means nothing has been drawn since the start.
struct Display {
    bool shown = false;
    int total = 0;
    Clock::time_point start;
    double lastDraw = -1;
} display;

double Since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Columns of the window behind standard error, or 80 when that cannot be read.
int TerminalWidth()
{
#if defined(_WIN32)
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info))
        return info.srWindow.Right - info.srWindow.Left + 1;
#else
    winsize size = {};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
#endif
    return 80;
}

} // namespace

void FormatProgress(const ProgressState &s, int width, char *out, int outSize)
{
    // A total of at least 1 keeps the divisions from dividing by zero, and done is held within
    // 0..total.
    const int total = s.total > 0 ? s.total : 1;
    const int done = s.done < 0 ? 0 : (s.done > total ? total : s.done);
    const int percent = int(100LL * done / total);
    char tail[96];
    if (done > 0 && s.elapsed > 0) {
        const double fps = done / s.elapsed;
        // The time left is the remaining frames over the mean rate, rounded: 390 frames at 48.2
        // fps gives 8.09, shown as "0:08".
        const long left = long((total - done) / fps + 0.5);
        std::snprintf(tail, sizeof tail, " %3d%%  %d/%d frames  %.1f fps  %ld:%02ld left", percent,
                      done, total, fps, left / 60, left % 60);
    } else {
        std::snprintf(tail, sizeof tail, " %3d%%  %d/%d frames", percent, done, total);
    }
    // The bar takes what the numbers leave, between 10 and 40 columns.
    int bar = width - 1 - int(std::strlen(tail)) - 2;
    if (bar > 40) bar = 40;
    // Below 10 columns only the numbers are shown, with their leading space dropped.
    if (bar < 10) {
        std::snprintf(out, size_t(outSize), "%s", tail + 1);
        return;
    }
    // For example, a 40-column bar at 210/600 gets 14 '#'.
    const int filled = int(1LL * bar * done / total);
    int n = 0;
    char line[256];
    line[n++] = '[';
    // The n < 200 bound keeps the bar, brackets and terminator inside line.
    for (int i = 0; i < bar && n < 200; i++) line[n++] = i < filled ? '#' : '.';
    line[n++] = ']';
    line[n] = '\0';
    std::snprintf(out, size_t(outSize), "%s%s", line, tail);
}

void StartProgress(int totalFrames, bool enabled)
{
    display.shown = enabled && isatty(STDERR_FILENO);
    display.total = totalFrames;
    display.start = Clock::now();
    display.lastDraw = -1;
}

void UpdateProgress(int framesDone)
{
    if (!display.shown) return;
    const double now = Since(display.start);
    // Redraws are skipped within 0.1 s of the last one, except for the first draw and for the
    // final frame, which is always drawn.
    if (framesDone < display.total && display.lastDraw >= 0 && now - display.lastDraw < 0.1) return;
    display.lastDraw = now;
    char line[256];
    FormatProgress({display.total, framesDone, now}, TerminalWidth(), line, sizeof line);
    // \r returns to the first column and \033[K erases whatever a longer earlier line left behind.
    std::fprintf(stderr, "\r%s\033[K", line);
    std::fflush(stderr);
}

void EndProgress()
{
    if (!display.shown) return;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    display.shown = false;
}

double ProgressSeconds()
{
    return Since(display.start);
}

} // namespace capture
