// random.cpp - placeholder until this part of the layer is written.
#include "internal.h"
int GetRandomValue(int min, int) { return min; }
void SetRandomSeed(unsigned int) {}
