// virtual_mixer.cpp - sound playback without a device, for offline rendering.
//
// Under SetVirtualAudio every sound is a voice: its decoded frames, a playhead and a
// volume. Nothing plays by itself; MixVirtualAudio mixes the next frames of every
// playing voice and moves the playheads on, so the caller's own clock (a fixed
// number of samples per frame) is the only clock there is. A voice stops when its
// playhead reaches the end, and PlaySound starts it again from the beginning,
// exactly as a device-backed sound behaves, minus the real time in between.
#include <cstddef>
#include <utility>
#include <vector>

#include "audio/audio.h"
#include "audio/backend.h"

namespace {

constexpr int kMaxVoices = 64;

struct MixerVoice : rl::Voice {
    std::vector<float> samples; // interleaved stereo
    unsigned frames = 0;
    unsigned playhead = 0; // next frame to mix
    float volume = 1.0f;
    bool playing = false;
};

// The voices in the order the sounds were loaded; a null entry is free.
struct MixerVoices {
    MixerVoice *voices[kMaxVoices];
} mixerVoices;

class Mixer final : public rl::AudioBackend {
  public:
    void Open() override
    {
        TraceLog(LOG_INFO, "AUDIO: Virtual device: sounds are mixed offline, %u Hz stereo float",
                 rl::kAudioSampleRate);
    }

    void Close() override
    {
        for (MixerVoice *v : mixerVoices.voices) {
            if (v) v->playing = false;
        }
    }

    rl::Voice *AddSound(std::vector<float> samples, unsigned frames, const char *fileName) override
    {
        for (MixerVoice *&slot : mixerVoices.voices) {
            if (slot) continue;
            slot = new MixerVoice;
            slot->samples = std::move(samples);
            slot->frames = frames;
            return slot;
        }
        TraceLog(LOG_WARNING, "SOUND: [%s] The virtual mixer is full (%d sounds)", fileName,
                 kMaxVoices);
        return nullptr;
    }

    void RemoveSound(rl::Voice *voice) override
    {
        for (MixerVoice *&slot : mixerVoices.voices) {
            if (slot == voice) {
                delete slot;
                slot = nullptr;
            }
        }
    }

    void Play(rl::Voice *base) override
    {
        MixerVoice *v = static_cast<MixerVoice *>(base);
        v->playhead = 0;
        v->playing = v->frames > 0;
    }

    void PlayFrom(rl::Voice *base, unsigned at) override
    {
        MixerVoice *v = static_cast<MixerVoice *>(base);
        v->playhead = at < v->frames ? at : v->frames;
        v->playing = v->playhead < v->frames;
    }

    void Pause(rl::Voice *base) override { static_cast<MixerVoice *>(base)->playing = false; }

    bool IsPlaying(rl::Voice *base) override { return static_cast<MixerVoice *>(base)->playing; }

    void SetVolume(rl::Voice *base, float volume) override
    {
        static_cast<MixerVoice *>(base)->volume = volume;
    }

    unsigned SampleBits() const override { return 32; }
};

} // namespace

namespace rl {

AudioBackend &VirtualMixer()
{
    static Mixer mixer;
    return mixer;
}

} // namespace rl

void MixVirtualAudio(float *stereoOut, int frames)
{
    if (!stereoOut || frames <= 0) return;
    for (int i = 0; i < 2 * frames; i++) stereoOut[i] = 0.0f;
    for (MixerVoice *v : mixerVoices.voices) {
        if (!v || !v->playing) continue;
        unsigned n = v->frames - v->playhead;
        if (n > unsigned(frames)) n = unsigned(frames);
        const float *in = v->samples.data() + size_t(v->playhead) * 2;
        for (unsigned i = 0; i < 2 * n; i++) stereoOut[i] += in[i] * v->volume;
        v->playhead += n;
        if (v->playhead >= v->frames) v->playing = false;
    }
}
