// actors.cpp - placeholder until this Part of the scene is written.
#include "intro.h"
Actor actors[MAX_ACTORS];
void ResetActor(int) {}
void SpawnActor(int, int) {}
void UpdateActors(void) {}
void DrawActor(int) {}
