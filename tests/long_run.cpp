// long_run.cpp - the scene update alone (actor pool, clock step, drift step) for many
// frames, with every invariant checked after every frame, and what the growth of the
// two unbounded scene numbers does to the positions drawn.
//   long_run [frames]          (default 10 000 000, about 46 hours of show)
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "reliability_invariants.h"

namespace {

// The sine rule and the pixel rule in double precision, as the scene computes them,
// and the same in long double, for comparison.
int PixelDouble(double base, double clock, double phase, double amplitude)
{
    return int(base + amplitude * std::sin((clock + phase) * DEG_TO_RAD));
}
int PixelLong(double base, double clock, double phase, double amplitude)
{
    return int((long double)base + (long double)amplitude * sinl(((long double)clock + phase) *
                                                                 (long double)DEG_TO_RAD));
}

// Frames in [first, last) whose letter tops or bar rows differ between the two.
long long PixelMismatches(long long first, long long last)
{
    long long mismatches = 0;
    for (long long n = first; n < last; n++) {
        const double clock = 2.0 * double(n);
        for (double phase : {0.0, 32.0, 64.0})
            mismatches += PixelDouble(61, clock, phase, 30) != PixelLong(61, clock, phase, 30);
        for (int j = 0; j < 10; j++)
            mismatches +=
                PixelDouble(440, clock, 20.0 * j, 30) != PixelLong(440, clock, 20.0 * j, 30);
    }
    return mismatches;
}

} // namespace

int main(int argc, char **argv)
{
    const long long frames = argc > 1 ? std::atoll(argv[1]) : 10000000LL;
    test::ResetScene(20211);

    const auto start = std::chrono::steady_clock::now();
    int mostLive = 0;
    long long liveSum = 0, broken = 0;
    for (long long n = 1; n <= frames; n++) {
        rel::UpdateSceneOnly();
        int live = 0;
        std::string problem = rel::CheckPool(n, &live);
        if (problem.empty()) problem = rel::CheckSceneNumbers(n);
        if (!problem.empty() && broken++ < 5) std::printf("frame %lld: %s\n", n, problem.c_str());
        if (live > mostLive) mostLive = live;
        if (n > 717) liveSum += live;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::printf("frames: %lld (%.1f hours at 60 fps), run in %.1f s (%.2f us a frame)\n", frames,
                double(frames) / 60 / 3600, seconds, seconds * 1e6 / double(frames));
    std::printf("frames with a broken invariant: %lld\n", broken);
    std::printf("most live actors: %d (bound %d); mean from frame 718 on: %.2f\n", mostLive,
                rel::MAX_LIVE_ACTORS, frames > 717 ? double(liveSum) / double(frames - 717) : 0.0);
    std::printf("sceneClock %.1f (exact: %s), tileAngle %.1f (exact: %s)\n", sceneClock,
                sceneClock == 2.0 * double(frames) ? "yes" : "no", tileAngle,
                tileAngle == double(frames) ? "yes" : "no");

    // tileAngle reaches DrawTexturePro as a float: exact while below 2^24.
    const float asFloat = float(tileAngle);
    std::printf("tileAngle as float: %.1f (off by %.1f degrees)\n", double(asFloat),
                double(asFloat) - tileAngle);
    const double firstInexact = 16777217.0; // 2^24 + 1
    std::printf(
        "first tileAngle a float cannot hold: %.0f, seen in frame %.0f, after %.1f hours;\n"
        "  from then on the float angle moves 2 degrees every other frame, 4 from 2^25, ...\n",
        firstInexact, firstInexact + 1, (firstInexact + 1) / 60 / 3600);

    // The letters and bars: double against long double over the last 100000 frames,
    // and far beyond, where the clock's sine argument has grown large.
    const long long window = 100000;
    for (long long at : {frames, 100000000LL, 1000000000LL, 100000000000LL}) {
        const long long first = at > window ? at - window : 1;
        std::printf("positions differing from long double in frames %lld..%lld: %lld of %lld\n",
                    first, at - 1, PixelMismatches(first, at), (at - first) * 13);
    }
    // DEG_TO_RAD is pi/180 rounded to float: the bob runs slow against true degrees.
    const double drift = 2.0 * double(frames) * (3.14159265358979323846 / 180.0 - DEG_TO_RAD) *
                         180.0 / 3.14159265358979323846;
    std::printf("phase of the bob against true degrees after %lld frames: %.3f degrees\n", frames,
                drift);
    return broken == 0 ? 0 : 1;
}
