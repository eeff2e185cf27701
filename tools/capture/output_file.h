// output_file.h - files that are complete or absent: written under a temporary name
// next to their final one, then renamed into place.
#ifndef CAPTURE_OUTPUT_FILE_H
#define CAPTURE_OUTPUT_FILE_H

#include <string>

namespace capture {

// One file being written. Open makes the temporary file; Publish renames it to the
// final name; Discard (and the destructor, and the at-exit cleanup) removes it.
class OutputFile {
  public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    // Creates the temporary file next to finalPath. false with *error set (naming
    // the file as shown) when the folder is not writable.
    bool Open(const std::string &finalPath, const std::string &shown, std::string *error);
    int Fd() const { return fd; }
    const std::string &TempPath() const { return tempPath; }
    const std::string &FinalPath() const { return finalPath; }

    // Writes all of size bytes, or records the failure; false once anything failed.
    bool Write(const void *data, size_t size);
    bool WriteAt(long long offset, const void *data, size_t size);
    bool Failed() const { return error != 0; }
    int ErrorNumber() const { return error; }

    // Closes (after fsync when sync is set) and renames to the final name, replacing
    // a file there only when replace is set. false with *errorText set on failure
    // (the temporary file is removed then).
    bool Publish(bool replace, bool sync, std::string *errorText);
    void Discard();

  private:
    int fd = -1;
    int error = 0;
    int cleanupSlot = -1;
    std::string tempPath;
    std::string finalPath;
};

// Renames from to to; without replace it fails with EEXIST when to exists.
// 0 on success, else an errno value.
int MoveFile(const char *from, const char *to, bool replace);

// Temporary paths that must not survive the process: removed by RemoveTempPaths,
// which runs at exit and on a fatal signal. Returns a slot for ForgetTempPath.
int RememberTempPath(const std::string &path);
void ForgetTempPath(int slot);
void RemoveTempPaths();

// "cannot write 'path': reason"
std::string CannotWrite(const std::string &path, int errorNumber);

} // namespace capture

#endif
