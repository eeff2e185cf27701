// assets_files_test.cpp - the committed asset files: the generator makes them again
// byte for byte, and each has the layout the intro relies on. Needs no display.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "image_font/image_font_layout.h"
#include "process.h"
#include "raylib_tools.h"
#include "scene_tables.h"
#include "test_support.h"

namespace {

using tables::kBackdrop;

// Compares all four bytes, alpha included, so a clear pixel that happens to carry the backdrop's
// RGB does not count as backdrop.
bool Same(const uint8_t *p, Color c)
{
    return p[0] == c.r && p[1] == c.g && p[2] == c.b && p[3] == c.a;
}

// A failed read only records a non-fatal failure and still returns, so each caller asserts on the
// image size before it reads any pixel.
test::Rgba LoadCommitted(const std::string &relative)
{
    test::Rgba image;
    EXPECT_TRUE(test::ReadPng(test::SourcePath(relative), &image)) << relative;
    return image;
}

// Runs the generator into a fresh temporary folder and compares each of the six intro assets with
// the committed copy; the empty check matters because an empty output would otherwise equal an
// empty committed file.
TEST(AssetGenerator, ReproducesTheCommittedFilesByteForByte)
{
    test::TempDir dir;
    std::string output;
    test::ExitStatus status = test::RunCommand({MAKE_ASSETS_PATH, dir.path}, 120, &output);
    ASSERT_TRUE(status.Exited(0)) << status.Describe() << "\n" << output;
    for (const char *file : {"gfx/colormask.fs", "gfx/actors.png", "gfx/kob.png", "gfx/mask.png",
                             "gfx/16x_bubble.png", "sfx/100.ogg"}) {
        std::vector<uint8_t> made = test::ReadFileBytes(dir.Join(file));
        std::vector<uint8_t> committed = test::ReadFileBytes(test::SourcePath(file));
        EXPECT_FALSE(made.empty()) << file;
        EXPECT_TRUE(made == committed) << file << " differs from the generator's output";
    }
}

// With no folder argument the generator must end normally with a nonzero code; a crash fails this
// test because status.exited must also hold.
TEST(AssetGenerator, RefusesAMissingOutputFolderArgument)
{
    test::ExitStatus status = test::RunCommand({MAKE_ASSETS_PATH}, 60);
    EXPECT_TRUE(status.exited && status.code != 0) << status.Describe();
}

// ---- gfx/mask.png -------------------------------------------------------------------

// The source rectangle of letter k in whole pixels.
struct LetterBox {
    int x, y, width, height;
};
// Truncates each float field of the table's source rectangle with int(), so the boxes match the
// whole-pixel regions drawn from the mask.
LetterBox Letter(int k)
{
    const Rectangle &r = tables::kLetters[k].source;
    return {int(r.x), int(r.y), int(r.width), int(r.height)};
}

// Half-open test: a box covers x from b.x up to but not including b.x + width, and the same for y.
bool InAnyLetterBox(int x, int y)
{
    for (int k = 0; k < 3; k++) {
        const LetterBox b = Letter(k);
        if (x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height) return true;
    }
    return false;
}

TEST(LetterMask, Is320By70WithHardEdgesAndBackdropOutsideTheBoxes)
{
    // Asserts inside the pixel loops stop at the first bad pixel instead of reporting thousands.
    test::Rgba mask = LoadCommitted("gfx/mask.png");
    ASSERT_EQ(mask.width, 320);
    ASSERT_EQ(mask.height, 70); // the letters rest at 96 - 70 / 2 = 61
    for (int y = 0; y < mask.height; y++) {
        for (int x = 0; x < mask.width; x++) {
            const uint8_t *p = mask.At(x, y);
            ASSERT_TRUE(p[3] == 0 || p[3] == 255)
                << "alpha " << int(p[3]) << " at " << x << "," << y;
            if (!InAnyLetterBox(x, y)) {
                ASSERT_TRUE(Same(p, kBackdrop)) << x << "," << y;
            }
        }
    }
    // The intro's masking rectangle covers the third box's first column: nothing there.
    for (int y = 0; y < mask.height; y++) EXPECT_TRUE(Same(mask.At(221, y), kBackdrop)) << y;
}

// Sorts every pixel inside a box into one of three kinds: fully clear (the cut-out), exactly
// backdrop, or anything else (the rim).
TEST(LetterMask, EachLetterIsATransparentCutOutRimmedInLighterTones)
{
    test::Rgba mask = LoadCommitted("gfx/mask.png");
    ASSERT_EQ(mask.width, 320);
    for (int letter = 0; letter < 3; letter++) {
        const LetterBox b = Letter(letter);
        SCOPED_TRACE(testing::Message() << "letter " << letter + 1);
        int transparent = 0, backdrop = 0, rim = 0;
        for (int y = b.y; y < b.y + b.height; y++) {
            for (int x = b.x; x < b.x + b.width; x++) {
                const uint8_t *p = mask.At(x, y);
                if (p[3] == 0) {
                    transparent++;
                    // The cut-out stays inside its box, and the rim separates it from the
                    // backdrop everywhere, so the shader never opens it onto the tiles.
                    ASSERT_TRUE(x > b.x && x < b.x + b.width - 1 && y > b.y &&
                                y < b.y + b.height - 1)
                        << "cut-out touches the box edge at " << x << "," << y;
                    // The bounds assert just above keeps x ± 1 and y ± 1 inside the box, so these
                    // four lookups (left, right, up, down) never leave the image; diagonal contact
                    // with the backdrop is not checked.
                    const int nx[4] = {x - 1, x + 1, x, x}, ny[4] = {y, y, y - 1, y + 1};
                    for (int k = 0; k < 4; k++)
                        ASSERT_FALSE(Same(mask.At(nx[k], ny[k]), kBackdrop))
                            << "cut-out meets the backdrop at " << x << "," << y;
                } else if (Same(p, kBackdrop)) {
                    backdrop++;
                } else {
                    rim++;
                }
            }
        }
        // A bold letter: a large share of its box, with backdrop left around it.
        EXPECT_GT(transparent, b.width * b.height / 4);
        // For a 101 × 69 box the cut-out would need more than 6969 / 4 = 1742 clear pixels, using
        // integer division.
        EXPECT_GT(backdrop, 0);
        EXPECT_GT(rim, 0);
    }
}

// ---- gfx/actors.png -----------------------------------------------------------------

TEST(ActorSheet, HoldsTwoOpaqueFiguresOnATransparentBackground)
{
    // Only the first 16 × 10 pixels are checked: the two 8 × 10 cells that DrawActor picks with
    // frame * 8.
    test::Rgba sheet = LoadCommitted("gfx/actors.png");
    ASSERT_GE(sheet.width, 16);
    ASSERT_GE(sheet.height, 10);
    // Raw RGBA bytes of each cell, kept so that the two walk cells can be compared as pictures at
    // the end.
    std::vector<uint8_t> cells[2];
    for (int cell = 0; cell < 2; cell++) {
        SCOPED_TRACE(cell);
        int opaque = 0, transparent = 0, opaqueOnBottomRow = 0;
        for (int y = 0; y < 10; y++) {
            for (int x = cell * 8; x < cell * 8 + 8; x++) {
                const uint8_t *p = sheet.At(x, y);
                ASSERT_TRUE(p[3] == 0 || p[3] == 255) << x << "," << y;
                (p[3] == 255 ? opaque : transparent)++;
                // DrawActor's origin {4, 10} puts the cell's bottom edge on the foot point, so an
                // empty bottom row would float the figure above its ground.
                if (p[3] == 255 && y == 9) opaqueOnBottomRow++;
                cells[cell].insert(cells[cell].end(), p, p + 4);
            }
        }
        EXPECT_GT(opaque, 20);
        EXPECT_GT(transparent, 0);
        EXPECT_GT(opaqueOnBottomRow, 0) << "the figure stands on the cell's bottom edge";
        // The cell's top-left pixel must be clear.
        EXPECT_EQ(sheet.At(cell * 8, 0)[3], 0) << "background corner";
    }
    EXPECT_NE(cells[0], cells[1]) << "the two walk cells are the same picture";
}

// ---- gfx/16x_bubble.png -------------------------------------------------------------

TEST(BubbleFont, ParsesTo16By16GlyphsFromSpaceOn)
{
    test::Rgba font = LoadCommitted("gfx/16x_bubble.png");
    ASSERT_GT(font.width, 0);
    auto layout = std::make_unique<rl::ImageFontLayout>();
    ASSERT_TRUE(rl::ParseImageFont(font.pixels.data(), font.width, font.height,
                                   Color{255, 0, 255, 255}, layout.get()))
        << layout->problem;
    EXPECT_STREQ(layout->problem, "");
    EXPECT_EQ(layout->gapX, 1);
    EXPECT_EQ(layout->gapY, 1);
    EXPECT_EQ(layout->glyphHeight, 16); // the font's baseSize
    // 'Z' - 32 + 1 = 59 glyphs, codes 32 through 90, enough for every character the scroll text
    // uses; glyphs[i] holds code 32 + i.
    ASSERT_GE(layout->glyphCount, 'Z' - 32 + 1);
    for (int i = 0; i < layout->glyphCount; i++) {
        EXPECT_EQ(layout->glyphs[i].width, 16) << "code " << 32 + i;
        EXPECT_EQ(layout->glyphs[i].height, 16) << "code " << 32 + i;
    }

    // Counts non-clear pixels in a code's glyph box, indexed by code - 32; valid only for codes
    // the check on glyphCount above guarantees, which the used set stays within.
    auto opaquePixels = [&](int code) {
        const rl::GlyphBox &g = layout->glyphs[code - 32];
        int count = 0;
        for (int y = g.y; y < g.y + g.height; y++)
            for (int x = g.x; x < g.x + g.width; x++) count += font.At(x, y)[3] != 0;
        return count;
    };
    EXPECT_EQ(opaquePixels(' '), 0) << "the space is an empty box";
    // Every character the scroll text can use is drawn.
    std::string used = "-.0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (char c : used) EXPECT_GT(opaquePixels(c), 20) << "glyph '" << c << "'";
}

// ---- sfx/100.ogg --------------------------------------------------------------------

TEST(Music, DecodesToAShortStereoLoopThatPeaksBelowMinusOneDecibel)
{
    OggVorbis_File file;
    // ov_fopen returns 0 on success; ov_info with -1 describes the whole stream.
    ASSERT_EQ(ov_fopen(test::SourcePath("sfx/100.ogg").c_str(), &file), 0);
    vorbis_info *info = ov_info(&file, -1);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->channels, 2);
    EXPECT_EQ(info->rate, 44100);
    // ov_pcm_total counts frames per channel, so at 44100 Hz the bounds mean more than 5 and at
    // most 10 seconds (220500 < frames ≤ 441000).
    ogg_int64_t frames = ov_pcm_total(&file, -1);
    EXPECT_GT(frames, 44100 * 5);
    EXPECT_LE(frames, 44100 * 10);

