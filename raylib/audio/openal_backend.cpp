// openal_backend.cpp - sound playback over OpenAL Soft.
//
// OpenAL Soft mixes on its own thread; every call here only sets or reads a
// source's state, so nothing the frame loop does waits on the mixer. Each sound owns
// one OpenAL buffer (its frames, uploaded once; our copy is freed then) and one
// source. The device stays open until CloseAudioDevice or, failing that, the
// process's exit, where it is closed quietly after the program's own at-exit handlers.
#include <cstdlib>
#include <utility>
#include <vector>

#include <AL/al.h>
#include <AL/alc.h>
#if defined(__EMSCRIPTEN__)
// Emscripten's OpenAL (over WebAudio) has no alext.h; its float format has OpenAL
// Soft's value.
#define AL_FORMAT_STEREO_FLOAT32 0x10011

// From openal_web.js: the page's view of the WebAudio context, and its close.
extern "C" {
void rl_web_track_audio(void);
void rl_web_close_audio(void);
}
#else
#include <AL/alext.h>
#endif

#include "audio/audio.h"
#include "audio/backend.h"
#include "common/common.h"

namespace {

struct OpenAlDevice {
    ALCdevice *device = nullptr;
    ALCcontext *context = nullptr;
    bool floatFormat = false; // AL_EXT_FLOAT32: buffers stay 32-bit float
    bool exitHookSet = false;
} openAlDevice;
struct AlVoice : rl::Voice {
    ALuint source = 0; // 0 once the device is closed
    ALuint buffer = 0;
    bool warned = false; // an AL error was already reported for this sound
    AlVoice *prev = nullptr, *next = nullptr;
};
AlVoice *liveVoices = nullptr; // every voice, so the device can let go of them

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
bool CheckAl(AlVoice *sound, const char *what)
{
    ALenum error = alGetError();
    if (error == AL_NO_ERROR) return false;
    if (!sound || !sound->warned)
        TraceLog(LOG_WARNING, "AUDIO: %s failed: %s", what, AlErrorText(error));
    if (sound) sound->warned = true;
    return true;
}

void ReleaseAlObjects(AlVoice *sound)
{
    if (sound->source) {
        alSourceStop(sound->source);
        alDeleteSources(1, &sound->source);
    }
    if (sound->buffer) alDeleteBuffers(1, &sound->buffer);
    alGetError();
    sound->source = sound->buffer = 0;
}

// Gives a voice its buffer and source on the open device, holding the frames;
// false on an AL error.
bool CreateAlObjects(AlVoice *sound, const std::vector<float> &samples, unsigned frames,
                     const char *fileName)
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
    const ALsizei count = ALsizei(frames);
    if (openAlDevice.floatFormat) {
        alBufferData(sound->buffer, AL_FORMAT_STEREO_FLOAT32, samples.data(),
                     count * 2 * ALsizei(sizeof(float)), ALsizei(rl::kAudioSampleRate));
    } else {
        std::vector<short> pcm16(samples.size());
        for (size_t i = 0; i < pcm16.size(); i++) {
            float v = samples[i];
            v = v > 1.0f ? 1.0f : (v < -1.0f ? -1.0f : v);
            pcm16[i] = short(v * 32767.0f);
        }
        alBufferData(sound->buffer, AL_FORMAT_STEREO16, pcm16.data(),
                     count * 2 * ALsizei(sizeof(short)), ALsizei(rl::kAudioSampleRate));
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
    for (AlVoice *v = liveVoices; v; v = v->next) ReleaseAlObjects(v);
    alcMakeContextCurrent(nullptr);
    if (openAlDevice.context) alcDestroyContext(openAlDevice.context);
    if (openAlDevice.device) alcCloseDevice(openAlDevice.device);
#if defined(__EMSCRIPTEN__)
    if (openAlDevice.device) rl_web_close_audio(); // emscripten leaves its WebAudio context open
#endif
    openAlDevice.context = nullptr;
    openAlDevice.device = nullptr;
}

// At process exit: closes a device that is still open, without a log line, so the
// mixer thread stops before the libraries go away.
void CloseDeviceAtExit()
{
    if (openAlDevice.device) CloseDevice();
}

class OpenAl final : public rl::AudioBackend {
  public:
    void Open() override
    {
        openAlDevice.device = alcOpenDevice(nullptr);
        if (!openAlDevice.device) {
            rl::ExitWithError("AUDIO: Failed to initialize the audio device: no playback "
                              "device could be opened");
        }
        const ALCint attributes[] = {ALC_FREQUENCY, ALCint(rl::kAudioSampleRate), 0};
        openAlDevice.context = alcCreateContext(openAlDevice.device, attributes);
        if (!openAlDevice.context) {
            ALCenum error = alcGetError(openAlDevice.device);
            alcCloseDevice(openAlDevice.device);
            openAlDevice.device = nullptr;
            rl::ExitWithError("AUDIO: Failed to initialize the audio context (ALC error 0x%x)",
                              unsigned(error));
        }
        if (!alcMakeContextCurrent(openAlDevice.context)) {
            ALCenum error = alcGetError(openAlDevice.device);
            CloseDevice();
            rl::ExitWithError("AUDIO: Failed to make the audio context current (ALC error 0x%x)",
                              unsigned(error));
        }
#if defined(__EMSCRIPTEN__)
        rl_web_track_audio();
        // Emscripten matches extension names case-sensitively, in this spelling.
        openAlDevice.floatFormat = alIsExtensionPresent("AL_EXT_float32") == AL_TRUE;
#else
        openAlDevice.floatFormat = alIsExtensionPresent("AL_EXT_FLOAT32") == AL_TRUE;
#endif
        if (!openAlDevice.exitHookSet) {
            std::atexit(CloseDeviceAtExit);
            openAlDevice.exitHookSet = true;
        }

        ALCint frequency = 0;
        alcGetIntegerv(openAlDevice.device, ALC_FREQUENCY, 1, &frequency);
        const char *name = alcGetString(openAlDevice.device, ALC_DEVICE_SPECIFIER);
        const char *version = alGetString(AL_VERSION);
        const char *renderer = alGetString(AL_RENDERER);
        TraceLog(LOG_INFO, "AUDIO: Device initialized successfully");
        TraceLog(LOG_INFO, "AUDIO: Device: %s", name ? name : "(unnamed)");
        TraceLog(LOG_INFO, "AUDIO: OpenAL version: %s, renderer: %s", version ? version : "?",
                 renderer ? renderer : "?");
        TraceLog(LOG_INFO, "AUDIO: Mixing at %d Hz; sounds play as stereo %s at %u Hz",
                 int(frequency), openAlDevice.floatFormat ? "32-bit float" : "16-bit integer",
                 rl::kAudioSampleRate);
    }

