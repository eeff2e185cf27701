// audio_track.cpp - one pass of the intro's loop, with its sound mixed offline.
//
// The order is the one that puts the sound's restart where the real loop puts it.
// In the intro, pass k tests the sound at time k/60 s and its frame then lasts
// 1/60 s, during which the device plays on. So here the test comes first, then the
// frame, then the 735 samples of that frame's 1/60 s. A sound of L samples started
// at pass 0 has played to its end once ceil(L / 735) frames are mixed, so the test
// at that pass finds it stopped and starts it again: its samples begin exactly at
// that frame's first sample, after a gap of ceil(L / 735) × 735 − L silent samples,
// as the real loop restarts it at the first pass after the end.
#include "audio_track.h"

#include "intro.h"
#include "outputs.h"

namespace capture {

void UseVirtualAudio()
{
    SetVirtualAudio(true);
}

void RunCapturedFrame(float *stereo)
{
    RunLoopPass();
    MixVirtualAudio(stereo, SAMPLES_PER_FRAME);
}

} // namespace capture