    std::vector<float> samples; // interleaved
    samples.reserve(size_t(frames) * 2);
    for (;;) {
        float **pcm = nullptr;
        int section = 0;
        // Returns up to 4096 frames as pcm[channel][i]; a negative result is a decoding error and
        // 0 is the end of the stream. Both channels are interleaved into samples.
        long n = ov_read_float(&file, &pcm, 4096, &section);
        ASSERT_GE(n, 0) << "decoding error";
        if (n == 0) break;
        for (long i = 0; i < n; i++) {
            samples.push_back(pcm[0][i]);
            samples.push_back(pcm[1][i]);
        }
    }
    ov_clear(&file);
    // The decoded count must equal the reported total, or the checks on the ends below would look
    // at the wrong samples.
    ASSERT_EQ(samples.size(), size_t(frames) * 2);

    float peak = 0;
    double sumSquares = 0;
    for (float s : samples) {
        peak = std::max(peak, std::fabs(s));
        sumSquares += double(s) * s;
    }
    // 0.8912509 is 10^(-1/20), the linear level of -1 dBFS; the RMS floor of 0.05 is about -26
    // dBFS.
    EXPECT_LE(peak, 0.8912509f) << "peak above -1 dBFS after decoding";
    EXPECT_GT(std::sqrt(sumSquares / samples.size()), 0.05) << "hardly audible";

    // Its first and last 16 frames are near silence (below -40 dBFS), so the restart
    // does not click. The decoder adds a little noise of its own, hence the margin.
    for (size_t i = 0; i < 32; i++) {
        // i counts interleaved samples, so 32 values cover both channels of 16 frames at each end;
        // 0.01 is the -40 dBFS level.
        EXPECT_LT(std::fabs(samples[i]), 0.01f) << "sample " << i;
        EXPECT_LT(std::fabs(samples[samples.size() - 1 - i]), 0.01f) << "sample -" << i + 1;
    }
}

} // namespace
