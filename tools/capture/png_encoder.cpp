// png_encoder.cpp - see png_encoder.h. Row filter "none": the frames are mostly flat
// colour, where deflate's long matches do better than any filter, at no filter cost.
#include "png_encoder.h"

#include <libdeflate.h>

#include <cstdint>
#include <cstring>
#include <new>

namespace capture {
namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr size_t kChunkOverhead = 12; // length, type, CRC

void PutBe32(unsigned char *p, uint32_t v)
{
    p[0] = (unsigned char)(v >> 24);
    p[1] = (unsigned char)(v >> 16);
    p[2] = (unsigned char)(v >> 8);
    p[3] = (unsigned char)v;
}

// Completes the chunk at chunk, whose type and dataBytes of data are in place: its
// length before them, its CRC (over type and data) after.
void CloseChunk(unsigned char *chunk, size_t dataBytes)
{
    PutBe32(chunk, uint32_t(dataBytes));
    PutBe32(chunk + 8 + dataBytes, uint32_t(libdeflate_crc32(0, chunk + 4, dataBytes + 4)));
}

} // namespace

PngEncoder::PngEncoder(int level) : compressor(libdeflate_alloc_compressor(level)) {}

PngEncoder::~PngEncoder()
{
    if (compressor) libdeflate_free_compressor(compressor);
}

bool PngEncoder::Encode(const unsigned char *rgba, int width, int height)
{
    if (!compressor || width <= 0 || height <= 0) return false;
    const size_t rowBytes = 1 + size_t(width) * 3;
    const size_t bound = libdeflate_zlib_compress_bound(compressor, rowBytes * size_t(height));
    try {
        rows.resize(rowBytes * size_t(height));
        png.resize(sizeof kSignature + (kChunkOverhead + 13) + (kChunkOverhead + bound) +
                   kChunkOverhead);
    } catch (const std::bad_alloc &) {
        return false;
    }
    for (int y = 0; y < height; y++) {
        const unsigned char *src = rgba + size_t(y) * size_t(width) * 4;
        unsigned char *dst = &rows[rowBytes * size_t(y)];
        *dst++ = 0; // filter: none
        for (int x = 0; x < width; x++, src += 4, dst += 3) {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
        }
    }

    unsigned char *out = png.data();
    std::memcpy(out, kSignature, sizeof kSignature);
    unsigned char *ihdr = out + sizeof kSignature;
    std::memcpy(ihdr + 4, "IHDR", 4);
    PutBe32(ihdr + 8, uint32_t(width));
    PutBe32(ihdr + 12, uint32_t(height));
    ihdr[16] = 8; // bits per channel
    ihdr[17] = 2; // colour type: RGB
    ihdr[18] = 0; // compression: deflate
    ihdr[19] = 0; // filter method 0
    ihdr[20] = 0; // not interlaced
    CloseChunk(ihdr, 13);

    unsigned char *idat = ihdr + kChunkOverhead + 13;
    std::memcpy(idat + 4, "IDAT", 4);
    const size_t deflated =
        libdeflate_zlib_compress(compressor, rows.data(), rows.size(), idat + 8, bound);
    if (deflated == 0) return false;
    CloseChunk(idat, deflated);

    unsigned char *iend = idat + kChunkOverhead + deflated;
    std::memcpy(iend + 4, "IEND", 4);
    CloseChunk(iend, 0);
    png.resize(size_t(iend + kChunkOverhead - out));
    return true;
}

} // namespace capture
