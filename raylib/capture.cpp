// capture.cpp - the frame readback hook and the capture keys.
//
// F12 saves a screenshot, Ctrl+F12 starts and stops a GIF recording (gif_recorder.cpp).
// Keys are handled after the frame's swap, so F12 saves the frame that follows the
// key press: its pixels are read before that frame's swap.
//
// Pixels are read from the back buffer only in a frame that needs them: a readback
// hook is set, a screenshot is due, or the recorder takes this frame. The buffer is
// allocated once, when the window opens.
//
// Files go into the working directory under the first free numbered name, counted
// from 000 each time. A file is
// written under a temporary name first and then moved to its name without ever
// replacing a file that exists, so nothing is overwritten or seen half-written.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <stb_image_write.h>
#include <sys/stat.h>
#include <unistd.h>

#include "internal.h"

namespace {

FrameReadbackCallback readbackCallback = nullptr;
void *readbackUser = nullptr;

int frameWidth = 0;
int frameHeight = 0;
std::unique_ptr<unsigned char[]> framePixels;
bool screenshotDue = false;

constexpr int kMaxNumber = 99999; // names past this are not tried

void FormatName(char *name, size_t nameSize, const char *prefix, int number, const char *ext)
{
    std::snprintf(name, nameSize, "%s%03d%s", prefix, number, ext);
}

// Moves from to to unless to exists. 0 on success, else an errno value (EEXIST: taken).
int MoveNoReplace(const char *from, const char *to)
{
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;

    // The file system cannot rename without replacing: a hard link fails on an
    // existing name just the same.
    if (link(from, to) == 0) {
        unlink(from);
        return 0;
    }
    if (errno == EEXIST) return EEXIST;
    if (errno != EPERM && errno != EOPNOTSUPP) return errno;

    // No hard links either: claim the name with an exclusive create, then replace
    // only that placeholder of our own.
    int fd = open(to, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) return errno;
    close(fd);
    if (rename(from, to) == 0) return 0;
    int error = errno;
    unlink(to);
    return error;
}

struct PngSink {
    int fd;
    int error;
};

void WritePngBytes(void *context, void *data, int size)
{
    PngSink *sink = static_cast<PngSink *>(context);
    const char *bytes = static_cast<const char *>(data);
    while (size > 0 && sink->error == 0) {
        ssize_t n = write(sink->fd, bytes, size_t(size));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            sink->error = n < 0 ? errno : ENOSPC;
            break;
        }
        bytes += n;
        size -= int(n);
    }
}

} // namespace

void SetFrameReadback(FrameReadbackCallback callback, void *user)
{
    readbackCallback = callback;
    readbackUser = user;
}

namespace rl {

int CreateTempFile(char *pathTemplate)
{
    int fd = mkstemp(pathTemplate);
    if (fd < 0) return -1;
    // mkstemp makes the file private; the finished file is an ordinary one.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    return fd;
}

int FirstFreeNumber(const char *prefix, const char *ext, int first)
{
    char name[64];
    for (int number = first; number < kMaxNumber; number++) {
        FormatName(name, sizeof name, prefix, number, ext);
        struct stat info;
        if (lstat(name, &info) != 0 && errno == ENOENT) return number;
    }
    return kMaxNumber;
}

bool PublishNumberedFile(const char *tempPath, const char *prefix, const char *ext, int first,
                         char *name, size_t nameSize, int *error)
{
    for (int number = first; number <= kMaxNumber; number++) {
        FormatName(name, nameSize, prefix, number, ext);
        int result = MoveNoReplace(tempPath, name);
        if (result == 0) return true;
        if (result != EEXIST) {
            *error = result;
            return false;
        }
    }
    *error = EEXIST;
    return false;
}

bool TakeScreenshot(const unsigned char *rgba, int width, int height)
{
    char tempPath[] = ".screenshot-XXXXXX";
    PngSink sink = {CreateTempFile(tempPath), 0};
    if (sink.fd < 0) {
        TraceLog(LOG_WARNING, "SYSTEM: Failed to save screenshot: %s", std::strerror(errno));
        return false;
    }
    bool encoded =
        stbi_write_png_to_func(WritePngBytes, &sink, width, height, 4, rgba, width * 4) != 0;
    if (close(sink.fd) != 0 && sink.error == 0) sink.error = errno;
    if (!encoded || sink.error != 0) {
        unlink(tempPath);
        TraceLog(LOG_WARNING, "SYSTEM: Failed to save screenshot: %s",
                 sink.error ? std::strerror(sink.error) : "PNG encoding failed");
        return false;
    }

    char name[64];
    int error = 0;
    if (!PublishNumberedFile(tempPath, "screenshot", ".png", 0, name, sizeof name, &error)) {
        unlink(tempPath);
        TraceLog(LOG_WARNING, "SYSTEM: Failed to save screenshot: %s", std::strerror(error));
        return false;
    }
    TraceLog(LOG_INFO, "SYSTEM: [%s] Screenshot taken successfully", name);
    return true;
}

void InitCaptureKeys(int width, int height)
{
    frameWidth = width > 0 ? width : 0;
    frameHeight = height > 0 ? height : 0;
    framePixels.reset(new unsigned char[size_t(frameWidth) * frameHeight * 4 + 4]);
    screenshotDue = false;
}

void ShutdownCaptureKeys()
{
    ReleaseGifRecorder(); // an open recording is finished and saved
    framePixels.reset();
    frameWidth = frameHeight = 0;
    screenshotDue = false;
}

void CaptureFrame(double frameTime)
{
    if (!framePixels || frameWidth == 0 || frameHeight == 0) return;
    bool record = GifFrameWanted(frameTime);
    if (!readbackCallback && !screenshotDue && !record) return;

    unsigned char *pixels = framePixels.get();
    ReadFramePixels(pixels);
    if (readbackCallback) readbackCallback(pixels, frameWidth, frameHeight, readbackUser);
    if (record) PutGifFrame(pixels);
    if (screenshotDue) {
        screenshotDue = false;
        TakeScreenshot(pixels, frameWidth, frameHeight);
    }
}

void HandleCaptureKeys(bool f12Pressed, bool controlDown)
{
    if (!f12Pressed || !framePixels) return;
    if (!controlDown) {
        screenshotDue = true;
    } else if (IsGifRecording()) {
        StopGifRecording();
    } else {
        StartGifRecording(frameWidth, frameHeight);
    }
}

} // namespace rl
