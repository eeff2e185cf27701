// gif_recorder.cpp - the Ctrl+F12 animated GIF recorder.
//
// The main thread copies each taken frame into a ring of preallocated slots and goes
// on; a worker thread turns the slots into GIF frames. If the worker falls behind and
// the ring is full, the frame is dropped: the previous GIF frame then simply lasts
// longer, because every delay comes from the frames' real timestamps.
//
// Frame policy: a frame is taken when at least 1/40 s has passed since the last taken
// one, so a 60 fps loop records every second frame (30 fps: delays of 3, 3 and 4 cs,
// the rounding error carried from frame to frame) and a slower loop records every
// frame. Delays below 2 cs are avoided on purpose: many GIF viewers slow those down.
//
// Frames are encoded by the GIF encoder unit. The file is written under a temporary name in
// the working directory (the atomic-file unit) and moved to the first free screenrecNNN.gif
// when it is complete, so it is never seen half-written.
// A recording ends by itself after 60 s or 128 MiB. Once its file is finished, the
// worker frees the slots (11 MiB for 720 x 480) and hands the freed memory back to the
// system, so that a show that recorded once holds no more than one that never did.
#include <atomic>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>

#include "atomic_file/atomic_file.h"
#include "capture/capture.h"
#include "gif_encoder/gif_encoder.h"
#include "raylib_tools.h"

namespace rl {
namespace {

constexpr int kSlotCount = 8;
constexpr double kMinFrameGap = 1.0 / 40.0;
constexpr double kDefaultFrameTime = 1.0 / 60.0;
constexpr double kMaxSeconds = 60.0;
constexpr long long kMaxBytes = 128ll << 20;

struct Slot {
    std::unique_ptr<unsigned char[]> rgba;
    double time = 0;
};

struct Recorder {
    // Set up when a recording starts (the slots are kept for the next one).
    int width = 0;
    int height = 0;
    Slot slots[kSlotCount];
    std::thread worker;

    // Main thread only.
    bool active = false;
    bool seenAny = false;
    bool keptAny = false;
    double firstSeen = 0;
    double lastSeen = 0;
    double prevSeen = 0;
    double lastKept = 0;
    int droppedCount = 0;

    // Shared with the worker, under `lock`.
    std::mutex lock;
    std::condition_variable wake;
    unsigned head = 0; // next slot the main thread fills
    unsigned tail = 0; // next slot the worker takes
    bool stopping = false;
    double endTime = 0;

    // Worker only (and the main thread before the worker starts).
    GifEncoder encoder;
    AtomicFile file;
    int nameIndex = 0;
    bool hasPending = false;
    double startTime = 0;
    long long emittedCs = 0;

