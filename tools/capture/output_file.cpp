// output_file.cpp - opening and publishing the capture's files, and their messages.
#include "output_file.h"
#include "outputs.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace capture {

// Turns an errno value into the capture's message, for example "cannot write 'out.gif': Permission
// denied" for EACCES.
std::string CannotWrite(const std::string &path, int errorNumber)
{
    return "cannot write '" + path + "': " + std::strerror(errorNumber);
}

bool OpenOutputFile(AtomicFile &file, const std::string &path, const std::string &shown,
                    std::string *error)
{
    // Open returns 0 on success and an error number otherwise; the message names shown, the path
    // as the user gave it.
    if (int result = file.Open(path)) {
        *error = CannotWrite(shown, result);
        return false;
    }
    return true;
}

bool PublishOutputFile(AtomicFile &file, const std::string &path, bool replace, bool sync,
                       std::string *error)
{
    const int result = file.Publish(path, replace, sync);
    // Publish returns 0 or an errno; EEXIST means replace was off and a file took the name after
    // CheckFileTarget had passed.
    if (result == 0) return true;
    *error = result == EEXIST ? "'" + path + "' appeared while capturing; use --force to replace it"
                              : CannotWrite(path, result);
    return false;
}

bool CheckFileTarget(const std::string &path, const std::string &shown, bool force,
                     std::string *error)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        // Nothing at the path means the target is free; any other stat failure is reported with
        // its errno.
        if (errno == ENOENT) return true;
        *error = CannotWrite(shown, errno);
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        *error = "'" + shown + "' is a folder";
        return false;
    }
    // An existing file is replaced only with force, while a folder is refused even then.
    if (!force) {
        *error = "'" + shown + "' exists; use --force to replace it";
        return false;
    }
    return true;
}

} // namespace capture
