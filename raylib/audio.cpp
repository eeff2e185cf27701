// audio.cpp - placeholder until this part of the layer is written.
#include "internal.h"
void InitAudioDevice(void) {}
void CloseAudioDevice(void) {}
Sound LoadSound(const char *) { return Sound{}; }
void UnloadSound(Sound) {}
void PlaySound(Sound) {}
bool IsSoundPlaying(Sound) { return false; }
void SetSoundVolume(Sound, float) {}
