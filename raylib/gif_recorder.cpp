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
// Colours: a frame with at most 256 distinct colours is stored exactly; a frame with
// more goes through giflib's median-cut quantizer (5 bits per channel).
//
// The file is written under a temporary name in the working directory and moved to
// the first free screenrecNNN.gif when it is complete, so it is never seen half-written.
// A recording ends by itself after 60 s or 128 MiB.
#include <atomic>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include "internal.h"

namespace rl {
namespace {

constexpr int kSlotCount = 8;
constexpr double kMinFrameGap = 1.0 / 40.0;
constexpr double kDefaultFrameTime = 1.0 / 60.0;
constexpr double kMaxSeconds = 60.0;
constexpr long long kMaxBytes = 128ll << 20;
constexpr int kPaletteSize = 256;
constexpr int kHashSize = 4096; // open-addressing table for the exact-palette path

struct Slot {
    std::unique_ptr<unsigned char[]> rgba;
    double time = 0;
};

struct Recorder {
    // Set up when a recording starts (buffers are kept for the next one).
    int width = 0;
    int height = 0;
    Slot slots[kSlotCount];
    std::unique_ptr<unsigned char[]> red, green, blue, indices;
    ColorMapObject *colorMap = nullptr;
    std::thread worker;

    // Main thread only.
    bool active = false;
    bool seenAny = false;
    bool keptAny = false;
    double firstSeen = 0;
    double lastSeen = 0;
    double prevSeen = 0;
    double lastKept = 0;
    int keptCount = 0;
    int droppedCount = 0;

    // Shared with the worker, under `lock`.
    std::mutex lock;
    std::condition_variable wake;
    std::condition_variable taken; // the worker has taken a frame
    unsigned head = 0;             // next slot the main thread fills
    unsigned tail = 0;             // next slot the worker takes
    bool stopping = false;
    bool paused = false;
    double endTime = 0;

    // Worker only (and the main thread before the worker starts).
    GifFileType *gif = nullptr;
    int fd = -1;
    char tempPath[64] = {};
    char name[64] = {};
    int nameIndex = 0;
    int writeErrno = 0;
    bool hasPending = false;
    double pendingTime = 0;
    double startTime = 0;
    long long emittedCs = 0;
    int framesWritten = 0;
    unsigned hashKeys[kHashSize];
    short hashSlots[kHashSize]; // palette index, or -1 for an empty entry

