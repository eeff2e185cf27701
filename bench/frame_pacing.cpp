// frame_pacing.cpp - runs the whole intro for a while (10 s by default) and prints
// how well the frame limiter holds 60 fps: frame intervals, the busy spin at the
// end of each frame, and the CPU time each frame costs.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" env ALSOFT_DRIVERS=null build/bench/frame_pacing
//   [seconds]
//
// It runs the intro's own start-up and RunFrame loop from the source tree (where
// gfx/ and sfx/ are), so the figures are those of the real program.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "intro.h"
#include "stats.h"

namespace {

using bench::Mean;
using bench::Quantile;

double ClockSeconds(clockid_t clock)
{
    timespec ts;
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

void PrintRow(const char *name, const std::vector<double> &seconds, double scale, const char *unit)
{
    std::printf("%-28s mean %8.3f  p50 %8.3f  p99 %8.3f  max %8.3f  %s\n", name,
                Mean(seconds) * scale, Quantile(seconds, 0.5) * scale,
                Quantile(seconds, 0.99) * scale, Quantile(seconds, 1.0) * scale, unit);
}

} // namespace

int main(int argc, char **argv)
{
    double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    if (seconds <= 0) {
        std::fprintf(stderr, "usage: %s [seconds]\n", argv[0]);
        return 2;
    }
    if (chdir(INTRO_SOURCE_DIR) != 0) {
        std::perror("frame_pacing: cannot enter the source tree");
        return 1;
    }

    StartIntro();

    // The first frames compile shaders and fill caches; they are left out.
    const int warmUpFrames = 30;
    size_t expected = size_t(seconds * 60.0) + warmUpFrames + 64;
    std::vector<double> intervals, spins, sleeps, mainCpu, processCpu;
    for (std::vector<double> *v : {&intervals, &spins, &sleeps, &mainCpu, &processCpu})
        v->reserve(expected);

    int frame = 0;
    unsigned long long lateAtStart = 0;
    double start = 0, last = 0, lastMain = 0, lastProcess = 0;
    FramePacingStats lastStats = {};
    while (true) {
        RunLoopPass();
        frame++;

        double now = ClockSeconds(CLOCK_MONOTONIC);
        double mainNow = ClockSeconds(CLOCK_THREAD_CPUTIME_ID);
        double processNow = ClockSeconds(CLOCK_PROCESS_CPUTIME_ID);
        FramePacingStats stats = GetFramePacingStats();
        if (frame == warmUpFrames) {
            start = now;
            lateAtStart = stats.lateFrames;
        } else if (frame > warmUpFrames) {
            intervals.push_back(now - last);
            spins.push_back(stats.spinSeconds - lastStats.spinSeconds);
            sleeps.push_back(stats.sleepSeconds - lastStats.sleepSeconds);
            mainCpu.push_back(mainNow - lastMain);
            processCpu.push_back(processNow - lastProcess);
        }
        last = now;
        lastMain = mainNow;
        lastProcess = processNow;
        lastStats = stats;

        if (WindowShouldClose()) break;
        if (frame > warmUpFrames && now - start >= seconds) break;
    }

    std::vector<double> work; // main-thread CPU that is not the spin
    for (size_t i = 0; i < mainCpu.size(); i++)
        work.push_back(std::max(0.0, mainCpu[i] - spins[i]));

    double elapsed = last - start;
    std::printf("frame pacing: %zu frames in %.2f s after %d warm-up frames: %.2f fps, %llu late\n",
                intervals.size(), elapsed, warmUpFrames,
                elapsed > 0 ? double(intervals.size()) / elapsed : 0.0,
                lastStats.lateFrames - lateAtStart);
    PrintRow("frame interval", intervals, 1e3, "ms");
    PrintRow("spin per frame", spins, 1e6, "us");
    PrintRow("sleep per frame", sleeps, 1e3, "ms");
    PrintRow("main thread CPU per frame", mainCpu, 1e3, "ms");
    PrintRow("  of which not spinning", work, 1e3, "ms");
    PrintRow("process CPU per frame", processCpu, 1e3, "ms");
    return 0;
}
