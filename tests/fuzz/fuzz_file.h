// fuzz_file.h - hands a fuzz input to loaders that take a file name: the bytes go
// into an anonymous in-memory file, named by its /proc/self/fd path.
#ifndef FUZZ_FILE_H
#define FUZZ_FILE_H

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

// The same file for every input; its previous contents are replaced.
inline const char *InputAsFile(const uint8_t *data, size_t size)
{
    static int fd = -1;
    static char path[64];
    if (fd < 0) {
        fd = memfd_create("fuzz-input", 0);
        if (fd < 0) {
            std::perror("memfd_create");
            std::abort();
        }
        std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    }
    if (ftruncate(fd, 0) != 0) std::abort();
    size_t written = 0;
    while (written < size) {
        ssize_t n = pwrite(fd, data + written, size - written, off_t(written));
        if (n <= 0) std::abort();
        written += size_t(n);
    }
    return path;
}

} // namespace fuzz

#endif