    void Close() override { CloseDevice(); }

    rl::Voice *AddSound(std::vector<float> samples, unsigned frames, const char *fileName) override
    {
        AlVoice *voice = new AlVoice;
        if (!CreateAlObjects(voice, samples, frames, fileName)) {
            delete voice;
            return nullptr;
        }
        voice->next = liveVoices;
        if (liveVoices) liveVoices->prev = voice;
        liveVoices = voice;
        return voice; // the samples go: OpenAL holds its own copy
    }

    void RemoveSound(rl::Voice *base) override
    {
        AlVoice *voice = static_cast<AlVoice *>(base);
        if (voice->source || voice->buffer) ReleaseAlObjects(voice);
        if (voice->prev) voice->prev->next = voice->next;
        if (voice->next) voice->next->prev = voice->prev;
        if (liveVoices == voice) liveVoices = voice->next;
        delete voice;
    }

    void Play(rl::Voice *base) override
    {
        AlVoice *voice = static_cast<AlVoice *>(base);
        if (!voice->source) return;
        alSourceRewind(voice->source);
        alSourcePlay(voice->source);
        CheckAl(voice, "PlaySound");
    }

    bool IsPlaying(rl::Voice *base) override
    {
        AlVoice *voice = static_cast<AlVoice *>(base);
        if (!voice->source) return false;
        ALint state = AL_STOPPED;
        alGetSourcei(voice->source, AL_SOURCE_STATE, &state);
        if (CheckAl(voice, "IsSoundPlaying")) return false;
        return state == AL_PLAYING;
    }

    void SetVolume(rl::Voice *base, float volume) override
    {
        AlVoice *voice = static_cast<AlVoice *>(base);
        if (!voice->source) return;
        alSourcef(voice->source, AL_GAIN, volume);
        CheckAl(voice, "SetSoundVolume");
    }

    unsigned SampleBits() const override { return openAlDevice.floatFormat ? 32 : 16; }
};

} // namespace

namespace rl {

AudioBackend &OpenAlBackend()
{
    static OpenAl backend;
    return backend;
}

} // namespace rl
