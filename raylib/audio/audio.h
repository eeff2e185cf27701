// audio.h - what the audio room shares: the rate every sound is played at, the limits
// on what a file may make the decoder allocate, and the decoded form of a sound.
#ifndef RAYLIB_AUDIO_AUDIO_H
#define RAYLIB_AUDIO_AUDIO_H

#include <vector>

#include "raylib.h"

namespace rl {

// What every loaded sound is played as: stereo 32-bit float at this rate.
constexpr unsigned AUDIO_SAMPLE_RATE = 44100;
// Sounds longer than this still load, with a warning.
constexpr unsigned LONG_SOUND_SECONDS = 10;
// Sounds longer than this are refused: a bound on what a hostile header can make
// the decoder allocate.
constexpr unsigned MAX_SOUND_SECONDS = 600;

// A sound decoded whole: frames of interleaved left/right floats at AUDIO_SAMPLE_RATE.
struct DecodedSound {
    std::vector<float> samples;
    unsigned frames = 0;
    long fileRate = 0; // the file's own format (its first link's), for the log
    int fileChannels = 0;
};
// Decodes an OGG Vorbis file into out, converted to stereo and resampled to
// AUDIO_SAMPLE_RATE. On failure logs a WARNING naming the file and returns false.
// Damage the decoder can step over (a lost page, a missing end) is logged and the
// rest is kept.
bool DecodeOggFile(const char *fileName, DecodedSound *out);
// The decoding library and its version, for the log.
const char *OggDecoderVersion();

} // namespace rl

#endif
