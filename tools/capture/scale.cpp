// scale.cpp - nearest-neighbour enlargement: every pixel is repeated along its row,
// and each widened row is copied factor times, so the pixels stay square and exact.
#include "scale.h"

#include <cstdint>
#include <cstring>

namespace capture {

void ScaleNearest(const unsigned char *rgba, int width, int height, int factor,
                  std::vector<unsigned char> *out)
{
    const size_t rowBytes = size_t(width) * factor * 4;
    out->resize(rowBytes * size_t(height) * factor);
    unsigned char *dst = out->data();
    for (int y = 0; y < height; y++) {
        const unsigned char *src = rgba + size_t(y) * width * 4;
        unsigned char *row = dst;
        for (int x = 0; x < width; x++) {
            uint32_t pixel;
            std::memcpy(&pixel, src + size_t(x) * 4, 4);
            for (int k = 0; k < factor; k++, row += 4) std::memcpy(row, &pixel, 4);
        }
        for (int k = 1; k < factor; k++) std::memcpy(dst + k * rowBytes, dst, rowBytes);
        dst += rowBytes * factor;
    }
}

} // namespace capture