    // Written by the worker, read by the main thread.
    std::atomic<bool> failed{false};
    std::atomic<long long> bytes{0};
};

Recorder gifRecorder;

bool WriteToFile(void *user, const unsigned char *data, size_t size)
{
    Recorder *r = static_cast<Recorder *>(user);
    if (!r->file.Write(data, size)) return false;
    r->bytes.fetch_add((long long)size, std::memory_order_relaxed);
    return true;
}

// Why the encoding failed: the file's error when writing failed, else the encoder's.
const char *Failure(Recorder &r)
{
    return r.file.Failed() ? std::strerror(r.file.ErrorNumber()) : r.encoder.ErrorText();
}

// Writes the pending frame, shown until `until` (seconds, same clock as the frames).
bool WritePending(Recorder &r, double until)
{
    long long target = std::llround((until - r.startTime) * 100.0);
    long long delay = target - r.emittedCs;
    if (delay < 1) delay = 1;
    if (delay > 65535) delay = 65535;
    r.emittedCs += delay;
    r.hasPending = false;
    return r.encoder.WriteFrame(int(delay));
}

void Fail(Recorder &r, const char *what)
{
    if (!r.failed.exchange(true))
        TraceLog(LOG_WARNING, "SYSTEM: GIF recording failed while %s: %s (in %s)", what, Failure(r),
                 WorkingFolder().c_str());
}

// The recording's memory, once its worker is done (the encoder frees its own as the
// file is closed).
void FreeSlots(Recorder &r)
{
    for (Slot &slot : r.slots) slot.rgba.reset();
    r.width = r.height = 0;
    ReturnFreedMemory();
}

// Encodes the taken frames as they come, then finishes and saves the file.
void EncodeRecording(Recorder &r)
{
    for (;;) {
        std::unique_lock<std::mutex> guard(r.lock);
        r.wake.wait(guard, [&] { return r.head != r.tail || r.stopping; });
        if (r.head == r.tail) break; // stopping, and every frame is taken
        Slot &slot = r.slots[r.tail % kSlotCount];
        guard.unlock();

        if (!r.failed.load()) {
            if (r.hasPending && !WritePending(r, slot.time)) Fail(r, "writing a frame");
        }
        if (!r.failed.load()) {
            if (r.encoder.SetFrame(slot.rgba.get())) {
                r.hasPending = true;
            } else {
                Fail(r, "reducing a frame's colours");
            }
        }

        guard.lock();
        r.tail++;
    }

    double endTime;
    {
        std::lock_guard<std::mutex> guard(r.lock);
        endTime = r.endTime;
    }
    if (!r.failed.load() && r.hasPending && !WritePending(r, endTime)) Fail(r, "writing a frame");

    const int frames = r.encoder.FramesWritten();
    if (!r.encoder.Close() && !r.failed.exchange(true))
        TraceLog(LOG_WARNING, "SYSTEM: GIF recording failed while finishing the file: %s (in %s)",
                 Failure(r), WorkingFolder().c_str());
    if (r.failed.load() || frames == 0) {
        r.file.Discard();
        if (!r.failed.load())
            TraceLog(LOG_WARNING, "SYSTEM: GIF recording ended without frames, no file written");
        return;
    }
    std::string name;
    if (int error = r.file.PublishNumbered("screenrec", ".gif", r.nameIndex, &name)) {
        TraceLog(LOG_WARNING, "SYSTEM: Failed to save GIF recording: %s (in %s)",
                 std::strerror(error), WorkingFolder().c_str());
        return;
    }
    TraceLog(LOG_INFO, "SYSTEM: [%s] Animated GIF recording saved (%d frame%s, %.2f s)",
             name.c_str(), frames, frames == 1 ? "" : "s", double(r.emittedCs) / 100.0);
}

void WorkerMain()
{
    EncodeRecording(gifRecorder);
    FreeSlots(gifRecorder);
}

bool AllocateSlots(int width, int height)
{
    if (gifRecorder.width == width && gifRecorder.height == height) return true;
    size_t pixels = size_t(width) * height;
    bool ok = true;
    for (Slot &slot : gifRecorder.slots) {
        slot.rgba.reset(new (std::nothrow) unsigned char[pixels * 4]);
        ok = ok && slot.rgba;
        // Touch the pages now, so the first frames do not pay for it in the frame loop.
        if (slot.rgba) std::memset(slot.rgba.get(), 0, pixels * 4);
    }
    gifRecorder.width = ok ? width : 0;
    gifRecorder.height = ok ? height : 0;
    return ok;
}

} // namespace

bool StartGifRecording(int width, int height)
{
    if (gifRecorder.active) return true;
    if (gifRecorder.worker.joinable())
        gifRecorder.worker.join(); // the previous file is still being finished
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535) {
        TraceLog(LOG_WARNING, "SYSTEM: Failed to start GIF recording: no frame size");
        return false;
    }
    gifRecorder.nameIndex = FirstFreeNumber("screenrec", ".gif", 0);
    char name[64];
    std::snprintf(name, sizeof name, "screenrec%03d.gif", gifRecorder.nameIndex);
    if (int error = gifRecorder.file.Open(name)) {
        TraceLog(LOG_WARNING, "SYSTEM: Failed to start GIF recording: %s (in %s)",
                 std::strerror(error), WorkingFolder().c_str());
        return false;
    }
    gifRecorder.bytes = 0;
    if (!gifRecorder.encoder.Open(width, height, WriteToFile, &gifRecorder)) {
        TraceLog(LOG_WARNING, "SYSTEM: Failed to start GIF recording: %s", Failure(gifRecorder));
        gifRecorder.file.Discard();
        return false;
    }
    if (!AllocateSlots(width, height)) {
        TraceLog(LOG_WARNING, "SYSTEM: Failed to start GIF recording: out of memory");
        gifRecorder.encoder.Abandon();
        gifRecorder.file.Discard();
        FreeSlots(gifRecorder);
        return false;
    }

