// openal_recovery.cpp - a lost OpenAL device opened again, and a new default output
// followed (see openal_device.h).
//
// A device is lost (ALC_EXT_disconnect's ALC_CONNECTED goes false) when its sound
// server restarts or its output goes (a headset). The frame loop's next look
// (OpenAlDeviceLost, once a frame) notices it and says so once; from then on the show
// goes on silent while a thread of its own, the watch, opens the device again every
// kRetryPeriod. The ways back, tried in turn:
// - alcReopenDeviceSOFT (ALC_SOFT_reopen_device, OpenAL Soft 1.24): the same device
//   and context, on whatever the default output now is; where it is, it is the only way;
// - alcResetDeviceSOFT (1.20 and later reconnect the same device with it);
// - a new device and context (1.19), in which the watch makes each sound's buffer
//   again by decoding its file, since OpenAL held the only copy of the samples; the
//   frame loop takes the new device over at its next look, so its own calls never
//   meet a device half made.
// Once the device is back, its sounds are stopped; the frame loop plays them on from
// where the show is (sound.cpp). Where OpenAL Soft tells of a new default output
// (ALC_SOFT_system_events, 1.24), the watch reopens the device there and the playing
// sounds play on. The extensions are looked up at run time, so that one build serves
// OpenAL Soft 1.19 and 1.24 alike.
#include <AL/alext.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "audio/audio.h"
#include "audio/openal_device.h"
#include "common/common.h"

// OpenAL Soft 1.24's extensions, which Debian 12's headers (1.19) do not declare.
#ifndef ALC_SOFT_reopen_device
typedef ALCboolean(ALC_APIENTRY *LPALCREOPENDEVICESOFT)(ALCdevice *device,
                                                        const ALCchar *deviceName,
                                                        const ALCint *attribs);
#endif
#ifndef ALC_SOFT_system_events
#define ALC_PLAYBACK_DEVICE_SOFT 0x19D4
#define ALC_EVENT_TYPE_DEFAULT_DEVICE_CHANGED_SOFT 0x19D6
typedef void(ALC_APIENTRY *ALCEVENTPROCTYPESOFT)(ALCenum eventType, ALCenum deviceType,
                                                 ALCdevice *device, ALCsizei length,
                                                 const ALCchar *message, void *userParam);
typedef ALCboolean(ALC_APIENTRY *LPALCEVENTCONTROLSOFT)(ALCsizei count, const ALCenum *events,
                                                        ALCboolean enable);
typedef void(ALC_APIENTRY *LPALCEVENTCALLBACKSOFT)(ALCEVENTPROCTYPESOFT callback, void *userParam);
#endif

namespace rl {
namespace {

constexpr std::chrono::seconds kRetryPeriod{2};

enum class DeviceState {
    Playing,
    Lost, // the watch opens it again
    Back, // the watch has; the frame loop takes it at its next look
};

struct DeviceWatch {
    // The ways back that this OpenAL Soft offers (null: none).
    LPALCREOPENDEVICESOFT reopen = nullptr;
    LPALCRESETDEVICESOFT reset = nullptr;
    PFNALCSETTHREADCONTEXTPROC setThreadContext = nullptr; // a new device's buffers
    LPALCEVENTCALLBACKSOFT eventCallback = nullptr;

    std::atomic<DeviceState> state{DeviceState::Playing};
    std::atomic<bool> defaultChanged{false}; // set on OpenAL's event thread