    // Written by the worker, read by the main thread.
    std::atomic<bool> failed{false};
    std::atomic<long long> bytes{0};
};

Recorder rec;

int WriteToFile(GifFileType *gif, const GifByteType *data, int length)
{
    Recorder *r = static_cast<Recorder *>(gif->UserData);
    int done = 0;
    while (done < length) {
        ssize_t n = write(r->fd, data + done, size_t(length - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            r->writeErrno = n < 0 ? errno : ENOSPC;
            return done;
        }
        done += int(n);
    }
    r->bytes.fetch_add(length, std::memory_order_relaxed);
    return length;
}

const char *GifFailure(Recorder &r, int gifError)
{
    if (r.writeErrno) return std::strerror(r.writeErrno);
    const char *text = GifErrorString(gifError);
    return text ? text : "unknown error";
}

// Fills the palette and index buffer exactly when the frame has at most 256 colours.
bool IndexExactColors(Recorder &r, const unsigned char *rgba, int *colorCount)
{
    std::memset(r.hashSlots, 0xff, sizeof r.hashSlots); // -1: empty
    int count = 0;
    GifColorType *colors = r.colorMap->Colors;
    size_t pixels = size_t(r.width) * r.height;
    unsigned previous = 0xffffffffu;
    unsigned char index = 0;
    for (size_t i = 0; i < pixels; i++) {
        const unsigned char *p = rgba + i * 4;
        unsigned key = unsigned(p[0]) << 16 | unsigned(p[1]) << 8 | p[2];
        if (key != previous) {
            unsigned h = (key * 2654435761u) >> 20; // 12 bits
            while (r.hashSlots[h] >= 0 && r.hashKeys[h] != key) h = (h + 1) & (kHashSize - 1);
            if (r.hashSlots[h] < 0) { // a new colour
                if (count == kPaletteSize) return false;
                r.hashKeys[h] = key;
                r.hashSlots[h] = short(count);
                colors[count] = GifColorType{p[0], p[1], p[2]};
                count++;
            }
            index = (unsigned char)r.hashSlots[h];
            previous = key;
        }
        r.indices[i] = index;
    }
    *colorCount = count;
    return true;
}

// Turns one taken frame into the pending palette and index buffer.
bool IndexFrame(Recorder &r, const unsigned char *rgba)
{
    int count = 0;
    if (!IndexExactColors(r, rgba, &count)) {
        size_t pixels = size_t(r.width) * r.height;
        for (size_t i = 0; i < pixels; i++) {
            r.red[i] = rgba[i * 4];
            r.green[i] = rgba[i * 4 + 1];
            r.blue[i] = rgba[i * 4 + 2];
        }
        count = kPaletteSize;
        if (GifQuantizeBuffer(unsigned(r.width), unsigned(r.height), &count, r.red.get(),
                              r.green.get(), r.blue.get(), r.indices.get(),
                              r.colorMap->Colors) == GIF_ERROR)
            return false;
        count = kPaletteSize;
    }
    for (int i = count; i < kPaletteSize; i++) r.colorMap->Colors[i] = GifColorType{0, 0, 0};
    return true;
}

// Writes the pending frame, shown until `until` (seconds, same clock as the frames).
bool WritePending(Recorder &r, double until)
{
    long long target = std::llround((until - r.startTime) * 100.0);
    long long delay = target - r.emittedCs;
    if (delay < 1) delay = 1;
    if (delay > 65535) delay = 65535;
    r.emittedCs += delay;

    GraphicsControlBlock control = {};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = int(delay);
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(r.gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_ERROR) return false;
    if (EGifPutImageDesc(r.gif, 0, 0, r.width, r.height, false, r.colorMap) == GIF_ERROR)
        return false;
    for (int y = 0; y < r.height; y++) {
        if (EGifPutLine(r.gif, r.indices.get() + size_t(y) * r.width, r.width) == GIF_ERROR)
            return false;
    }
    r.framesWritten++;
    r.hasPending = false;
    return true;
}

void Fail(Recorder &r, const char *what)
{
    if (!r.failed.exchange(true))
        TraceLog(LOG_WARNING, "SYSTEM: GIF recording failed while %s: %s", what,
                 GifFailure(r, r.gif ? r.gif->Error : 0));
}

void WorkerMain()
{
    Recorder &r = rec;
    for (;;) {
        std::unique_lock<std::mutex> guard(r.lock);
        r.wake.wait(guard, [&] { return !r.paused && (r.head != r.tail || r.stopping); });
        if (r.head == r.tail) break; // stopping, and every frame is taken
        Slot &slot = r.slots[r.tail % kSlotCount];
        guard.unlock();

        if (!r.failed.load()) {
            if (r.hasPending && !WritePending(r, slot.time)) Fail(r, "writing a frame");
        }
        if (!r.failed.load()) {
            if (IndexFrame(r, slot.rgba.get())) {
                r.hasPending = true;
                r.pendingTime = slot.time;
            } else {
                Fail(r, "reducing a frame's colours");
            }
        }

        guard.lock();
        r.tail++;
        r.taken.notify_all();
    }

    double endTime;
    {
        std::lock_guard<std::mutex> guard(r.lock);
        endTime = r.endTime;
    }
    if (!r.failed.load() && r.hasPending && !WritePending(r, endTime)) Fail(r, "writing a frame");

    int error = 0;
    bool closed = EGifCloseFile(r.gif, &error) == GIF_OK;
    r.gif = nullptr;
    if (close(r.fd) != 0 && closed) {
        closed = false;
        r.writeErrno = errno;
    }
    r.fd = -1;
    if (!closed && !r.failed.load()) {
        r.failed = true;
        TraceLog(LOG_WARNING, "SYSTEM: GIF recording failed while finishing the file: %s",
                 GifFailure(r, error));
    }

    if (r.failed.load() || r.framesWritten == 0) {
        unlink(r.tempPath);
        if (!r.failed.load())
            TraceLog(LOG_WARNING, "SYSTEM: GIF recording ended without frames, no file written");
        return;
    }
    int publishError = 0;
    if (!PublishNumberedFile(r.tempPath, "screenrec", ".gif", r.nameIndex, r.name, sizeof r.name,
                             &publishError)) {
        unlink(r.tempPath);
        TraceLog(LOG_WARNING, "SYSTEM: Failed to save GIF recording: %s",
                 std::strerror(publishError));
        return;
    }
    TraceLog(LOG_INFO, "SYSTEM: [%s] Animated GIF recording saved (%d frame%s, %.2f s)", r.name,
             r.framesWritten, r.framesWritten == 1 ? "" : "s", double(r.emittedCs) / 100.0);
}

bool AllocateBuffers(int width, int height)
{
    if (rec.width == width && rec.height == height && rec.colorMap) return true;
    size_t pixels = size_t(width) * height;
    for (Slot &slot : rec.slots) slot.rgba.reset(new (std::nothrow) unsigned char[pixels * 4]);
    rec.red.reset(new (std::nothrow) unsigned char[pixels]);
    rec.green.reset(new (std::nothrow) unsigned char[pixels]);
    rec.blue.reset(new (std::nothrow) unsigned char[pixels]);
    rec.indices.reset(new (std::nothrow) unsigned char[pixels]);
    if (!rec.colorMap) rec.colorMap = GifMakeMapObject(kPaletteSize, nullptr);
    bool ok = rec.red && rec.green && rec.blue && rec.indices && rec.colorMap;
    for (Slot &slot : rec.slots) {
        ok = ok && slot.rgba;
        // Touch the pages now, so the first frames do not pay for it in the frame loop.
        if (slot.rgba) std::memset(slot.rgba.get(), 0, pixels * 4);
    }
    rec.width = ok ? width : 0;
    rec.height = ok ? height : 0;
    return ok;
}

// Puts the screen descriptor and the loop-forever block at the head of the file.
bool WriteHeader()
{
    EGifSetGifVersion(rec.gif, true);
    if (EGifPutScreenDesc(rec.gif, rec.width, rec.height, 8, 0, nullptr) == GIF_ERROR) return false;
    static const char netscape[] = "NETSCAPE2.0";
    static const unsigned char loopForever[3] = {1, 0, 0};
    return EGifPutExtensionLeader(rec.gif, APPLICATION_EXT_FUNC_CODE) != GIF_ERROR &&
           EGifPutExtensionBlock(rec.gif, 11, netscape) != GIF_ERROR &&
           EGifPutExtensionBlock(rec.gif, 3, loopForever) != GIF_ERROR &&
           EGifPutExtensionTrailer(rec.gif) != GIF_ERROR;
}

} // namespace

bool StartGifRecording(int width, int height)
{
    if (rec.active) return true;
    if (rec.worker.joinable()) rec.worker.join(); // the previous file is still being finished
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535) {
        TraceLog(LOG_WARNING, "SYSTEM: Failed to start GIF recording: no frame size");
        return false;
    }
    if (!AllocateBuffers(width, height)) {
        TraceLog(LOG_WARNING, "SYSTEM: Failed to start GIF recording: out of memory");
        return false;
    }

