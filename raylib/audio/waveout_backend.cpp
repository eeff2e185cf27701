// waveout_backend.cpp - sound playback on Windows: waveOut, fed by the layer's own
// mixer (virtual_mixer.cpp), the one intro-capture mixes with offline.
//
// The sounds are the mixer's voices. A thread keeps kBlocks blocks of kBlockFrames
// stereo frames queued on the device; whenever the device hands one back, the
// thread mixes the next frames into it and queues it again, so the device's own clock
// moves the playheads, as OpenAL's does on Linux. The frame loop's sound calls and
// the thread's mixing take turns under one lock, and the loop never waits on the
// device. Sounds are held and mixed as floats, as on Linux, and go out as 16-bit
// integers, rounded as intro-capture's WAV rounds them, which every waveOut device
// plays as it is.
#include "windows_compat/windows_api.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "audio/audio.h"
#include "audio/backend.h"
#include "common/common.h"

namespace rl {
namespace {

constexpr int kBlocks = 4;
constexpr int kBlockFrames = 1024; // 23 ms; 93 ms queued in all

struct WaveOut {
    HWAVEOUT device = nullptr;
    HANDLE blockDone = nullptr; // set by the device each time it hands a block back
    WAVEHDR headers[kBlocks] = {};
    std::vector<short> blocks[kBlocks];
    float mix[2 * kBlockFrames];
    std::mutex lock; // the mixer's voices, between the frame loop and the thread
    std::thread feeder;
    std::atomic<bool> stopping{false};
    bool exitHookSet = false;
} waveOut;

short ToPcm16(float v)
{
    if (!(v > -1.0f)) v = -1.0f; // also NaN
    if (v > 1.0f) v = 1.0f;
    return short(std::lrint(double(v) * 32767.0));
}

// Mixes the next block into header's buffer and hands it to the device.
void QueueBlock(int index)
{
    {
        std::lock_guard<std::mutex> guard(waveOut.lock);
        MixVirtualAudio(waveOut.mix, kBlockFrames);
    }
    std::vector<short> &block = waveOut.blocks[index];
    for (int i = 0; i < 2 * kBlockFrames; i++) block[size_t(i)] = ToPcm16(waveOut.mix[i]);
    waveOutWrite(waveOut.device, &waveOut.headers[index], sizeof(WAVEHDR));
}

void Feed()
{
    // As audio threads do: a late block is heard, a late frame hardly seen.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    while (!waveOut.stopping.load()) {
        WaitForSingleObject(waveOut.blockDone, 50);
        for (int i = 0; i < kBlocks && !waveOut.stopping.load(); i++) {
            if (waveOut.headers[i].dwFlags & WHDR_DONE) QueueBlock(i);
        }
    }
}

void CloseDevice()
{
    if (!waveOut.device) return;
    waveOut.stopping.store(true);
    SetEvent(waveOut.blockDone);
    if (waveOut.feeder.joinable()) waveOut.feeder.join();
    waveOutReset(waveOut.device); // hands back every queued block
    for (WAVEHDR &header : waveOut.headers) {
        if (header.dwFlags & WHDR_PREPARED)
            waveOutUnprepareHeader(waveOut.device, &header, sizeof(WAVEHDR));
    }
    waveOutClose(waveOut.device);
    CloseHandle(waveOut.blockDone);
    waveOut.device = nullptr;
    waveOut.blockDone = nullptr;
}

// At process exit: closes a device that is still open, without a log line, so the
// thread stops before the libraries go away.
void CloseDeviceAtExit()
{
    CloseDevice();
}

class WaveOutSink final : public AudioBackend {
  public:
    void Open() override
    {
        WAVEFORMATEX format = {};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = 2;
        format.nSamplesPerSec = kAudioSampleRate;
        format.wBitsPerSample = 16;
        format.nBlockAlign = 4;
        format.nAvgBytesPerSec = kAudioSampleRate * 4;

        waveOut.blockDone = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        const MMRESULT opened = waveOutOpen(&waveOut.device, WAVE_MAPPER, &format,
                                            DWORD_PTR(waveOut.blockDone), 0, CALLBACK_EVENT);
        if (opened != MMSYSERR_NOERROR) {
            waveOut.device = nullptr;
            CloseHandle(waveOut.blockDone);
            waveOut.blockDone = nullptr;
            ExitWithError("AUDIO: Failed to initialize the audio device: no playback "
                          "device could be opened");
        }
        if (!waveOut.exitHookSet) {
            std::atexit(CloseDeviceAtExit);
            waveOut.exitHookSet = true;
        }

        // Every block starts out handed back, so the thread fills them all at once.
        for (int i = 0; i < kBlocks; i++) {
            waveOut.blocks[i].assign(size_t(2 * kBlockFrames), 0);
            WAVEHDR &header = waveOut.headers[i];
            header = WAVEHDR{};
            header.lpData = reinterpret_cast<LPSTR>(waveOut.blocks[i].data());
            header.dwBufferLength = DWORD(waveOut.blocks[i].size() * sizeof(short));
            waveOutPrepareHeader(waveOut.device, &header, sizeof(WAVEHDR));
            header.dwFlags |= WHDR_DONE;
        }
        waveOut.stopping.store(false);
        waveOut.feeder = std::thread(Feed);

        // The device the mapper chose, where it tells; the mapper itself otherwise.
        UINT id = WAVE_MAPPER;
        if (waveOutGetID(waveOut.device, &id) != MMSYSERR_NOERROR) id = WAVE_MAPPER;
        WAVEOUTCAPSW caps = {};
        char name[3 * MAXPNAMELEN] = "(unnamed)";
        if (waveOutGetDevCapsW(id, &caps, sizeof caps) == MMSYSERR_NOERROR ||
            waveOutGetDevCapsW(WAVE_MAPPER, &caps, sizeof caps) == MMSYSERR_NOERROR)
            WideCharToMultiByte(CP_UTF8, 0, caps.szPname, -1, name, sizeof name, nullptr, nullptr);
        TraceLog(LOG_INFO, "AUDIO: Device initialized successfully");
        TraceLog(LOG_INFO, "AUDIO: Device: %s", name);
        TraceLog(LOG_INFO, "AUDIO: waveOut: 16-bit stereo at %u Hz, %d blocks of %d frames queued",
                 kAudioSampleRate, kBlocks, kBlockFrames);
        TraceLog(LOG_INFO, "AUDIO: Mixing at %u Hz; sounds play as stereo 32-bit float at %u Hz",
                 kAudioSampleRate, kAudioSampleRate);
    }

