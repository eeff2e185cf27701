// output_file.cpp - temporary files renamed into place when complete.
//
// The temporary name is a hidden one in the final file's own folder (".NAME.XXXXXX"),
// so the rename never crosses file systems. Every temporary path is also kept in a
// fixed table that the at-exit handler and the signal handler can walk with nothing
// but unlink(), so an interrupted or failed capture leaves no stray files.
#include "output_file.h"
#include "outputs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace capture {
namespace {

constexpr int kMaxTempPaths = 32;
char tempTable[kMaxTempPaths][PATH_MAX];

} // namespace

int RememberTempPath(const std::string &path)
{
    if (path.size() >= PATH_MAX) return -1;
    for (int i = 0; i < kMaxTempPaths; i++) {
        if (tempTable[i][0] == '\0') {
            std::memcpy(tempTable[i], path.c_str(), path.size() + 1);
            return i;
        }
    }
    return -1;
}

void ForgetTempPath(int slot)
{
    if (slot >= 0 && slot < kMaxTempPaths) tempTable[slot][0] = '\0';
}

void RemoveTempPaths()
{
    // Async-signal-safe: unlink only.
    for (int i = 0; i < kMaxTempPaths; i++) {
        if (tempTable[i][0] != '\0') {
            unlink(tempTable[i]);
            tempTable[i][0] = '\0';
        }
    }
}

std::string CannotWrite(const std::string &path, int errorNumber)
{
    return "cannot write '" + path + "': " + std::strerror(errorNumber);
}

int MoveFile(const char *from, const char *to, bool replace)
{
    if (replace) return rename(from, to) == 0 ? 0 : errno;
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
    // No RENAME_NOREPLACE on this file system: a hard link fails on a taken name too.
    if (link(from, to) != 0) return errno;
    unlink(from);
    return 0;
}

OutputFile::~OutputFile()
{
    Discard();
}

bool OutputFile::Open(const std::string &path, const std::string &shown, std::string *errorText)
{
    Discard();
    finalPath = path;
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string pattern = folder + "." + name + ".XXXXXX";
    fd = mkstemp(pattern.data());
    if (fd < 0) {
        *errorText = CannotWrite(shown, errno);
        return false;
    }
    // mkstemp makes the file private; the finished one is an ordinary file.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    tempPath = pattern;
    cleanupSlot = RememberTempPath(tempPath);
    error = 0;
    return true;
}

bool OutputFile::Write(const void *data, size_t size)
{
    const char *bytes = static_cast<const char *>(data);
    while (size > 0 && error == 0) {
        ssize_t n = write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        bytes += n;
        size -= size_t(n);
    }
    return error == 0;
}

bool OutputFile::WriteAt(long long offset, const void *data, size_t size)
{
    if (error != 0) return false;
    if (pwrite(fd, data, size, off_t(offset)) != ssize_t(size)) error = errno ? errno : ENOSPC;
    return error == 0;
}

bool OutputFile::Publish(bool replace, bool sync, std::string *errorText)
{
    if (fd < 0) {
        *errorText = CannotWrite(finalPath, EBADF);
        return false;
    }
    if (sync && error == 0 && fsync(fd) != 0 && errno != EINVAL) error = errno;
    if (close(fd) != 0 && error == 0) error = errno;
    fd = -1;
    if (error == 0) error = MoveFile(tempPath.c_str(), finalPath.c_str(), replace);
    if (error != 0) {
        *errorText = error == EEXIST ? "'" + finalPath + "' appeared while capturing; use " +
                                           "--force to replace it"
                                     : CannotWrite(finalPath, error);
        Discard();
        return false;
    }
    ForgetTempPath(cleanupSlot);
    cleanupSlot = -1;
    tempPath.clear();
    return true;
}

void OutputFile::Discard()
{
    if (fd >= 0) close(fd);
    fd = -1;
    if (!tempPath.empty()) unlink(tempPath.c_str());
    tempPath.clear();
    ForgetTempPath(cleanupSlot);
    cleanupSlot = -1;
}

bool CheckFileTarget(const std::string &path, const std::string &shown, bool force,
                     std::string *error)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return true;
        *error = CannotWrite(shown, errno);
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        *error = "'" + shown + "' is a folder";
        return false;
    }
    if (!force) {
        *error = "'" + shown + "' exists; use --force to replace it";
        return false;
    }
    return true;
}

} // namespace capture