    std::snprintf(rec.tempPath, sizeof rec.tempPath, ".screenrec-XXXXXX");
    rec.fd = CreateTempFile(rec.tempPath);
    if (rec.fd < 0) {
        TraceLog(LOG_WARNING, "SYSTEM: Failed to start GIF recording: %s", std::strerror(errno));
        return false;
    }
    rec.writeErrno = 0;
    rec.bytes = 0;
    int error = 0;
    rec.gif = EGifOpen(&rec, WriteToFile, &error);
    if (!rec.gif || !WriteHeader()) {
        TraceLog(LOG_WARNING, "SYSTEM: Failed to start GIF recording: %s",
                 GifFailure(rec, rec.gif ? rec.gif->Error : error));
        if (rec.gif) EGifCloseFile(rec.gif, &error);
        rec.gif = nullptr;
        close(rec.fd);
        rec.fd = -1;
        unlink(rec.tempPath);
        return false;
    }

    rec.nameIndex = FirstFreeNumber("screenrec", ".gif", 0);
    std::snprintf(rec.name, sizeof rec.name, "screenrec%03d.gif", rec.nameIndex);
    rec.head = rec.tail = 0;
    rec.stopping = false;
    rec.failed = false;
    rec.hasPending = false;
    rec.emittedCs = 0;
    rec.framesWritten = 0;
    rec.seenAny = rec.keptAny = false;
    rec.keptCount = rec.droppedCount = 0;
    rec.active = true;
    rec.worker = std::thread(WorkerMain);
    TraceLog(LOG_INFO, "SYSTEM: [%s] Animated GIF recording started", rec.name);
    return true;
}

void StopGifRecording()
{
    if (!rec.active) return;
    rec.active = false;
    {
        std::lock_guard<std::mutex> guard(rec.lock);
        // The last frame seen stays on screen for one more frame interval.
        double frame =
            rec.lastSeen > rec.prevSeen ? rec.lastSeen - rec.prevSeen : kDefaultFrameTime;
        rec.endTime = rec.lastSeen + frame;
        rec.stopping = true;
    }
    rec.wake.notify_one();
    if (rec.droppedCount > 0)
        TraceLog(LOG_INFO,
                 "SYSTEM: GIF recording dropped %d frames the encoder could not keep up with",
                 rec.droppedCount);
}

bool IsGifRecording()
{
    return rec.active;
}

bool GifFrameWanted(double frameTime)
{
    if (!rec.active) return false;
    if (!rec.seenAny) {
        rec.firstSeen = rec.prevSeen = rec.lastSeen = frameTime;
        rec.seenAny = true;
    } else {
        if (rec.failed.load()) {
            StopGifRecording();
            return false;
        }
        if (frameTime - rec.firstSeen >= kMaxSeconds) {
            TraceLog(LOG_INFO, "SYSTEM: GIF recording reached its %d s limit", int(kMaxSeconds));
            StopGifRecording();
            return false;
        }
        if (rec.bytes.load(std::memory_order_relaxed) >= kMaxBytes) {
            TraceLog(LOG_INFO, "SYSTEM: GIF recording reached its %lld MiB limit", kMaxBytes >> 20);
            StopGifRecording();
            return false;
        }
        rec.prevSeen = rec.lastSeen;
        rec.lastSeen = frameTime;
    }
    if (rec.keptAny && frameTime - rec.lastKept < kMinFrameGap) return false;
    unsigned used;
    {
        std::lock_guard<std::mutex> guard(rec.lock);
        used = rec.head - rec.tail;
    }
    if (used >= unsigned(kSlotCount)) {
        rec.droppedCount++;
        return false;
    }
    return true;
}

void PutGifFrame(const unsigned char *rgba)
{
    if (!rec.active) return;
    // The slot at head is outside [tail, head), so the worker does not touch it.
    Slot &slot = rec.slots[rec.head % kSlotCount];
    std::memcpy(slot.rgba.get(), rgba, size_t(rec.width) * rec.height * 4);
    slot.time = rec.lastSeen;
    if (!rec.keptAny) {
        rec.startTime = rec.lastSeen;
        rec.keptAny = true;
    }
    rec.lastKept = rec.lastSeen;
    rec.keptCount++;
    {
        std::lock_guard<std::mutex> guard(rec.lock);
        rec.head++;
    }
    rec.wake.notify_one();
}

void FinishGifRecorder()
{
    if (rec.worker.joinable()) rec.worker.join();
}

void ReleaseGifRecorder()
{
    StopGifRecording();
    FinishGifRecorder();
    for (Slot &slot : rec.slots) slot.rgba.reset();
    rec.red.reset();
    rec.green.reset();
    rec.blue.reset();
    rec.indices.reset();
    if (rec.colorMap) GifFreeMapObject(rec.colorMap);
    rec.colorMap = nullptr;
    rec.width = rec.height = 0;
}

void WaitGifEncoderIdle()
{
    std::unique_lock<std::mutex> guard(rec.lock);
    rec.taken.wait(guard, [] { return rec.head == rec.tail || rec.paused; });
}

void PauseGifEncoder(bool paused)
{
    {
        std::lock_guard<std::mutex> guard(rec.lock);
        rec.paused = paused;
    }
    rec.wake.notify_one();
}

} // namespace rl
