// reliability_fixtures.cpp - see reliability_fixtures.h.
#include "reliability_fixtures.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

namespace rel {

namespace {

uint32_t Crc32(const uint8_t *data, size_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; i++) {
        crc ^= data[i];
        // Each of eight rounds XORs in the reflected polynomial only when the low bit was set,
        // since 0 - 1 is an all-ones mask and 0 - 0 is zero; this is the CRC-32 that PNG chunks
        // carry.
        for (int k = 0; k < 8; k++) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void PutBigEndian(Bytes &out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

// Lays out one PNG chunk: the big-endian body length, four type bytes, the body, then a CRC over
// the type and body but not the length. `type` must hold at least four bytes.
void PutChunk(Bytes &out, const char type[4], const Bytes &body)
{
    PutBigEndian(out, uint32_t(body.size()));
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    out.insert(out.end(), typed.begin(), typed.end());
    PutBigEndian(out, Crc32(typed.data(), typed.size()));
}

const uint8_t kKey[4] = {255, 0, 255, 255};
const uint8_t kWhite[4] = {255, 255, 255, 255};

test::Rgba Filled(int width, int height, const uint8_t colour[4])
{
    test::Rgba image;
    image.width = width;
    image.height = height;
    image.pixels.resize(size_t(width) * height * 4);
    for (size_t i = 0; i < image.pixels.size(); i += 4) std::memcpy(&image.pixels[i], colour, 4);
    return image;
}

void Paint(test::Rgba &image, int x, int y, const uint8_t colour[4])
{
    // No bounds check: callers keep x and y inside the image.
    std::memcpy(&image.pixels[(size_t(y) * image.width + x) * 4], colour, 4);
}

uint32_t Little32(const uint8_t *p)
{
    // The cast on p[3] keeps a top byte of 128 or more from shifting into an int's sign bit.
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}
uint16_t Little16(const uint8_t *p)
{
    return uint16_t(p[0] | p[1] << 8);
}

} // namespace

Bytes RandomBytes(size_t count, uint32_t seed)
{
    // A fixed seed gives the same bytes on every run, so a failing case can be repeated.
    std::mt19937 generator(seed);
    Bytes out(count);
    for (uint8_t &b : out) b = uint8_t(generator());
    return out;
}

Bytes Truncated(const Bytes &bytes)
{
    // Keeps the first half, rounding down: 5 bytes give 2, and empty input stays empty.
    return Bytes(bytes.begin(), bytes.begin() + bytes.size() / 2);
}

Bytes PngClaimingSize(uint32_t width, uint32_t height)
{
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    PutBigEndian(header, width);
    PutBigEndian(header, height);
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8-bit RGBA, deflate, no interlace
    PutChunk(out, "IHDR", header);
    // A zlib stream of one empty stored block: far too little for the claimed rows.
    PutChunk(out, "IDAT", {0x78, 0x01, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x01});
    PutChunk(out, "IEND", {});
    return out;
}

test::Rgba FontWithoutKeyPixels()
{
    return Filled(24, 12, kWhite);
}

test::Rgba FontWithUnendedGlyphRow()
{
    // Key pixels along the top, left and bottom edges only: the glyph height ends at
    // the bottom row, but nothing ends the first glyph's width.
    test::Rgba image = Filled(24, 12, kWhite);
    for (int x = 0; x < image.width; x++) {
        Paint(image, x, 0, kKey);
        Paint(image, x, image.height - 1, kKey);
    }
    for (int y = 0; y < image.height; y++) Paint(image, 0, y, kKey);
    return image;
}

test::Rgba FontOfKeyPixelsOnly()
{
    // Every pixel is the key colour, so the sheet has no glyph pixels at all.
    return Filled(32, 16, kKey);
}

test::Rgba FontWithFewGlyphs(int glyphs, int height)
{
    const int width = 6;
    // For 40 glyphs of height 12, this is 281 × 14. Glyph g is a 6 × 12 white block at x = 1 + 7g,
    // y = 1, with key pixels on every side.
    test::Rgba image = Filled(1 + glyphs * (width + 1), height + 2, kKey);
    for (int g = 0; g < glyphs; g++)
        for (int y = 1; y <= height; y++)
            for (int x = 0; x < width; x++) Paint(image, 1 + g * (width + 1) + x, y, kWhite);
    return image;
}

Bytes OggWithCorruptPage(const Bytes &ogg)
{
    Bytes out = ogg;
    // Walks byte by byte to each "OggS" capture pattern whose 27-byte page header fits in the
    // file. Pages that start in the first third are skipped.
    for (size_t at = 0; at + 27 < out.size(); at++) {
        if (std::memcmp(&out[at], "OggS", 4) != 0 || at < out.size() / 3) continue;
        // Byte 26 is the segment count. The segment table follows, and its lacing values sum to
        // the body length.
        const size_t segments = out[at + 26];
        size_t body = 0;
        for (size_t s = 0; s < segments && at + 27 + s < out.size(); s++) body += out[at + 27 + s];
        const size_t start = at + 27 + segments;
        // A body of 64 or more holds the whole 32-byte span: body 64 flips bytes 16 to 47 of it.
        // The page's own checksum is left as it was.
        if (body < 64 || start + body > out.size()) continue;
        for (size_t i = start + body / 4; i < start + body / 4 + 32; i++) out[i] ^= 0xA5;
        return out;
    }
    // Empty when no page qualifies; WriteCorruptPage asserts on this.
    return {};
}

bool ReadWaveSamples(const std::string &path, std::vector<float> *samples)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as empty and fails the RIFF check.
    const Bytes bytes((std::istreambuf_iterator<char>(in)), {});
    samples->clear();
    if (bytes.size() < 12 || std::memcmp(&bytes[0], "RIFF", 4) != 0 ||
        std::memcmp(&bytes[8], "WAVE", 4) != 0)
        return false;
    int bits = 0;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint32_t size = Little32(&bytes[at + 4]);
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && at + 8 + 16 <= bytes.size()) {
            // Bits per sample sit 14 bytes into the fmt body.
            bits = Little16(&bytes[at + 8 + 14]);
        } else if (std::memcmp(&bytes[at], "data", 4) == 0) {
            // A data chunk before any fmt chunk leaves bits at 0 and is rejected. Samples are read
            // to the end of the file, not to the chunk's stated size.
            const size_t step = size_t(bits / 8);
            if (bits != 16 && bits != 32) return false;
            for (size_t i = at + 8; i + step <= bytes.size(); i += step) {
                if (bits == 16) {
                    // 16-bit samples are scaled by 1/32768 into [-1, 1); 32-bit samples are taken
                    // as floats.
                    samples->push_back(float(int16_t(Little16(&bytes[i]))) / 32768.0f);
                } else {
                    float value;
                    std::memcpy(&value, &bytes[i], 4);
                    samples->push_back(value);
                }
            }
            return true;
        }
        // RIFF pads odd-sized chunks with one byte, so a size of 7 advances 16 bytes.
        at += 8 + size + (size & 1u);
    }
    return false;
}

} // namespace rel
