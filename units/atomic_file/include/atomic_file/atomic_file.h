// atomic_file.h - files that are complete or absent. A file is written under a hidden
// temporary name in its final folder (".NAME.XXXXXX", so the rename never crosses
// file systems) and renamed into place when complete, never replacing a file unless
// asked to. The F12 screenshot, the Ctrl+F12 recording and intro-capture's outputs
// are all written this way.
#ifndef UNIT_ATOMIC_FILE_ATOMIC_FILE_H
#define UNIT_ATOMIC_FILE_ATOMIC_FILE_H

#include <cstddef>
#include <string>

namespace rl {

// Writes all size bytes to fd, going on after interruptions by signals. 0, or an
// errno value (ENOSPC for a write that makes no progress).
int WriteAll(int fd, const void *data, size_t size);

// Renames from to to. Without replace an existing to is never replaced: EEXIST then.
// 0, or an errno value.
int MoveFile(const char *from, const char *to, bool replace);

// The working directory's full path, for the warnings about files written there; "the
// working folder" when it has none (it was removed).
std::string WorkingFolder();

// The first number from `first` up whose name prefixNNNext (at least three digits)
// does not exist yet.
int FirstFreeNumber(const char *prefix, const char *ext, int first);

class AtomicFile {
  public:
    AtomicFile() = default;
    ~AtomicFile(); // discards an unpublished file
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Creates the temporary file beside path, with the permissions of an ordinary new
    // file. 0, or an errno value.
    int Open(const std::string &path);
    int Fd() const { return fd; }
    const std::string &TempPath() const { return tempPath; }

    // Writes all of size bytes, or records the failure; false once anything failed.
    bool Write(const void *data, size_t size);
    bool WriteAt(long long offset, const void *data, size_t size);
    bool Failed() const { return error != 0; }
    int ErrorNumber() const { return error; }

    // Closes (after fsync when sync is set) and renames the file to path, replacing a
    // file there only when replace is set. 0, or an errno value (EEXIST: the name is
    // taken); the temporary file is gone either way.
    int Publish(const std::string &path, bool replace, bool sync);
    // Closes and renames the file to the first free prefixNNNext from `first` up, in
    // the folder given to Open; *name receives the name taken. 0, or an errno value.
    int PublishNumbered(const char *prefix, const char *ext, int first, std::string *name);
    // Closes and removes the temporary file.
    void Discard();

  private:
    int Close(bool sync);

    int fd = -1;
    int error = 0;
    int cleanupSlot = -1;
    std::string folder; // with its trailing slash; empty for the working directory
    std::string tempPath;
};

// Removes every temporary file that is not yet published or discarded, for at-exit
// and signal handlers: async-signal-safe (unlink only).
void RemoveTempFiles();

} // namespace rl

#endif
