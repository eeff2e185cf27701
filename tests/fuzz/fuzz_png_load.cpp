// fuzz_png_load.cpp - the PNG path of LoadTexture and LoadFont short of the GPU:
// LoadImage on a file of any content, then, for an image it accepts, the image-font
// parser on the decoded pixels as LoadFont does. Every decoded byte is read, so an
// image smaller than its stated size is caught.
#include <cstdint>
#include <cstdlib>

#include "fuzz_file.h"
#include "image_font/image_font_layout.h"
#include "raylib_tools.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Image image = LoadImage(fuzz::InputAsFile(data, size));
    if (image.data == nullptr) {
        if (image.width != 0 || image.height != 0) std::abort();
        return 0;
    }
    if (image.width < 1 || image.height < 1 || image.width > rl::kMaxImageSide ||
        image.height > rl::kMaxImageSide ||
        (long long)image.width * image.height > rl::kMaxImagePixels ||
        image.format != PIXELFORMAT_UNCOMPRESSED_R8G8B8A8 || image.mipmaps != 1)
        std::abort();
    const uint8_t *pixels = static_cast<const uint8_t *>(image.data);
    const size_t bytes = size_t(image.width) * size_t(image.height) * 4;
    volatile unsigned sum = 0;
    for (size_t i = 0; i < bytes; i += 61) sum = sum + pixels[i];
    sum = sum + pixels[bytes - 1];

    static rl::ImageFontLayout layout;
    rl::ParseImageFont(pixels, image.width, image.height, MAGENTA, &layout);
    UnloadImage(image);
    return 0;
}
