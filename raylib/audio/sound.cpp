// sound.cpp - the audio device and the sound calls. InitAudioDevice picks the backend
// once: the OpenAL device (waveOut on Windows), or the virtual mixer when
// SetVirtualAudio asked for it. LoadSound decodes the whole file and hands the samples
// to the backend, which keeps what it needs to play them.
//
// The show's clock. Each sound keeps the show time of its last PlaySound, so where it
// should be is always known from the frames (audio.h's SetSoundClock), whatever the
// device did meanwhile:
// - while the frames stop, the sounds pause, and when they start again each plays on
//   from where the clock puts it;
// - while the device is lost, a sound plays silently by the clock alone (it ends when
//   the clock passes its length, so the program's loop goes on), and when the device
//   is back each plays on from where the clock puts it.
#include <cmath>
#include <utility>

#include "audio/audio.h"
#include "audio/backend.h"

// A loaded sound: the backend's voice (null while no device could take it). Every
// loaded sound is on one list, so that a program may end with sounds still loaded.
struct rAudioBuffer {
    rl::Voice *voice = nullptr;
    unsigned frames = 0;
    double playedAt = 0;  // the show's clock at its last PlaySound
    bool started = false; // played, and not seen to end since
    bool paused = false;  // paused while the frames stop
    rAudioBuffer *prev = nullptr, *next = nullptr;
};

namespace {

struct SoundDevice {
    bool virtualRequested = false;
    rl::AudioBackend *backend = nullptr; // chosen by the first InitAudioDevice
    bool deviceOpen = false;
    rAudioBuffer *loadedSounds = nullptr;
    double clock = 0; // the show's, in seconds
} soundDevice;

// Where the show's clock puts the sound: frames since its last PlaySound, to the
// nearest (a whole number of show frames is a whole number of sample frames).
unsigned FramesByTheClock(const rAudioBuffer *data)
{
    const double frames = std::round((soundDevice.clock - data->playedAt) * rl::kAudioSampleRate);
    if (!(frames > 0)) return 0;
    return frames < double(data->frames) ? unsigned(frames) : data->frames;
}

// Plays a started sound on from where the clock puts it; past its end it has ended.
void PlayOnByTheClock(rAudioBuffer *data)
{
    const unsigned at = FramesByTheClock(data);
    data->started = at < data->frames;
    soundDevice.backend->PlayFrom(data->voice, at);
}

bool Playable(const rAudioBuffer *data)
{
    return data && data->voice && soundDevice.deviceOpen;
}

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

    data->frames = frames;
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
    if (!Playable(data)) return;
    data->playedAt = soundDevice.clock;
    data->started = true;
    data->paused = false;
    soundDevice.backend->Play(data->voice);
}

bool IsSoundPlaying(Sound sound)
{
    rAudioBuffer *data = sound.stream.buffer;
    if (!Playable(data) || !data->started) return false;
    if (data->paused) return true; // it plays on with the frames
    if (soundDevice.backend->DeviceLost())
        data->started = FramesByTheClock(data) < data->frames;
    else
        data->started = soundDevice.backend->IsPlaying(data->voice);
    return data->started;
}

void SetSoundVolume(Sound sound, float volume)
{
    rAudioBuffer *data = sound.stream.buffer;
    if (Playable(data)) soundDevice.backend->SetVolume(data->voice, volume);
}

namespace rl {

void SetSoundClock(double seconds)
{
    soundDevice.clock = seconds;
    if (!soundDevice.deviceOpen) return;
    if (!soundDevice.backend->TakeDeviceReturn()) {
        soundDevice.backend->DeviceLost(); // noticed even where no sound is asked about
        return;
    }
    for (rAudioBuffer *data = soundDevice.loadedSounds; data; data = data->next)
        if (Playable(data) && data->started && !data->paused) PlayOnByTheClock(data);
}

void PauseSounds()
{
    for (rAudioBuffer *data = soundDevice.loadedSounds; data; data = data->next) {
        Sound sound{};
        sound.stream.buffer = data;
        if (data->paused || !IsSoundPlaying(sound)) continue;
        soundDevice.backend->Pause(data->voice);
        data->paused = true;
    }
}

void ResumeSounds()
{
    for (rAudioBuffer *data = soundDevice.loadedSounds; data; data = data->next) {
        if (!data->paused) continue;
        data->paused = false;
        if (Playable(data)) PlayOnByTheClock(data);
    }
}

} // namespace rl
