// audio.cpp - the audio device and sound playback over OpenAL Soft.
//
// OpenAL Soft mixes on its own thread; every call here only sets or reads a
// source's state, so nothing the frame loop does waits on the mixer. Each loaded
// sound owns one OpenAL buffer (its decoded frames, uploaded once) and one source.
// The device stays open until CloseAudioDevice or, failing that, the process's
// exit, where it is closed quietly after the program's own at-exit handlers.
#include <cstdlib>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <vorbis/codec.h>

#include "internal.h"

// A loaded sound's data and its OpenAL objects.
struct rAudioBuffer {
    std::vector<float> samples; // interleaved stereo at rl::AUDIO_SAMPLE_RATE
    unsigned frames = 0;
    ALuint source = 0; // 0 when no device is open
    ALuint buffer = 0;
    bool warned = false; // an AL error was already reported for this sound
    rAudioBuffer *prev = nullptr, *next = nullptr;
};

namespace {

ALCdevice *device = nullptr;
ALCcontext *context = nullptr;
bool floatFormat = false; // AL_EXT_FLOAT32: buffers stay 32-bit float
bool exitHookSet = false;
rAudioBuffer *liveSounds = nullptr; // every loaded sound, so the device can let go of them

const char *AlErrorText(ALenum error)
{
    switch (error) {
    case AL_INVALID_NAME:
        return "invalid name";
    case AL_INVALID_ENUM:
        return "invalid enum";
    case AL_INVALID_VALUE:
        return "invalid value";
    case AL_INVALID_OPERATION:
        return "invalid operation";
    case AL_OUT_OF_MEMORY:
        return "out of memory";
    default:
        return "unknown error";
    }
}

// Reports a pending AL error once per sound; true when there was one.
bool CheckAl(rAudioBuffer *sound, const char *what)
{
    ALenum error = alGetError();
    if (error == AL_NO_ERROR) return false;
    if (!sound || !sound->warned)
        TraceLog(LOG_WARNING, "AUDIO: %s failed: %s", what, AlErrorText(error));
    if (sound) sound->warned = true;
    return true;
}

void ReleaseAlObjects(rAudioBuffer *sound)
{
    if (sound->source) {
        alSourceStop(sound->source);
        alDeleteSources(1, &sound->source);
    }
    if (sound->buffer) alDeleteBuffers(1, &sound->buffer);
    alGetError();
    sound->source = sound->buffer = 0;
}

// Gives a sound its buffer and source on the open device; false on an AL error.
bool CreateAlObjects(rAudioBuffer *sound, const char *fileName)
{
    alGetError();
    alGenBuffers(1, &sound->buffer);
    alGenSources(1, &sound->source);
    if (alGetError() != AL_NO_ERROR) {
        ReleaseAlObjects(sound);
        TraceLog(LOG_WARNING, "SOUND: [%s] The audio device has no room for another sound",
                 fileName);
        return false;
    }
    const ALsizei frames = ALsizei(sound->frames);
    if (floatFormat) {
        alBufferData(sound->buffer, AL_FORMAT_STEREO_FLOAT32, sound->samples.data(),
                     frames * 2 * ALsizei(sizeof(float)), ALsizei(rl::AUDIO_SAMPLE_RATE));
    } else {
        std::vector<short> pcm16(sound->samples.size());
        for (size_t i = 0; i < pcm16.size(); i++) {
            float v = sound->samples[i];
            v = v > 1.0f ? 1.0f : (v < -1.0f ? -1.0f : v);
            pcm16[i] = short(v * 32767.0f);
        }
        alBufferData(sound->buffer, AL_FORMAT_STEREO16, pcm16.data(),
                     frames * 2 * ALsizei(sizeof(short)), ALsizei(rl::AUDIO_SAMPLE_RATE));
    }
    ALenum error = alGetError();
    if (error == AL_NO_ERROR) {
        // Stereo buffers are not panned; keep the source at the listener anyway.
        alSourcei(sound->source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(sound->source, AL_POSITION, 0, 0, 0);
        alSourcei(sound->source, AL_LOOPING, AL_FALSE);
        alSourcei(sound->source, AL_BUFFER, ALint(sound->buffer));
        error = alGetError();
    }
    if (error != AL_NO_ERROR) {
        ReleaseAlObjects(sound);
        TraceLog(LOG_WARNING, "SOUND: [%s] Could not be handed to the audio device: %s", fileName,
                 AlErrorText(error));
        return false;
    }
    return true;
}

void CloseDevice()
{
    for (rAudioBuffer *s = liveSounds; s; s = s->next) ReleaseAlObjects(s);
    alcMakeContextCurrent(nullptr);
    if (context) alcDestroyContext(context);
    if (device) alcCloseDevice(device);
    context = nullptr;
    device = nullptr;
}

// At process exit: closes a device that is still open, without a log line, so the
// mixer thread stops before the libraries go away.
void CloseDeviceAtExit()
{
    if (device) CloseDevice();
}

} // namespace

void InitAudioDevice(void)
{
    if (rl::VirtualAudioOn()) return rl::OpenVirtualAudio();
    if (device) {
        TraceLog(LOG_WARNING, "AUDIO: Device is already initialized");
        return;
    }
    device = alcOpenDevice(nullptr);
    if (!device) {
        TraceLog(LOG_ERROR, "AUDIO: Failed to initialize the audio device: no playback "
                            "device could be opened");
        return;
    }
    const ALCint attributes[] = {ALC_FREQUENCY, ALCint(rl::AUDIO_SAMPLE_RATE), 0};
    context = alcCreateContext(device, attributes);
    if (!context) {
        ALCenum error = alcGetError(device);
        alcCloseDevice(device);
        device = nullptr;
        TraceLog(LOG_ERROR, "AUDIO: Failed to initialize the audio context (ALC error 0x%x)",
                 unsigned(error));
        return;
    }
    if (!alcMakeContextCurrent(context)) {
        ALCenum error = alcGetError(device);
        CloseDevice();
        TraceLog(LOG_ERROR, "AUDIO: Failed to make the audio context current (ALC error 0x%x)",
                 unsigned(error));
        return;
    }
    floatFormat = alIsExtensionPresent("AL_EXT_FLOAT32") == AL_TRUE;
    if (!exitHookSet) {
        std::atexit(CloseDeviceAtExit);
        exitHookSet = true;
    }

    ALCint frequency = 0;
    alcGetIntegerv(device, ALC_FREQUENCY, 1, &frequency);
    const char *name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    const char *version = alGetString(AL_VERSION);
    const char *renderer = alGetString(AL_RENDERER);
    TraceLog(LOG_INFO, "AUDIO: Device initialized successfully");
    TraceLog(LOG_INFO, "AUDIO: Device: %s", name ? name : "(unnamed)");
    TraceLog(LOG_INFO, "AUDIO: OpenAL version: %s, renderer: %s", version ? version : "?",
             renderer ? renderer : "?");
    TraceLog(LOG_INFO, "AUDIO: Mixing at %d Hz; sounds play as stereo %s at %u Hz", int(frequency),
             floatFormat ? "32-bit float" : "16-bit integer", rl::AUDIO_SAMPLE_RATE);
    TraceLog(LOG_INFO, "AUDIO: Vorbis decoder: %s", vorbis_version_string());
}

void CloseAudioDevice(void)
{
    if (!device) {
        TraceLog(LOG_WARNING, "AUDIO: Device could not be closed: it is not open");
        return;
    }
    CloseDevice();
    TraceLog(LOG_INFO, "AUDIO: Device closed successfully");
}

Sound LoadSound(const char *fileName)
{
    Sound sound{};
    rl::DecodedSound decoded;
    if (!rl::DecodeOggFile(fileName, &decoded)) return sound;

    rAudioBuffer *data = new rAudioBuffer;
    data->samples = std::move(decoded.samples);
    data->frames = decoded.frames;
    if (!device) {
        if (!rl::VirtualAudioOn())
            TraceLog(LOG_WARNING, "SOUND: [%s] Loaded without an audio device: it cannot be played",
                     fileName);
    } else if (!CreateAlObjects(data, fileName)) {
        delete data;
        return sound;
    }
    data->next = liveSounds;
    if (liveSounds) liveSounds->prev = data;
    liveSounds = data;

    sound.sampleCount = data->frames * 2;
    sound.stream.sampleRate = rl::AUDIO_SAMPLE_RATE;
    sound.stream.sampleSize = floatFormat || !device ? 32 : 16;
    sound.stream.channels = 2;
    sound.stream.buffer = data;
    TraceLog(LOG_INFO,
             "SOUND: [%s] Sound loaded successfully: %.2f s, played as %u Hz %u-bit stereo "
             "(file: %ld Hz, %d channel(s))",
             fileName, double(data->frames) / rl::AUDIO_SAMPLE_RATE, sound.stream.sampleRate,
             sound.stream.sampleSize, decoded.fileRate, decoded.fileChannels);
    return sound;
}

void UnloadSound(Sound sound)
{
    rAudioBuffer *data = sound.stream.buffer;
    if (!data) return;
    rl::ForgetVirtualSound(sound);
    if (device) ReleaseAlObjects(data);
    if (data->prev) data->prev->next = data->next;
    if (data->next) data->next->prev = data->prev;
    if (liveSounds == data) liveSounds = data->next;
    delete data;
    TraceLog(LOG_INFO, "SOUND: Unloaded sound data");
}

void PlaySound(Sound sound)
{
    if (rl::VirtualAudioOn()) return rl::VirtualPlaySound(sound);
    rAudioBuffer *data = sound.stream.buffer;
    if (!data || !data->source) return;
    alSourceRewind(data->source);
    alSourcePlay(data->source);
    CheckAl(data, "PlaySound");
}

bool IsSoundPlaying(Sound sound)
{
    if (rl::VirtualAudioOn()) return rl::VirtualSoundPlaying(sound);
    rAudioBuffer *data = sound.stream.buffer;
    if (!data || !data->source) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(data->source, AL_SOURCE_STATE, &state);
    if (CheckAl(data, "IsSoundPlaying")) return false;
    return state == AL_PLAYING;
}

void SetSoundVolume(Sound sound, float volume)
{
    if (rl::VirtualAudioOn()) return rl::VirtualSoundVolume(sound, volume);
    rAudioBuffer *data = sound.stream.buffer;
    if (!data || !data->source) return;
    alSourcef(data->source, AL_GAIN, volume);
    CheckAl(data, "SetSoundVolume");
}

namespace rl {

const float *SoundSamples(Sound sound, unsigned *frames)
{
    const rAudioBuffer *data = sound.stream.buffer;
    *frames = data ? data->frames : 0;
    return data ? data->samples.data() : nullptr;
}

} // namespace rl
