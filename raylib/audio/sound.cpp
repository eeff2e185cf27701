// sound.cpp - the audio device and the sound calls. InitAudioDevice picks the backend
// once: the OpenAL device (waveOut on Windows), or the virtual mixer when
// SetVirtualAudio asked for it. LoadSound decodes the whole file and hands the samples
// to the backend, which keeps what it needs to play them.
#include <utility>

#include "audio/audio.h"
#include "audio/backend.h"

// A loaded sound: the backend's voice (null while no device could take it). Every
// loaded sound is on one list, so that a program may end with sounds still loaded.
struct rAudioBuffer {
    rl::Voice *voice = nullptr;
    rAudioBuffer *prev = nullptr, *next = nullptr;
};

namespace {

struct SoundDevice {
    bool virtualRequested = false;
    rl::AudioBackend *backend = nullptr; // chosen by the first InitAudioDevice
    bool deviceOpen = false;
    rAudioBuffer *loadedSounds = nullptr;
} soundDevice;

} // namespace

void SetVirtualAudio(bool enabled)
{
    soundDevice.virtualRequested = enabled;
}

void InitAudioDevice(void)
{
    if (soundDevice.deviceOpen) {
        TraceLog(LOG_WARNING, "AUDIO: Device is already initialized");
        return;
    }
#if defined(_WIN32)
    rl::AudioBackend &device = rl::WaveOutBackend();
#else
    rl::AudioBackend &device = rl::OpenAlBackend();
#endif
    if (!soundDevice.backend)
        soundDevice.backend = soundDevice.virtualRequested ? &rl::VirtualMixer() : &device;
    soundDevice.backend->Open();
    soundDevice.deviceOpen = true;
    TraceLog(LOG_INFO, "AUDIO: Vorbis decoder: %s", rl::OggDecoderVersion());
}

void CloseAudioDevice(void)
{
    if (!soundDevice.deviceOpen) {
        TraceLog(LOG_WARNING, "AUDIO: Device could not be closed: it is not open");
        return;
    }
    // Sounds stay loaded but silent; UnloadSound still frees them.
    soundDevice.backend->Close();
    soundDevice.deviceOpen = false;
    TraceLog(LOG_INFO, "AUDIO: Device closed successfully");
}

Sound LoadSound(const char *fileName)
{
    Sound sound{};
    rl::DecodedSound decoded;
    if (!rl::DecodeOggFile(fileName, &decoded)) return sound;

    rAudioBuffer *data = new rAudioBuffer;
    const unsigned frames = decoded.frames;
    if (!soundDevice.deviceOpen) {
        TraceLog(LOG_WARNING, "SOUND: [%s] Loaded without an audio device: it cannot be played",
                 fileName);
    } else {
        data->voice = soundDevice.backend->AddSound(std::move(decoded.samples), frames, fileName);
        if (!data->voice) {
            delete data;
            return sound;
        }
    }

    data->next = soundDevice.loadedSounds;
    if (soundDevice.loadedSounds) soundDevice.loadedSounds->prev = data;
    soundDevice.loadedSounds = data;

    sound.sampleCount = frames * 2;
    sound.stream.sampleRate = rl::kAudioSampleRate;
    sound.stream.sampleSize = soundDevice.deviceOpen ? soundDevice.backend->SampleBits() : 32;
    sound.stream.channels = 2;
    sound.stream.buffer = data;
    TraceLog(LOG_INFO,
             "SOUND: [%s] Sound loaded successfully: %.2f s, played as %u Hz %u-bit stereo "
             "(file: %ld Hz, %d channel(s))",
             fileName, double(frames) / rl::kAudioSampleRate, sound.stream.sampleRate,
             sound.stream.sampleSize, decoded.fileRate, decoded.fileChannels);
    return sound;
}

void UnloadSound(Sound sound)
{
    rAudioBuffer *data = sound.stream.buffer;
    if (!data) return;
    if (data->voice) soundDevice.backend->RemoveSound(data->voice);
    if (data->prev) data->prev->next = data->next;
    if (data->next) data->next->prev = data->prev;
    if (soundDevice.loadedSounds == data) soundDevice.loadedSounds = data->next;
    delete data;
    TraceLog(LOG_INFO, "SOUND: Unloaded sound data");
}

void PlaySound(Sound sound)
{
    rAudioBuffer *data = sound.stream.buffer;
    if (data && data->voice && soundDevice.deviceOpen) soundDevice.backend->Play(data->voice);
}

bool IsSoundPlaying(Sound sound)
{
    rAudioBuffer *data = sound.stream.buffer;
    return data && data->voice && soundDevice.deviceOpen &&
           soundDevice.backend->IsPlaying(data->voice);
}

void SetSoundVolume(Sound sound, float volume)
{
    rAudioBuffer *data = sound.stream.buffer;
    if (data && data->voice && soundDevice.deviceOpen)
        soundDevice.backend->SetVolume(data->voice, volume);
}
