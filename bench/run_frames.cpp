// run_frames.cpp - the intro as a whole process for a fixed number of frames: its own
// start-up, RunLoopPass per frame and its release at exit, so the wall and CPU time
// of the process (scripts/bench.sh times it) are those of the intro itself.
//   run_frames FRAMES [--uncapped] [--memory-at N]
// Capped at the intro's own 60 fps unless --uncapped. With --memory-at, prints the
// process's resident and anonymous memory (from /proc/self/smaps_rollup) after frame N.
// At the end it prints the process's CPU time (every thread) from getrusage.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "intro.h"

namespace {

// "Rss:" and "Anonymous:" of /proc/self/smaps_rollup, in kB.
void PrintMemory(int frame)
{
    std::ifstream in("/proc/self/smaps_rollup");
    std::string line;
    long long rss = -1, anonymous = -1;
    while (std::getline(in, line)) {
        if (line.rfind("Rss:", 0) == 0) rss = std::atoll(line.c_str() + 4);
        if (line.rfind("Anonymous:", 0) == 0) anonymous = std::atoll(line.c_str() + 10);
    }
    std::fprintf(stderr, "run_frames: after frame %d: resident %.1f MB, anonymous %.1f MB\n", frame,
                 rss / 1024.0, anonymous / 1024.0);
}

double CpuSeconds()
{
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

} // namespace

int main(int argc, char **argv)
{
    const int frames = argc > 1 ? std::atoi(argv[1]) : 1200;
    bool uncapped = false;
    int memoryAt = -1;
    for (int i = 2; i < argc; i++) {
        if (!std::strcmp(argv[i], "--uncapped")) uncapped = true;
        if (!std::strcmp(argv[i], "--memory-at") && i + 1 < argc) memoryAt = std::atoi(argv[++i]);
    }
    if (frames <= 0 || chdir(INTRO_SOURCE_DIR) != 0) {
        std::fprintf(stderr, "usage: run_frames FRAMES [--uncapped] [--memory-at N]\n");
        return 2;
    }

    StartIntro();
    SetRandomSeed(1);
    if (uncapped) SetTargetFPS(0);
    for (int frame = 1; frame <= frames; frame++) {
        RunLoopPass();
        if (frame == memoryAt) PrintMemory(frame);
        if (WindowShouldClose()) break;
    }
    std::fprintf(stderr, "run_frames: %d frames, %s, process CPU %.2f s\n", frames,
                 uncapped ? "uncapped" : "capped at 60 fps", CpuSeconds());
    return 0;
}
