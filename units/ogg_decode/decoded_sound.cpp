// decoded_sound.cpp - the checks and WARNING lines shared by both OGG decoders.
#include "decoded_sound.h"

namespace rl {

DecodeRefusal CheckDecodedSound(const DecodedSound &sound)
{
    // In unsigned long long: 600 × 44100 = 26,460,000 frames.
    const unsigned long long maxFrames = (unsigned long long)kMaxSoundSeconds * kAudioSampleRate;
    // Two floats per stereo frame.
    if (sound.samples.size() / 2 > maxFrames) return DecodeRefusal::TooLong;
    if (sound.samples.empty()) return DecodeRefusal::NoAudio;
    return DecodeRefusal::None;
}

void RefuseDecodedSound(const char *fileName, DecodeRefusal refusal, DecodedSound *out)
{
    switch (refusal) {
    case DecodeRefusal::None:
        break;
    case DecodeRefusal::TooLong:
        TraceLog(LOG_WARNING, "SOUND: [%s] Not loaded: longer than %u minutes", fileName,
                 kMaxSoundSeconds / 60);
        break;
    case DecodeRefusal::BadFormat:
        TraceLog(LOG_WARNING, "SOUND: [%s] Not loaded: unsupported sample rate or channel count",
                 fileName);
        break;
    case DecodeRefusal::NoAudio:
        TraceLog(LOG_WARNING, "SOUND: [%s] Not loaded: no audio in it", fileName);
        break;
    }
    // A fresh vector releases the memory, which clear() would keep.
    out->samples = std::vector<float>();
    out->frames = 0;
}

void KeepDecodedSound(const char *fileName, bool truncated, DecodedSound *out)
{
    // This drops the capacity left over from the reserve made on the claimed length.
    out->samples.shrink_to_fit();
    out->frames = unsigned(out->samples.size() / 2);
    // For example, 441,000 frames give 10.00 s. That is not more than kLongSoundSeconds, so no
    // length warning is logged.
    const double length = double(out->frames) / kAudioSampleRate;
    if (truncated)
        TraceLog(LOG_WARNING,
                 "SOUND: [%s] File ends early (truncated): loaded the %.2f s that decode", fileName,
                 length);
    if (length > kLongSoundSeconds)
        TraceLog(LOG_WARNING,
                 "SOUND: [%s] Sound is %.1f s long, more than %u s: it is loaded whole", fileName,
                 length, kLongSoundSeconds);
}

} // namespace rl
