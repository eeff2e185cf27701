// png_writer.cpp - PNG output through stb_image_write.
//
// stb_image_write's encoder has no time stamps or other varying fields, and its
// deflate is deterministic, so the same pixels always give the same file.
#include <stb_image_write.h>

#include "assets.h"

namespace assets {

bool WritePng(const std::string &path, const Pixmap &pixmap)
{
    static_assert(sizeof(Rgba8) == 4, "pixels are packed RGBA");
    return stbi_write_png(path.c_str(), pixmap.width, pixmap.height, 4, pixmap.pixels.data(),
                          pixmap.width * 4) != 0;
}

} // namespace assets
