// audio_virtual.cpp - sound playback without a device, for offline rendering.
//
// Under SetVirtualAudio every sound has a voice: a playhead into its decoded frames
// and a volume. Nothing plays by itself; MixVirtualAudio mixes the next frames of
// every playing voice and moves the playheads on, so the caller's own clock (a
// fixed number of samples per frame) is the only clock there is. A voice stops when
// its playhead reaches the end, and PlaySound starts it again from the beginning,
// exactly as a device-backed sound behaves, minus the real time in between.
#include "internal.h"

namespace {

constexpr int kMaxVoices = 64;

struct Voice {
    const rAudioBuffer *sound = nullptr; // null: a free voice
    const float *samples = nullptr;      // interleaved stereo
    unsigned frames = 0;
    unsigned playhead = 0; // next frame to mix
    float volume = 1.0f;
    bool playing = false;
};

bool enabled = false;
bool opened = false;
bool warnedFull = false;
Voice voices[kMaxVoices];

// The sound's voice; a new one if create is set (null for an empty sound or a
// full table).
Voice *FindVoice(Sound sound, bool create)
{
    const rAudioBuffer *key = sound.stream.buffer;
    if (!key) return nullptr;
    Voice *free = nullptr;
    for (Voice &v : voices) {
        if (v.sound == key) return &v;
        if (!v.sound && !free) free = &v;
    }
    if (!create) return nullptr;
    if (!free) {
        if (!warnedFull)
            TraceLog(LOG_WARNING, "AUDIO: Virtual mixer is full (%d sounds); the rest stay silent",
                     kMaxVoices);
        warnedFull = true;
        return nullptr;
    }
    *free = Voice{};
    free->sound = key;
    free->samples = rl::SoundSamples(sound, &free->frames);
    return free;
}

} // namespace

void SetVirtualAudio(bool on)
{
    enabled = on;
}

void MixVirtualAudio(float *stereoOut, int frames)
{
    if (!stereoOut || frames <= 0) return;
    for (int i = 0; i < 2 * frames; i++) stereoOut[i] = 0.0f;
    for (Voice &v : voices) {
        if (!v.sound || !v.playing) continue;
        unsigned n = v.frames - v.playhead;
        if (n > unsigned(frames)) n = unsigned(frames);
        const float *in = v.samples + size_t(v.playhead) * 2;
        for (unsigned i = 0; i < 2 * n; i++) stereoOut[i] += in[i] * v.volume;
        v.playhead += n;
        if (v.playhead >= v.frames) v.playing = false;
    }
}

namespace rl {

bool VirtualAudioOn()
{
    return enabled;
}

void OpenVirtualAudio()
{
    if (opened) {
        TraceLog(LOG_WARNING, "AUDIO: Device is already initialized");
        return;
    }
    opened = true;
    TraceLog(LOG_INFO, "AUDIO: Virtual device: sounds are mixed offline, %u Hz stereo float",
             AUDIO_SAMPLE_RATE);
}

void VirtualPlaySound(Sound sound)
{
    Voice *v = FindVoice(sound, true);
    if (!v) return;
    v->playhead = 0;
    v->playing = v->frames > 0;
}

bool VirtualSoundPlaying(Sound sound)
{
    const Voice *v = FindVoice(sound, false);
    return v && v->playing;
}

void VirtualSoundVolume(Sound sound, float volume)
{
    Voice *v = FindVoice(sound, true);
    if (v) v->volume = volume;
}

void ForgetVirtualSound(Sound sound)
{
    Voice *v = FindVoice(sound, false);
    if (v) *v = Voice{};
}

} // namespace rl
