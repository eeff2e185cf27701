// posix.h - the few POSIX calls that the layer's and intro-capture's file code
// makes and mingw-w64's C library lacks, over the Windows C runtime, with the same
// contracts: what they do on Windows is what the code asks of them on Linux.
// Windows' own rename never replaces a file, so moving files has its own Windows
// form (the atomic-file unit's atomic_file_windows.cpp).
#ifndef UNIT_WINDOWS_COMPAT_POSIX_H
#define UNIT_WINDOWS_COMPAT_POSIX_H

#include <direct.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdio>

// No symbolic links to tell apart.
inline int lstat(const char *path, struct stat *info)
{
    return stat(path, info);
}

// Files have no POSIX permissions; a new file is an ordinary writable one already.
inline int fchmod(int, mode_t)
{
    return 0;
}

// Writes at offset and leaves the file position where it was, as pwrite does.
inline ssize_t pwrite(int fd, const void *data, size_t size, off_t offset)
{
    const __int64 position = _telli64(fd);
    if (position < 0 || _lseeki64(fd, offset, SEEK_SET) < 0) return -1;
    const int written = _write(fd, data, unsigned(size));
    const int error = errno;
    _lseeki64(fd, position, SEEK_SET);
    errno = error;
    return written;
}

inline int fsync(int fd)
{
    return _commit(fd);
}

// Folders have no POSIX permissions either.
inline int mkdir(const char *path, mode_t)
{
    return _mkdir(path);
}

inline void flockfile(FILE *file)
{
    _lock_file(file);
}

inline void funlockfile(FILE *file)
{
    _unlock_file(file);
}

#endif
