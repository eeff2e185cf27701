// atomic_file_windows.cpp - moving a finished file into place on Windows, where
// MoveFileEx replaces a file only when asked to and otherwise fails on a name that is
// taken, which is what MoveFile promises on either system.
#include "windows_compat/windows_api.h"
#undef MoveFile // windows.h's name for MoveFileA/W; the layer's own is meant here

#include <cerrno>

#include "atomic_file/atomic_file.h"

namespace rl {

int MoveFile(const char *from, const char *to, bool replace)
{
    if (MoveFileExA(from, to, replace ? MOVEFILE_REPLACE_EXISTING : 0)) return 0;
    switch (GetLastError()) {
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
        return EEXIST;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    default:
        return EIO;
    }
}

} // namespace rl
