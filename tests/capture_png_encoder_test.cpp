// The capture's PNG encoder: its files are well-formed RGB PNGs (every chunk's length
// and CRC right, nothing after IEND) that decode to exactly the pixels given, alpha
// dropped, and the same pixels give the same bytes.
#include <gtest/gtest.h>

#include <libdeflate.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "png_encoder.h"
#include "test_support.h"

namespace {

uint32_t Be32(const std::vector<uint8_t> &b, size_t at)
{
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 |
           uint32_t(b[at + 3]);
}

struct Chunk {
    std::string type;
    std::vector<uint8_t> data;
};

// The chunks of a PNG file; fails the test on a bad signature, length or CRC.
std::vector<Chunk> Chunks(const std::vector<uint8_t> &png)
{
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<Chunk> chunks;
    EXPECT_TRUE(png.size() >= 8 && std::equal(signature, signature + 8, png.begin()));
    size_t at = 8;
    while (at + 12 <= png.size()) {
        const size_t length = Be32(png, at);
        if (at + 12 + length > png.size()) break;
        Chunk chunk{
            std::string(png.begin() + long(at) + 4, png.begin() + long(at) + 8),
            std::vector<uint8_t>(png.begin() + long(at) + 8, png.begin() + long(at + 8 + length))};
        EXPECT_EQ(Be32(png, at + 8 + length), libdeflate_crc32(0, &png[at + 4], length + 4))
            << chunk.type << " CRC";
        chunks.push_back(std::move(chunk));
        at += 12 + length;
    }
    EXPECT_EQ(at, png.size()) << "bytes left over or a chunk cut short";
    return chunks;
}

struct ImageCase {
    const char *name;
    int width, height;
    bool noise; // random pixels (alpha too), else one flat colour
};

class PngEncoderTest : public ::testing::TestWithParam<ImageCase> {};

TEST_P(PngEncoderTest, WritesAnRgbPngOfExactlyThePixels)
{
    const ImageCase &c = GetParam();
    std::mt19937 random(7);
    std::vector<uint8_t> rgba(size_t(c.width) * c.height * 4);
    for (size_t i = 0; i < rgba.size(); i++)
        rgba[i] = c.noise ? uint8_t(random()) : uint8_t(0x40 + 0x30 * (i % 4));

    capture::PngEncoder encoder(6);
    ASSERT_TRUE(encoder.Encode(rgba.data(), c.width, c.height));
    const std::vector<uint8_t> png = encoder.Bytes();

    const std::vector<Chunk> chunks = Chunks(png);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].type, "IHDR");
    EXPECT_EQ(chunks[1].type, "IDAT");
    EXPECT_EQ(chunks[2].type, "IEND");
    EXPECT_TRUE(chunks[2].data.empty());
    const std::vector<uint8_t> &ihdr = chunks[0].data;
    ASSERT_EQ(ihdr.size(), 13u);
    EXPECT_EQ(Be32(ihdr, 0), uint32_t(c.width));
    EXPECT_EQ(Be32(ihdr, 4), uint32_t(c.height));
    // 8 bits, colour type 2 (RGB), deflate, filter method 0, no interlace.
    EXPECT_EQ(std::vector<uint8_t>(ihdr.begin() + 8, ihdr.end()),
              (std::vector<uint8_t>{8, 2, 0, 0, 0}));

    // The zlib stream holds each row as filter byte 0 and the row's RGB.
    std::vector<uint8_t> rows(size_t(c.height) * (1 + size_t(c.width) * 3));
    libdeflate_decompressor *inflate = libdeflate_alloc_decompressor();
    size_t got = 0;
    EXPECT_EQ(libdeflate_zlib_decompress(inflate, chunks[1].data.data(), chunks[1].data.size(),
                                         rows.data(), rows.size(), &got),
              LIBDEFLATE_SUCCESS);
    libdeflate_free_decompressor(inflate);
    EXPECT_EQ(got, rows.size());

    // An independent decoder reads the same pixels, opaque.
    test::TempDir dir;
    test::WriteFileBytes(dir.Join("f.png"), png);
    test::Rgba decoded;
    ASSERT_TRUE(test::ReadPng(dir.Join("f.png"), &decoded));
    ASSERT_EQ(decoded.width, c.width);
    ASSERT_EQ(decoded.height, c.height);
    long wrong = 0;
    for (size_t p = 0; p < size_t(c.width) * c.height; p++) {
        for (int k = 0; k < 3; k++) wrong += decoded.pixels[4 * p + k] != rgba[4 * p + k];
        wrong += decoded.pixels[4 * p + 3] != 255;
    }
    EXPECT_EQ(wrong, 0);

    ASSERT_TRUE(encoder.Encode(rgba.data(), c.width, c.height));
    EXPECT_EQ(encoder.Bytes(), png) << "the same pixels gave other bytes";
}

INSTANTIATE_TEST_SUITE_P(Sizes, PngEncoderTest,
                         ::testing::Values(ImageCase{"OnePixel", 1, 1, true},
                                           ImageCase{"OddWidth", 7, 3, true},
                                           ImageCase{"FullFrameNoise", 720, 480, true},
                                           ImageCase{"FullFrameFlat", 720, 480, false}),
                         [](const ::testing::TestParamInfo<ImageCase> &p) {
                             return std::string(p.param.name);
                         });

} // namespace
