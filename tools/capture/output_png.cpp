// output_png.cpp - a folder of PNG frames, frame_NNNNNN.png, numbered by the intro's
// own frame number. Each file is written under a temporary name and renamed into
// place; a capture that fails removes the frames it wrote (and the folder, if it
// made it), so the folder holds a whole capture or none of it.
//
// Frames are encoded and written on one worker thread while the next frame renders.
// They wait in a ring of kRingSlots copies; a frame finding the ring full waits for
// the oldest to be written. A failure on the worker stops it and is reported by the
// next PutFrame or by Finish, with the message it would have had on the main thread.
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "output_file.h"
#include "outputs.h"
#include "png_encoder.h"
#if defined(_WIN32)
#include "windows_compat/posix.h" // the POSIX file calls that mingw-w64 lacks
#endif

namespace capture {
namespace {

// Level 6: on the intro's frames about 2.6 ms and 18 KB a frame, against 2.1 ms and
// 28 KB at level 3; level 9 takes four times as long for 13.7 KB.
constexpr int kCompressionLevel = 6;
constexpr int kRingSlots = 2;

class PngFolderOutput : public Output {
  public:
    PngFolderOutput(const std::string &path, const std::string &shown, const Options &options)
        : folder(path), shownFolder(shown), first(options.first), count(options.frames),
          force(options.force)
    {
    }
    ~PngFolderOutput() override { Abort(); }

    bool Open(std::string *error) override
    {
        struct stat info;
        if (stat(folder.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode)) {
                *error = "'" + shownFolder + "' exists and is not a folder";
                return false;
            }
            if (access(folder.c_str(), W_OK | X_OK) != 0) {
                *error = CannotWrite(shownFolder, errno);
                return false;
            }
            if (!force && !CheckNoFramesThere(error)) return false;
        } else if (errno != ENOENT || mkdir(folder.c_str(), 0777) != 0) {
            *error = CannotWrite(shownFolder, errno);
            return false;
        } else {
            madeFolder = true;
        }
        written.reserve(size_t(count));
        worker = std::thread([this] { Work(); });
        pthread_setname_np(worker.native_handle(), "png-writer");
        return true;
    }

    bool PutFrame(int frame, const unsigned char *rgba, int width, int height,
                  std::string *error) override
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return queued < kRingSlots || !failure.empty(); });
        if (!failure.empty()) {
            *error = failure;
            return false;
        }
        Slot &slot = ring[(next + queued) % kRingSlots];
        lock.unlock();
        // Only this thread fills a free slot, so the copy needs no lock.
        slot.frame = frame;
        slot.width = width;
        slot.height = height;
        slot.pixels.assign(rgba, rgba + size_t(width) * size_t(height) * 4);
        lock.lock();
        queued++;
        changed.notify_all();
        return true;
    }

    bool Finish(std::string *error) override
    {
        StopWorker(false);
        if (!failure.empty()) {
            *error = failure;
            return false;
        }
        written.clear();
        madeFolder = false;
        return true;
    }

    void Abort() override
    {
        StopWorker(true);
        for (int frame : written) unlink(FramePath(frame).c_str());
        written.clear();
        if (madeFolder) rmdir(folder.c_str());
        madeFolder = false;
    }

  private:
    struct Slot {
        int frame = 0, width = 0, height = 0;
        std::vector<unsigned char> pixels;
    };

    // The worker: takes the oldest frame in the ring, writes it, frees its slot.
    void Work()
    {
        PngEncoder encoder(kCompressionLevel);
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return queued > 0 || stopping; });
            if (queued == 0 || dropping || !failure.empty()) return;
            Slot &slot = ring[next];
            lock.unlock();
            std::string error;
            const bool ok = WriteFrame(encoder, slot, &error);
            lock.lock();
            if (!ok) failure = error;
            next = (next + 1) % kRingSlots;
            queued--;
            changed.notify_all();
        }
    }

    bool WriteFrame(PngEncoder &encoder, const Slot &slot, std::string *error)
    {
        if (!encoder.Encode(slot.pixels.data(), slot.width, slot.height)) {
            *error = "PNG encoding of frame " + std::to_string(slot.frame) + " failed";
            return false;
        }
        const std::string path = FramePath(slot.frame);
        const std::string shown = shownFolder + path.substr(folder.size());
        AtomicFile file;
        if (!OpenOutputFile(file, path, shown, error)) return false;
        if (!file.Write(encoder.Bytes().data(), encoder.Bytes().size())) {
            *error = CannotWrite(shown, file.ErrorNumber());
            return false;
        }
        if (!PublishOutputFile(file, path, force, false, error)) return false;
        written.push_back(slot.frame); // read by the main thread only once the worker is gone
        return true;
    }

    // Lets the worker write what is queued (or, with drop, nothing more) and joins it.
    void StopWorker(bool drop)
    {
        if (!worker.joinable()) return;
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
            dropping = drop;
            changed.notify_all();
        }
        worker.join();
    }

    std::string FramePath(int frame) const
    {
        char name[32];
        std::snprintf(name, sizeof name, "/frame_%06d.png", frame);
        return folder + name;
    }

    bool CheckNoFramesThere(std::string *error) const
    {
        int found = 0;
        int firstFound = -1;
        for (int frame = first; frame < first + count; frame++) {
            struct stat info;
            if (lstat(FramePath(frame).c_str(), &info) == 0) {
                if (found++ == 0) firstFound = frame;
            }
        }
        if (found == 0) return true;
        char name[32];
        std::snprintf(name, sizeof name, "frame_%06d.png", firstFound);
        *error = "'" + shownFolder + "' already holds " + name;
        if (found > 1) *error += " and " + std::to_string(found - 1) + " more of these frames";
        *error += "; use --force to replace them";
        return false;
    }

    std::string folder;
    std::string shownFolder;
    int first;
    int count;
    bool force;
    bool madeFolder = false;
    std::vector<int> written; // frames published, to remove if the capture fails

    std::thread worker;
    std::mutex mutex; // guards what follows
    std::condition_variable changed;
    Slot ring[kRingSlots];
    int next = 0;   // the oldest queued slot
    int queued = 0; // slots holding a frame not yet written
    bool stopping = false, dropping = false;
    std::string failure; // the worker's first error
};

} // namespace

std::unique_ptr<Output> MakePngFolderOutput(const std::string &path, const std::string &shown,
                                            const Options &options)
{
    return std::make_unique<PngFolderOutput>(path, shown, options);
}

} // namespace capture
