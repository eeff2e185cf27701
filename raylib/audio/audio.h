// audio.h - what the audio room shares: the decoder and the decoded form of a sound
// (ogg_decode.h), and what core tells the sounds about the show's frames
// (sound.cpp).
#ifndef RAYLIB_AUDIO_AUDIO_H
#define RAYLIB_AUDIO_AUDIO_H

#include "ogg_decode/ogg_decode.h"

namespace rl {

// The show's clock, in seconds, after each frame: the sounds are timed by it. Where a
// lost device has come back, the sounds go on from where the clock puts them.
void SetSoundClock(double seconds);
// The frames stop (a minimised window, a hidden page): every playing sound pauses.
void PauseSounds();
// They start again: each paused sound plays on from where the clock puts it.
void ResumeSounds();

} // namespace rl

#endif