    gifRecorder.head = gifRecorder.tail = 0;
    gifRecorder.stopping = false;
    gifRecorder.failed = false;
    gifRecorder.hasPending = false;
    gifRecorder.emittedCs = 0;
    gifRecorder.seenAny = gifRecorder.keptAny = false;
    gifRecorder.droppedCount = 0;
    gifRecorder.active = true;
    gifRecorder.worker = std::thread(WorkerMain);
    TraceLog(LOG_INFO, "SYSTEM: [%s] Animated GIF recording started", name);
    return true;
}

void StopGifRecording()
{
    if (!gifRecorder.active) return;
    gifRecorder.active = false;
    {
        std::lock_guard<std::mutex> guard(gifRecorder.lock);
        // The last frame seen stays on screen for one more frame interval.
        double frame = gifRecorder.lastSeen > gifRecorder.prevSeen
                           ? gifRecorder.lastSeen - gifRecorder.prevSeen
                           : kDefaultFrameTime;
        gifRecorder.endTime = gifRecorder.lastSeen + frame;
        gifRecorder.stopping = true;
    }
    gifRecorder.wake.notify_one();
    if (gifRecorder.droppedCount > 0)
        TraceLog(LOG_INFO,
                 "SYSTEM: GIF recording dropped %d frames the encoder could not keep up with",
                 gifRecorder.droppedCount);
}

bool IsGifRecording()
{
    return gifRecorder.active;
}

bool GifFrameWanted(double frameTime)
{
    if (!gifRecorder.active) return false;
    if (!gifRecorder.seenAny) {
        gifRecorder.firstSeen = gifRecorder.prevSeen = gifRecorder.lastSeen = frameTime;
        gifRecorder.seenAny = true;
    } else {
        if (gifRecorder.failed.load()) {
            StopGifRecording();
            return false;
        }
        if (frameTime - gifRecorder.firstSeen >= kMaxSeconds) {
            TraceLog(LOG_INFO, "SYSTEM: GIF recording reached its %d s limit", int(kMaxSeconds));
            StopGifRecording();
            return false;
        }
        if (gifRecorder.bytes.load(std::memory_order_relaxed) >= kMaxBytes) {
            TraceLog(LOG_INFO, "SYSTEM: GIF recording reached its %lld MiB limit", kMaxBytes >> 20);
            StopGifRecording();
            return false;
        }
        gifRecorder.prevSeen = gifRecorder.lastSeen;
        gifRecorder.lastSeen = frameTime;
    }
    if (gifRecorder.keptAny && frameTime - gifRecorder.lastKept < kMinFrameGap) return false;
    unsigned used;
    {
        std::lock_guard<std::mutex> guard(gifRecorder.lock);
        used = gifRecorder.head - gifRecorder.tail;
    }
    if (used >= unsigned(kSlotCount)) {
        gifRecorder.droppedCount++;
        return false;
    }
    return true;
}

void PutGifFrame(const unsigned char *rgba)
{
    if (!gifRecorder.active) return;
    // The slot at head is outside [tail, head), so the worker does not touch it.
    Slot &slot = gifRecorder.slots[gifRecorder.head % kSlotCount];
    std::memcpy(slot.rgba.get(), rgba, size_t(gifRecorder.width) * gifRecorder.height * 4);
    slot.time = gifRecorder.lastSeen;
    if (!gifRecorder.keptAny) {
        gifRecorder.startTime = gifRecorder.lastSeen;
        gifRecorder.keptAny = true;
    }
    gifRecorder.lastKept = gifRecorder.lastSeen;
    {
        std::lock_guard<std::mutex> guard(gifRecorder.lock);
        gifRecorder.head++;
    }
    gifRecorder.wake.notify_one();
}

void FinishGifRecorder()
{
    if (gifRecorder.worker.joinable()) gifRecorder.worker.join();
}

void ReleaseGifRecorder()
{
    StopGifRecording();
    FinishGifRecorder(); // the worker frees the slots as it ends
}

} // namespace rl
