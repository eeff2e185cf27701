// fuzz_ogg_load.cpp - the OGG path of LoadSound short of the audio device:
// DecodeOggFile on a file of any content. A decoded sound must be whole stereo
// frames within the length bound.
#include <cstdint>
#include <cstdlib>

#include "fuzz_file.h"
#include "ogg_decode/ogg_decode.h"
#include "raylib_tools.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static rl::DecodedSound sound;
    const bool ok = rl::DecodeOggFile(fuzz::InputAsFile(data, size), &sound);
    if (!ok) {
        if (!sound.samples.empty() || sound.frames != 0) std::abort();
        return 0;
    }
    if (sound.frames == 0 || sound.samples.size() != size_t(sound.frames) * 2) std::abort();
    if ((unsigned long long)sound.frames >
        (unsigned long long)rl::kMaxSoundSeconds * rl::kAudioSampleRate)
        std::abort();
    volatile float sum = 0;
    for (size_t i = 0; i < sound.samples.size(); i += 97) sum = sum + sound.samples[i];
    sum = sum + sound.samples.back();
    return 0;
}
