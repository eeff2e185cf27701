// openal_backend.cpp - sound playback over OpenAL Soft.
//
// OpenAL Soft mixes on its own thread; every call here only sets or reads a
// source's state, so nothing the frame loop does waits on the mixer. Each sound owns
// one OpenAL buffer (its frames, uploaded once; our copy is freed then) and one
// source. The device stays open until CloseAudioDevice or, failing that, the
// process's exit, where it is closed quietly after the program's own at-exit handlers.
// A device that is lost is opened again in the background (openal_recovery.cpp).
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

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
#include "audio/openal_device.h"
#include "common/common.h"

namespace rl {

OpenAlDevice openAlDevice;
const ALCint kContextAttributes[] = {ALC_FREQUENCY, ALCint(kAudioSampleRate), 0};

namespace {

bool exitHookSet = false;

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

void CloseDevice()
{
#if !defined(__EMSCRIPTEN__)
    StopOpenAlDeviceWatch();
#endif
    for (AlVoice *v = openAlDevice.voices; v; v = v->next) ReleaseAlObjects(&v->source, &v->buffer);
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

class OpenAl final : public AudioBackend {
  public:
    void Open() override
    {
        openAlDevice.device = alcOpenDevice(nullptr);
        if (!openAlDevice.device) {
            ExitWithError("AUDIO: Failed to initialize the audio device: no playback device "
                          "could be opened");
        }
        openAlDevice.context = alcCreateContext(openAlDevice.device, kContextAttributes);
        if (!openAlDevice.context) {
            ALCenum error = alcGetError(openAlDevice.device);
            alcCloseDevice(openAlDevice.device);
            openAlDevice.device = nullptr;
            ExitWithError("AUDIO: Failed to initialize the audio context (ALC error 0x%x)",
                          unsigned(error));
        }
        if (!alcMakeContextCurrent(openAlDevice.context)) {
            ALCenum error = alcGetError(openAlDevice.device);
            CloseDevice();
            ExitWithError("AUDIO: Failed to make the audio context current (ALC error 0x%x)",
                          unsigned(error));
        }
#if defined(__EMSCRIPTEN__)
        rl_web_track_audio();
        // Emscripten matches extension names case-sensitively, in this spelling.
        openAlDevice.floatFormat = alIsExtensionPresent("AL_EXT_float32") == AL_TRUE;
#else
        openAlDevice.floatFormat = alIsExtensionPresent("AL_EXT_FLOAT32") == AL_TRUE;
        WatchOpenAlDevice();
#endif
        if (!exitHookSet) {
            std::atexit(CloseDeviceAtExit);
            exitHookSet = true;
        }

        ALCint frequency = 0;
        alcGetIntegerv(openAlDevice.device, ALC_FREQUENCY, 1, &frequency);
        const char *version = alGetString(AL_VERSION);
        const char *renderer = alGetString(AL_RENDERER);
        TraceLog(LOG_INFO, "AUDIO: Device initialized successfully");
        TraceLog(LOG_INFO, "AUDIO: Device: %s", DeviceName(openAlDevice.device));
        TraceLog(LOG_INFO, "AUDIO: OpenAL version: %s, renderer: %s", version ? version : "?",
                 renderer ? renderer : "?");
        TraceLog(LOG_INFO, "AUDIO: Mixing at %d Hz; sounds play as stereo %s at %u Hz",
                 int(frequency), openAlDevice.floatFormat ? "32-bit float" : "16-bit integer",
                 kAudioSampleRate);
    }

    void Close() override
    {
        CloseDevice();
    }

    Voice *AddSound(std::vector<float> samples, unsigned frames, const char *fileName) override
    {
        AlVoice *voice = new AlVoice;
        if (!CreateAlObjects(&voice->source, &voice->buffer, openAlDevice.floatFormat, samples,
                             frames, fileName)) {
            delete voice;
            return nullptr;
        }
        voice->frames = frames;
        voice->fileName = fileName; // to make it again on a new device
        VoicesGuard guard;
        voice->next = openAlDevice.voices;
        if (openAlDevice.voices) openAlDevice.voices->prev = voice;
        openAlDevice.voices = voice;
        return voice; // the samples go: OpenAL holds its own copy
    }

    void RemoveSound(Voice *base) override
    {
        AlVoice *voice = static_cast<AlVoice *>(base);
        VoicesGuard guard;
        ReleaseAlObjects(&voice->source, &voice->buffer);
        if (voice->prev) voice->prev->next = voice->next;
        if (voice->next) voice->next->prev = voice->prev;
        if (openAlDevice.voices == voice) openAlDevice.voices = voice->next;
        delete voice;
    }

    void Play(Voice *base) override
    {
        AlVoice *voice = static_cast<AlVoice *>(base);
        if (!voice->source) return;
        alSourceRewind(voice->source);
        alSourcePlay(voice->source);
        CheckAl(voice, "PlaySound");
    }

    void PlayFrom(Voice *base, unsigned at) override
    {
        AlVoice *voice = static_cast<AlVoice *>(base);
        if (!voice->source) return;
        if (at >= voice->frames) {
            alSourceStop(voice->source);
        } else {
            // A paused source plays on from the offset; any other is rewound first, as
            // the browser's OpenAL plays a stopped one from its beginning.
            ALint state = AL_STOPPED;
            alGetSourcei(voice->source, AL_SOURCE_STATE, &state);
            if (state != AL_PAUSED) alSourceRewind(voice->source);
            alSourcei(voice->source, AL_SAMPLE_OFFSET, ALint(at));
            alSourcePlay(voice->source);
        }
        CheckAl(voice, "PlaySound");
    }

    void Pause(Voice *base) override
    {
        AlVoice *voice = static_cast<AlVoice *>(base);
        if (!voice->source) return;
        alSourcePause(voice->source);
        CheckAl(voice, "PauseSound");
    }

    bool IsPlaying(Voice *base) override
    {
        AlVoice *voice = static_cast<AlVoice *>(base);
        if (!voice->source) return false;
        ALint state = AL_STOPPED;
        alGetSourcei(voice->source, AL_SOURCE_STATE, &state);
        if (CheckAl(voice, "IsSoundPlaying")) return false;
        return state == AL_PLAYING;
    }

    void SetVolume(Voice *base, float volume) override
    {
        AlVoice *voice = static_cast<AlVoice *>(base);
        {
            VoicesGuard guard;
            voice->volume = volume; // for a device made anew
        }
        if (!voice->source) return;
        alSourcef(voice->source, AL_GAIN, volume);
        CheckAl(voice, "SetSoundVolume");
    }

#if !defined(__EMSCRIPTEN__)
    bool DeviceLost() override
    {
        return OpenAlDeviceLost();
    }
    bool TakeDeviceReturn() override
    {
        return TakeOpenAlDeviceBack();
    }
#endif

    unsigned SampleBits() const override
    {
        return openAlDevice.floatFormat ? 32 : 16;
    }
};

} // namespace

void ReleaseAlObjects(ALuint *source, ALuint *buffer)
{
    if (*source) {
        alSourceStop(*source);
        alDeleteSources(1, source);
    }
    if (*buffer) alDeleteBuffers(1, buffer);
    alGetError();
    *source = *buffer = 0;
}

bool CreateAlObjects(ALuint *source, ALuint *buffer, bool floatFormat,
                     const std::vector<float> &samples, unsigned frames, const char *fileName)
{
    alGetError();
    alGenBuffers(1, buffer);
    alGenSources(1, source);
    if (alGetError() != AL_NO_ERROR) {
        ReleaseAlObjects(source, buffer);
        TraceLog(LOG_WARNING, "SOUND: [%s] The audio device has no room for another sound",
                 fileName);
        return false;
    }
    const ALsizei count = ALsizei(frames);
    if (floatFormat) {
        alBufferData(*buffer, AL_FORMAT_STEREO_FLOAT32, samples.data(),
                     count * 2 * ALsizei(sizeof(float)), ALsizei(kAudioSampleRate));
    } else {
        std::vector<short> pcm16(samples.size());
        for (size_t i = 0; i < pcm16.size(); i++) {
            float v = samples[i];
            v = v > 1.0f ? 1.0f : (v < -1.0f ? -1.0f : v);
            pcm16[i] = short(v * 32767.0f);
        }
        alBufferData(*buffer, AL_FORMAT_STEREO16, pcm16.data(), count * 2 * ALsizei(sizeof(short)),
                     ALsizei(kAudioSampleRate));
    }
    ALenum error = alGetError();
    if (error == AL_NO_ERROR) {
        // Stereo buffers are not panned; keep the source at the listener anyway.
        alSourcei(*source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(*source, AL_POSITION, 0, 0, 0);
        alSourcei(*source, AL_LOOPING, AL_FALSE);
        alSourcei(*source, AL_BUFFER, ALint(*buffer));
        error = alGetError();
    }
    if (error != AL_NO_ERROR) {
        ReleaseAlObjects(source, buffer);
        TraceLog(LOG_WARNING, "SOUND: [%s] Could not be handed to the audio device: %s", fileName,
                 AlErrorText(error));
        return false;
    }
    return true;
}

const char *DeviceName(ALCdevice *device)
{
    const char *name = nullptr;
#if !defined(__EMSCRIPTEN__)
    if (alcIsExtensionPresent(device, "ALC_ENUMERATE_ALL_EXT"))
        name = alcGetString(device, ALC_ALL_DEVICES_SPECIFIER);
#endif
    if (!name || !*name) name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    return name && *name ? name : "(unnamed)";
}

AudioBackend &OpenAlBackend()
{
    static OpenAl backend;
    return backend;
}

} // namespace rl
