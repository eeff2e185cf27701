// atomic_file.cpp - temporary files renamed into place when complete.
//
// Every temporary path is also kept in a fixed table that an at-exit or signal
// handler can walk with nothing but unlink(), so an interrupted program leaves no
// stray files. The table is shared by the main thread and the GIF recorder's worker.
#include "atomic_file/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#if defined(_WIN32)
#include "windows_compat/posix.h"
#endif

namespace rl {
namespace {

constexpr int kMaxTempPaths = 32;
constexpr int kMaxNumber = 99999; // names past this are not tried

struct TempSlot {
    std::atomic<bool> used{false};
    char path[PATH_MAX];
};
struct TempFiles {
    TempSlot slots[kMaxTempPaths];
} tempFiles;
std::mutex tempLock; // between threads taking slots; the handlers only read

int RememberTempPath(const std::string &path)
{
    if (path.size() >= PATH_MAX) return -1;
    std::lock_guard<std::mutex> guard(tempLock);
    for (int i = 0; i < kMaxTempPaths; i++) {
        if (!tempFiles.slots[i].used.load()) {
            std::memcpy(tempFiles.slots[i].path, path.c_str(), path.size() + 1);
            tempFiles.slots[i].used.store(true);
            return i;
        }
    }
    return -1;
}

void ForgetTempPath(int slot)
{
    if (slot >= 0 && slot < kMaxTempPaths) tempFiles.slots[slot].used.store(false);
}

std::string NumberedName(const char *prefix, int number, const char *ext)
{
    char name[64];
    std::snprintf(name, sizeof name, "%s%03d%s", prefix, number, ext);
    return name;
}

} // namespace

int WriteAll(int fd, const void *data, size_t size)
{
    const char *bytes = static_cast<const char *>(data);
    while (size > 0) {
        ssize_t n = write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : ENOSPC;
        bytes += n;
        size -= size_t(n);
    }
    return 0;
}

#if !defined(_WIN32) // Windows' own: atomic_file_windows.cpp
int MoveFile(const char *from, const char *to, bool replace)
{
    if (replace) return rename(from, to) == 0 ? 0 : errno;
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
    int placeholder = open(to, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (placeholder < 0) return errno;
    close(placeholder);
    if (rename(from, to) == 0) return 0;
    int error = errno;
    unlink(to);
    return error;
}
#endif

std::string WorkingFolder()
{
    char path[PATH_MAX];
    return getcwd(path, sizeof path) ? std::string(path) : std::string("the working folder");
}

int FirstFreeNumber(const char *prefix, const char *ext, int first)
{
    for (int number = first; number < kMaxNumber; number++) {
        struct stat info;
        if (lstat(NumberedName(prefix, number, ext).c_str(), &info) != 0 && errno == ENOENT)
            return number;
    }
    return kMaxNumber;
}

AtomicFile::~AtomicFile()
{
    Discard();
}

int AtomicFile::Open(const std::string &path)
{
    Discard();
    const size_t slash = path.rfind('/');
    folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string pattern = folder + "." + name + ".XXXXXX";
    fd = mkstemp(pattern.data());
    if (fd < 0) return errno;
    // mkstemp makes the file private; the finished one is an ordinary file.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    tempPath = pattern;
    cleanupSlot = RememberTempPath(tempPath);
    error = 0;
    return 0;
}

bool AtomicFile::Write(const void *data, size_t size)
{
    if (error == 0) error = WriteAll(fd, data, size);
    return error == 0;
}

bool AtomicFile::WriteAt(long long offset, const void *data, size_t size)
{
    if (error != 0) return false;
    if (pwrite(fd, data, size, off_t(offset)) != ssize_t(size)) error = errno ? errno : ENOSPC;
    return error == 0;
}

int AtomicFile::Close(bool sync)
{
    if (fd < 0) return error ? error : EBADF;
    if (sync && error == 0 && fsync(fd) != 0 && errno != EINVAL) error = errno;
    if (close(fd) != 0 && error == 0) error = errno;
    fd = -1;
    return error;
}

int AtomicFile::Publish(const std::string &path, bool replace, bool sync)
{
    int result = Close(sync);
    if (result == 0) result = MoveFile(tempPath.c_str(), path.c_str(), replace);
    if (result != 0) {
        Discard();
        return result;
    }
    ForgetTempPath(cleanupSlot);
    cleanupSlot = -1;
    tempPath.clear();
    return 0;
}

int AtomicFile::PublishNumbered(const char *prefix, const char *ext, int first, std::string *name)
{
    int result = Close(false);
    for (int number = first; result == 0; number++) {
        if (number > kMaxNumber) {
            result = EEXIST;
            break;
        }
        *name = NumberedName(prefix, number, ext);
        result = MoveFile(tempPath.c_str(), (folder + *name).c_str(), false);
        if (result == 0) {
            ForgetTempPath(cleanupSlot);
            cleanupSlot = -1;
            tempPath.clear();
            return 0;
        }
        if (result == EEXIST) result = 0; // taken: try the next number
    }
    Discard();
    return result;
}

void AtomicFile::Discard()
{
    if (fd >= 0) close(fd);
    fd = -1;
    if (!tempPath.empty()) unlink(tempPath.c_str());
    tempPath.clear();
    ForgetTempPath(cleanupSlot);
    cleanupSlot = -1;
}

void RemoveTempFiles()
{
    for (TempSlot &slot : tempFiles.slots) {
        if (slot.used.load()) {
            unlink(slot.path);
            slot.used.store(false);
        }
    }
}

} // namespace rl
