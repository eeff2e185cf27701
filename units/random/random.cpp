// random.cpp - the one generator behind GetRandomValue: PCG32 (XSH RR), our own
// state, so that other libraries calling rand() never shift the sequence. The same
// seed gives the same values on every machine.
#include <chrono>
#include <cstdint>

#include "random/random.h"

namespace rl {
namespace {

constexpr uint64_t kMultiplier = 6364136223846793005ULL;
// The stream that SetRandomSeed and the clock seeding use.
constexpr uint64_t kDefaultSequence = 0xda3e39cb94b95bdbULL;

struct Generator {
    uint64_t state = 0x853c49e6748fea9bULL; // a fixed start, so draws before seeding repeat
    uint64_t increment = kDefaultSequence | 1u;
} generator;

} // namespace

unsigned int NextRandom32()
{
    uint64_t old = generator.state;
    generator.state = old * kMultiplier + generator.increment;
    uint32_t xorShifted = uint32_t(((old >> 18u) ^ old) >> 27u);
    uint32_t rot = uint32_t(old >> 59u);
    return (xorShifted >> rot) | (xorShifted << ((32u - rot) & 31u));
}

void SeedRandom(unsigned long long initState, unsigned long long sequence)
{
    generator.state = 0;
    generator.increment = (uint64_t(sequence) << 1u) | 1u;
    NextRandom32();
    generator.state += initState;
    NextRandom32();
}

void SeedRandomFromClock()
{
    auto now = std::chrono::system_clock::now().time_since_epoch();
    auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
    SeedRandom(uint64_t(nanos), kDefaultSequence);
}

void SeedRandom(unsigned long long seed)
{
    SeedRandom(seed, kDefaultSequence);
}

// Draws outside the largest multiple of the range's size are rejected, so every
// value is equally likely.
int RandomValueBetween(int min, int max)
{
    if (min > max) {
        int swap = min;
        min = max;
        max = swap;
    }
    uint64_t span = uint64_t(int64_t(max) - int64_t(min)) + 1u;
    if (span > 0xffffffffULL) return int(int64_t(min) + int64_t(NextRandom32()));

    uint32_t range = uint32_t(span);
    uint32_t threshold = uint32_t(-range) % range; // 2^32 mod range
    uint32_t draw = NextRandom32();
    while (draw < threshold) draw = NextRandom32();
    return int(int64_t(min) + int64_t(draw % range));
}

} // namespace rl