    // The thread runs while the device is lost or the default output changed. It
    // shares the voices and the new device it makes with the frame loop, under `lock`.
    std::thread thread;
    std::atomic<bool> running{false};
    std::mutex lock;
    std::condition_variable wake;
    std::atomic<bool> stopping{false};
    ALCdevice *nextDevice = nullptr; // a new device, until the frame loop takes it
    ALCcontext *nextContext = nullptr;
    bool nextFloatFormat = false;
} deviceWatch;

bool Connected(ALCdevice *device)
{
    ALCint connected = ALC_TRUE; // a device without ALC_EXT_disconnect is never lost
    alcGetIntegerv(device, ALC_CONNECTED, 1, &connected);
    return connected != ALC_FALSE;
}

// Releases a new device that the frame loop has not taken.
void DropNextDevice()
{
    for (AlVoice *v = openAlDevice.voices; v; v = v->next) v->nextSource = v->nextBuffer = 0;
    if (deviceWatch.nextContext) alcDestroyContext(deviceWatch.nextContext);
    if (deviceWatch.nextDevice) alcCloseDevice(deviceWatch.nextDevice);
    deviceWatch.nextContext = nullptr;
    deviceWatch.nextDevice = nullptr;
}

// OpenAL Soft 1.19's way back: a new device and context, in which this thread (with a
// context of its own, so that the frame loop's calls go on reaching the old one)
// makes each sound's buffer and source again from its file. A file that cannot be
// read again says so, and that sound stays silent. Under the lock.
bool OpenNextDevice()
{
    if (!deviceWatch.setThreadContext) return false;
    ALCdevice *device = alcOpenDevice(nullptr);
    if (!device) return false;
    ALCcontext *context = alcCreateContext(device, kContextAttributes);
    if (!context || !deviceWatch.setThreadContext(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return false;
    }
    deviceWatch.nextDevice = device;
    deviceWatch.nextContext = context;
    deviceWatch.nextFloatFormat = alIsExtensionPresent("AL_EXT_FLOAT32") == AL_TRUE;
    for (AlVoice *v = openAlDevice.voices; v; v = v->next) {
        DecodedSound decoded;
        if (!DecodeOggFile(v->fileName.c_str(), &decoded)) continue;
        if (!CreateAlObjects(&v->nextSource, &v->nextBuffer, deviceWatch.nextFloatFormat,
                             decoded.samples, decoded.frames, v->fileName.c_str()))
            continue;
        alSourcef(v->nextSource, AL_GAIN, v->volume);
        v->frames = decoded.frames;
    }
    deviceWatch.setThreadContext(nullptr);
    return true;
}

// The way back this OpenAL Soft has. Where it reopens devices, that alone: 1.24.2
// crashes in a reopen that follows a failed reset. Under the lock.
bool Reconnect()
{
    ALCdevice *device = openAlDevice.device;
    if (deviceWatch.reopen)
        return deviceWatch.reopen(device, nullptr, kContextAttributes) && Connected(device);
    if (deviceWatch.reset && deviceWatch.reset(device, kContextAttributes) && Connected(device))
        return true;
    return OpenNextDevice();
}

// What the watch is for: a lost device, or a new default output to follow.
bool WatchNeeded()
{
    const DeviceState state = deviceWatch.state.load();
    return !deviceWatch.stopping.load() &&
           (state == DeviceState::Lost ||
            (state == DeviceState::Playing && deviceWatch.defaultChanged.load()));
}

void WatchWhileNeeded()
{
    std::unique_lock<std::mutex> guard(deviceWatch.lock);
    while (!deviceWatch.stopping.load()) {
        if (deviceWatch.state.load() == DeviceState::Lost) {
            if (Reconnect()) {
                ALCdevice *device =
                    deviceWatch.nextDevice ? deviceWatch.nextDevice : openAlDevice.device;
                TraceLog(LOG_INFO,
                         "AUDIO: The audio device is back (%s): the sound goes on where the "
                         "show is",
                         DeviceName(device));
                deviceWatch.state = DeviceState::Back;
            } else {
                deviceWatch.wake.wait_for(guard, kRetryPeriod,
                                          [] { return deviceWatch.stopping.load(); });
            }
            continue;
        }
        if (deviceWatch.state.load() == DeviceState::Playing &&
            deviceWatch.defaultChanged.exchange(false)) {
            // Reopened in place, the playing sources play on.
            if (deviceWatch.reopen(openAlDevice.device, nullptr, kContextAttributes))
                TraceLog(LOG_INFO,
                         "AUDIO: The default output changed: the sound goes on there (%s)",
                         DeviceName(openAlDevice.device));
            continue;
        }
        return;
    }
}

void Watch()
{
    for (;;) {
        WatchWhileNeeded();
        deviceWatch.running = false;
        // What came as the watch was ending is taken by it or by StartWatch, never by
        // neither: whichever sets running first.
        if (!WatchNeeded() || deviceWatch.running.exchange(true)) return;
    }
}

// Starts the watch, unless it runs.
void StartWatch()
{
    if (deviceWatch.running.exchange(true)) return;
    if (deviceWatch.thread.joinable()) deviceWatch.thread.join(); // one that has ended
    deviceWatch.thread = std::thread(Watch);
}

// On OpenAL's own thread: only noted, for the frame loop's next look. (1.24's header
// types the callback noexcept.)
void ALC_APIENTRY OnSystemEvent(ALCenum eventType, ALCenum deviceType, ALCdevice *, ALCsizei,
                                const ALCchar *, void *) noexcept
{
    if (eventType == ALC_EVENT_TYPE_DEFAULT_DEVICE_CHANGED_SOFT &&
        deviceType == ALC_PLAYBACK_DEVICE_SOFT)
        deviceWatch.defaultChanged = true;
}

template <typename Function>
Function Extension(ALCdevice *device, const char *extension, const char *function)
{
    if (!alcIsExtensionPresent(device, extension)) return nullptr;
    return reinterpret_cast<Function>(alcGetProcAddress(device, function));
}

// The frame loop, with the voices held: the new device the watch made becomes the
// device, and the old one goes.
void TakeNextDevice()
{
    for (AlVoice *v = openAlDevice.voices; v; v = v->next) {
        ReleaseAlObjects(&v->source, &v->buffer);
        v->source = v->nextSource;
        v->buffer = v->nextBuffer;
        v->nextSource = v->nextBuffer = 0;
        v->warned = false;
    }
    alcMakeContextCurrent(deviceWatch.nextContext);
    alcDestroyContext(openAlDevice.context);
    alcCloseDevice(openAlDevice.device);
    openAlDevice.context = deviceWatch.nextContext;
    openAlDevice.device = deviceWatch.nextDevice;
    openAlDevice.floatFormat = deviceWatch.nextFloatFormat;
    deviceWatch.nextContext = nullptr;
    deviceWatch.nextDevice = nullptr;
}

} // namespace

void WatchOpenAlDevice()
{
    ALCdevice *device = openAlDevice.device;
    deviceWatch.reopen =
        Extension<LPALCREOPENDEVICESOFT>(device, "ALC_SOFT_reopen_device", "alcReopenDeviceSOFT");
    deviceWatch.reset =
        Extension<LPALCRESETDEVICESOFT>(device, "ALC_SOFT_HRTF", "alcResetDeviceSOFT");
    deviceWatch.setThreadContext = Extension<PFNALCSETTHREADCONTEXTPROC>(
        nullptr, "ALC_EXT_thread_local_context", "alcSetThreadContext");
    deviceWatch.eventCallback = nullptr;
    if (!deviceWatch.reopen) return; // nothing to follow a new default output with
    auto control =
        Extension<LPALCEVENTCONTROLSOFT>(nullptr, "ALC_SOFT_system_events", "alcEventControlSOFT");
    auto callback = Extension<LPALCEVENTCALLBACKSOFT>(nullptr, "ALC_SOFT_system_events",
                                                      "alcEventCallbackSOFT");
    const ALCenum events[] = {ALC_EVENT_TYPE_DEFAULT_DEVICE_CHANGED_SOFT};
    if (!control || !callback || !control(1, events, ALC_TRUE)) return;
    callback(OnSystemEvent, nullptr);
    deviceWatch.eventCallback = callback;
}

bool OpenAlDeviceLost()
{
    if (deviceWatch.state.load() != DeviceState::Playing) return true;
    if (deviceWatch.defaultChanged.load()) StartWatch();
    if (!openAlDevice.device || Connected(openAlDevice.device)) return false;
    DeviceState playing = DeviceState::Playing;
    if (deviceWatch.state.compare_exchange_strong(playing, DeviceState::Lost)) {
        TraceLog(LOG_WARNING,
                 "AUDIO: The audio device was lost: the show goes on without sound, and the "
                 "device is opened again every %d s",
                 int(kRetryPeriod.count()));
        StartWatch();
    }
    return true;
}

bool TakeOpenAlDeviceBack()
{
    if (deviceWatch.state.load() != DeviceState::Back) return false;
    VoicesGuard guard;
    if (deviceWatch.nextContext) TakeNextDevice();
    deviceWatch.state = DeviceState::Playing;
    return true;
}

void StopOpenAlDeviceWatch()
{
    if (deviceWatch.eventCallback) deviceWatch.eventCallback(nullptr, nullptr);
    deviceWatch.eventCallback = nullptr;
    {
        std::lock_guard<std::mutex> guard(deviceWatch.lock); // not between its test and wait
        deviceWatch.stopping = true;
    }
    deviceWatch.wake.notify_all();
    if (deviceWatch.thread.joinable()) deviceWatch.thread.join();
    deviceWatch.stopping = false;
    deviceWatch.running = false;
    DropNextDevice();
    deviceWatch.state = DeviceState::Playing;
    deviceWatch.defaultChanged = false;
}

std::mutex &VoicesLock()
{
    return deviceWatch.lock;
}

} // namespace rl
