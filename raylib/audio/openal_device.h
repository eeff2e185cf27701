// openal_device.h - what the OpenAL backend's two files share: the open device, the
// voices on it, the making of a voice's buffer and source (openal_backend.cpp), and
// the watch that opens a lost device again (openal_recovery.cpp, not in the browser,
// whose audio context is never lost).
#ifndef RAYLIB_AUDIO_OPENAL_DEVICE_H
#define RAYLIB_AUDIO_OPENAL_DEVICE_H

#include <string>
#include <vector>

#include <AL/al.h>
#include <AL/alc.h>
#if !defined(__EMSCRIPTEN__)
#include <mutex>
#endif

#include "audio/backend.h"

namespace rl {

struct AlVoice : Voice {
    ALuint source = 0; // 0 once the device is closed
    ALuint buffer = 0;
    unsigned frames = 0;
    float volume = 1.0f;
    bool warned = false; // an AL error was already reported for this sound
    std::string fileName;
    ALuint nextSource = 0, nextBuffer = 0; // on a new device, until it is taken
    AlVoice *prev = nullptr, *next = nullptr;
};

struct OpenAlDevice {
    ALCdevice *device = nullptr;
    ALCcontext *context = nullptr;
    bool floatFormat = false;  // AL_EXT_FLOAT32: buffers stay 32-bit float
    AlVoice *voices = nullptr; // every voice, so the device can let go of them
};
extern OpenAlDevice openAlDevice;

extern const ALCint kContextAttributes[];

// Makes a buffer holding the frames and a source that plays it, in the current
// context; false (with a WARNING naming fileName) on an AL error.
bool CreateAlObjects(ALuint *source, ALuint *buffer, bool floatFormat,
                     const std::vector<float> &samples, unsigned frames, const char *fileName);
void ReleaseAlObjects(ALuint *source, ALuint *buffer);
// The output's own name where OpenAL Soft tells it ("Built-in Audio Analog Stereo").
const char *DeviceName(ALCdevice *device);

#if !defined(__EMSCRIPTEN__)
// Once the device is open: looks up the ways back this OpenAL Soft has, and asks it
// to tell of a new default output.
void WatchOpenAlDevice();
// DeviceLost and TakeDeviceReturn of backend.h.
bool OpenAlDeviceLost();
bool TakeOpenAlDeviceBack();
// Before the device closes: stops the watch and drops what it made.
void StopOpenAlDeviceWatch();

// The voices, held against the watch while they are added, removed or changed.
std::mutex &VoicesLock();
struct VoicesGuard {
    std::lock_guard<std::mutex> guard{VoicesLock()};
};
#else
struct VoicesGuard {};
#endif

} // namespace rl

#endif
