// decoded_sound.h - what both OGG decoders (libvorbisfile on the desktop, stb_vorbis
// in the browser) do with the samples once decoding stops: the checks that refuse a
// sound, and the WARNING lines, so that the same file gets the same words on both.
#ifndef UNIT_OGG_DECODE_DECODED_SOUND_H
#define UNIT_OGG_DECODE_DECODED_SOUND_H

#include "ogg_decode/ogg_decode.h"

namespace rl {

enum class DecodeRefusal { None, TooLong, BadFormat, NoAudio };

// After the last sample: too long or empty refuses it.
DecodeRefusal CheckDecodedSound(const DecodedSound &sound);

// Says why the sound is not loaded and empties it. Takes any refusal but None.
void RefuseDecodedSound(const char *fileName, DecodeRefusal refusal, DecodedSound *out);

// Completes a kept sound: its frame count, then a WARNING for a file that ended
// early and one for a sound longer than kLongSoundSeconds.
void KeepDecodedSound(const char *fileName, bool truncated, DecodedSound *out);

} // namespace rl

#endif
