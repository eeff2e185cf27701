// audio.h - what the audio room shares: the decoder and the decoded form of a sound
// (ogg_decode.h).
#ifndef RAYLIB_AUDIO_AUDIO_H
#define RAYLIB_AUDIO_AUDIO_H

#include "ogg_decode/ogg_decode.h"

#endif