    void Close() override
    {
        CloseDevice();
        std::lock_guard<std::mutex> guard(waveOut.lock);
        VirtualMixer().Close();
    }

    Voice *AddSound(std::vector<float> samples, unsigned frames, const char *fileName) override
    {
        std::lock_guard<std::mutex> guard(waveOut.lock);
        return VirtualMixer().AddSound(std::move(samples), frames, fileName);
    }

    void RemoveSound(Voice *voice) override
    {
        std::lock_guard<std::mutex> guard(waveOut.lock);
        VirtualMixer().RemoveSound(voice);
    }

    void Play(Voice *voice) override
    {
        std::lock_guard<std::mutex> guard(waveOut.lock);
        VirtualMixer().Play(voice);
    }

    void PlayFrom(Voice *voice, unsigned at) override
    {
        std::lock_guard<std::mutex> guard(waveOut.lock);
        VirtualMixer().PlayFrom(voice, at);
    }

    void Pause(Voice *voice) override
    {
        std::lock_guard<std::mutex> guard(waveOut.lock);
        VirtualMixer().Pause(voice);
    }

    bool IsPlaying(Voice *voice) override
    {
        std::lock_guard<std::mutex> guard(waveOut.lock);
        return VirtualMixer().IsPlaying(voice);
    }

    void SetVolume(Voice *voice, float volume) override
    {
        std::lock_guard<std::mutex> guard(waveOut.lock);
        VirtualMixer().SetVolume(voice, volume);
    }

    unsigned SampleBits() const override { return 32; } // mixed as floats
};

} // namespace

AudioBackend &WaveOutBackend()
{
    static WaveOutSink sink;
    return sink;
}

} // namespace rl
