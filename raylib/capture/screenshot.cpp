// screenshot.cpp - the F12 screenshot: the frame as a PNG, under the first free
// screenshotNNN.png in the working directory, never replacing a file. A warning for a
// file that cannot be written names the folder.
#include <cstring>
#include <string>

#include <stb_image_write.h>

#include "atomic_file/atomic_file.h"
#include "capture/capture.h"
#include "raylib_tools.h"

#include "raylib.h"

namespace rl {
namespace {

void WritePngBytes(void *context, void *data, int size)
{
    static_cast<AtomicFile *>(context)->Write(data, size_t(size));
}

} // namespace

bool TakeScreenshot(const unsigned char *rgba, int width, int height)
{
    AtomicFile file;
    if (int error = file.Open("screenshot.png")) {
        TraceLog(LOG_WARNING, "SYSTEM: Failed to save screenshot: %s (in %s)", std::strerror(error),
                 WorkingFolder().c_str());
        return false;
    }
    if (!stbi_write_png_to_func(WritePngBytes, &file, width, height, 4, rgba, width * 4)) {
        TraceLog(LOG_WARNING, "SYSTEM: Failed to save screenshot: PNG encoding failed");
        return false;
    }
    if (file.Failed()) {
        TraceLog(LOG_WARNING, "SYSTEM: Failed to save screenshot: %s (in %s)",
                 std::strerror(file.ErrorNumber()), WorkingFolder().c_str());
        return false;
    }
    std::string name;
    if (int error = file.PublishNumbered("screenshot", ".png", 0, &name)) {
        TraceLog(LOG_WARNING, "SYSTEM: Failed to save screenshot: %s (in %s)", std::strerror(error),
                 WorkingFolder().c_str());
        return false;
    }
    TraceLog(LOG_INFO, "SYSTEM: [%s] Screenshot taken successfully", name.c_str());
    return true;
}

} // namespace rl
