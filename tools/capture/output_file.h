// output_file.h - the capture's files, written through the atomic-file unit
// (complete or absent), with the messages the capture shows for them.
#ifndef CAPTURE_OUTPUT_FILE_H
#define CAPTURE_OUTPUT_FILE_H

#include <string>

#include "atomic_file/atomic_file.h"

namespace capture {

using rl::AtomicFile;

// Creates file's temporary file beside path. false with *error set, naming the file
// as shown, when the folder is not writable.
bool OpenOutputFile(AtomicFile &file, const std::string &path, const std::string &shown,
                    std::string *error);
// Closes (after fsync when sync is set) and renames file to path, replacing a file
// there only when replace is set. false with *error set on failure (the temporary
// file is removed then).
bool PublishOutputFile(AtomicFile &file, const std::string &path, bool replace, bool sync,
                       std::string *error);

// "cannot write 'path': reason"
std::string CannotWrite(const std::string &path, int errorNumber);

} // namespace capture

#endif
