// reliability_fixtures.h - damaged and hostile asset files, made in memory: PNG
// headers with absurd sizes, image fonts that break the layout, OGG files with a
// corrupt page, and a reader for the wave files OpenAL Soft's wave output writes.
#ifndef RELIABILITY_FIXTURES_H
#define RELIABILITY_FIXTURES_H

#include <cstdint>
#include <string>
#include <vector>

#include "test_support.h"

namespace rel {

using Bytes = std::vector<uint8_t>;

// Bytes from a fixed-seed generator: the same on every run.
Bytes RandomBytes(size_t count, uint32_t seed);

// The first half of the bytes.
Bytes Truncated(const Bytes &bytes);

// A PNG whose IHDR claims width × height pixels (8-bit RGBA), with valid chunk
// CRCs, followed by a tiny IDAT and IEND. Nothing near that size is stored.
Bytes PngClaimingSize(uint32_t width, uint32_t height);

// Image fonts that break the layout (key colour magenta).
test::Rgba FontWithoutKeyPixels();    // no key pixel at all: the glyph height never ends
test::Rgba FontWithUnendedGlyphRow(); // the first glyph row runs into the right edge
test::Rgba FontOfKeyPixelsOnly();     // no glyph at all
// A well-formed font of `glyphs` solid white glyphs, 6 wide and `height` high, gap 1:
// too few for the scroll text when glyphs < 58.
test::Rgba FontWithFewGlyphs(int glyphs, int height);

// The OGG file with the body of one audio page (the first that starts past a third
// of the file) overwritten, so its checksum fails. Empty if no such page is found.
Bytes OggWithCorruptPage(const Bytes &ogg);

// Samples of a wave file written by OpenAL Soft (16-bit integer or 32-bit float),
// scaled to -1..1. The data chunk is read to the end of the file, since the writer's
// header may not hold its final size. False if the file is not such a wave file.
bool ReadWaveSamples(const std::string &path, std::vector<float> *samples);

} // namespace rel

#endif
