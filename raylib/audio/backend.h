// backend.h - where sounds are played: the OpenAL device (waveOut on Windows), or the
// virtual mixer that renders offline. InitAudioDevice chooses one, once; every sound
// call then goes to it.
#ifndef RAYLIB_AUDIO_BACKEND_H
#define RAYLIB_AUDIO_BACKEND_H

#include <vector>

namespace rl {

// One loaded sound as a backend holds it.
class Voice {
  public:
    virtual ~Voice() = default;
};

class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    // Opens the device and logs it; a device that cannot be opened ends the process.
    virtual void Open() = 0;
    virtual void Close() = 0;
    // Takes a decoded sound (frames of interleaved stereo floats at kAudioSampleRate)
    // and returns the voice that plays it, or null with a WARNING naming fileName.
    virtual Voice *AddSound(std::vector<float> samples, unsigned frames, const char *fileName) = 0;
    virtual void RemoveSound(Voice *voice) = 0;
    // Starts the sound from its beginning.
    virtual void Play(Voice *voice) = 0;
    // Plays the sound from frame `at` on (at or past its end: it is stopped).
    virtual void PlayFrom(Voice *voice, unsigned at) = 0;
    // Pauses the sound where it is.
    virtual void Pause(Voice *voice) = 0;
    virtual bool IsPlaying(Voice *voice) = 0;
    virtual void SetVolume(Voice *voice, float volume) = 0;
    // Bits per sample that sounds are played with.
    virtual unsigned SampleBits() const = 0;
    // true while the device is lost: nothing is heard, and the backend opens it again
    // in the background. Said once in the log when it happens.
    virtual bool DeviceLost() { return false; }
    // true once after the lost device plays again: its sounds are stopped, and the
    // caller plays them on.
    virtual bool TakeDeviceReturn() { return false; }
};

AudioBackend &OpenAlBackend();
AudioBackend &VirtualMixer();
// Windows: waveOut, fed by the virtual mixer (waveout_backend.cpp).
AudioBackend &WaveOutBackend();

} // namespace rl

#endif
