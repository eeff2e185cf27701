// random.h - PCG32 (XSH RR, 64-bit state), the generator behind GetRandomValue
// (random.cpp; the layer's core.cpp holds the public calls). A unit of its own, so
// that a recording build of the drawing interface can draw the same values.
#ifndef UNIT_RANDOM_RANDOM_H
#define UNIT_RANDOM_RANDOM_H

namespace rl {

// Seeds the generator from the wall clock; InitWindow calls it.
void SeedRandomFromClock();
void SeedRandom(unsigned long long initState, unsigned long long sequence);
unsigned int NextRandom32();
// The seed SetRandomSeed gives, on the default stream.
void SeedRandom(unsigned long long seed);
// GetRandomValue's draw: a value in [min, max], both ends included; the bounds are
// swapped when min > max.
int RandomValueBetween(int min, int max);

} // namespace rl

#endif
