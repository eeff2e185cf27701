// ogg_decode.h - the rate every sound is played at, the limits on what a file may make
// the decoder allocate, and the decoded form of a sound (ogg_decode.cpp, or
// ogg_decode_stb.cpp in the browser).
#ifndef UNIT_OGG_DECODE_OGG_DECODE_H
#define UNIT_OGG_DECODE_OGG_DECODE_H

#include <vector>

#include "raylib.h"

namespace rl {

// What every loaded sound is played as: stereo 32-bit float at this rate.
constexpr unsigned kAudioSampleRate = 44100;
// Sounds longer than this still load, with a warning.
constexpr unsigned kLongSoundSeconds = 10;
// Sounds longer than this are refused: a bound on what a hostile header can make
// the decoder allocate.
constexpr unsigned kMaxSoundSeconds = 600;

// A sound decoded whole: frames of interleaved left/right floats at kAudioSampleRate.
struct DecodedSound {
    std::vector<float> samples;
    unsigned frames = 0;
    long fileRate = 0; // the file's own format (its first link's), for the log
    int fileChannels = 0;
};
// Decodes an OGG Vorbis file into out, converted to stereo and resampled to
// kAudioSampleRate. On failure logs a WARNING naming the file and returns false.
// Damage the decoder can step over (a lost page, a missing end) is logged and the
// rest is kept.
bool DecodeOggFile(const char *fileName, DecodedSound *out);
// The decoding library and its version, for the log.
const char *OggDecoderVersion();

} // namespace rl

#endif
