// audio_load_test.cpp - LoadSound and the decoder beneath it: formats, damaged files,
// limits, channel folding.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include "audio_fixtures.h"
#include "ogg_decode/ogg_decode.h"
#include "raylib_tools.h"
#include "test_support.h"

namespace {

using audio_test::EncodeOgg;
using audio_test::Sine;
using Bytes = std::vector<uint8_t>;

void OpenDeviceOnce()
{
    static bool open = false;
    if (!open) InitAudioDevice(); // the null output (ALSOFT_DRIVERS=null)
    open = true;
}

struct Loaded {
    Sound sound{};
    std::string log;
};

Loaded Load(const std::string &path)
{
    OpenDeviceOnce();
    audio_test::StdoutCapture capture;
    capture.Begin();
    Loaded l;
    l.sound = LoadSound(path.c_str());
    l.log = capture.End();
    return l;
}

// Lines of log that start with "WARNING: ".
std::vector<std::string> Warnings(const std::string &log)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < log.size()) {
        size_t end = log.find('\n', at);
        if (end == std::string::npos) end = log.size();
        std::string line = log.substr(at, end - at);
        if (line.rfind("WARNING: ", 0) == 0) lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

const Bytes &HalfSecondStereo()
{
    static const Bytes bytes = EncodeOgg(44100, 2, 22050, Sine(440, 44100, 0.5f));
    return bytes;
}

// 1.5 s of a tone with noise: many audio pages, so one can be lost or cut.
constexpr long NOISY_FRAMES = 66150;
const Bytes &NoisyStereo()
{
    static const Bytes bytes = EncodeOgg(44100, 2, NOISY_FRAMES, [](long i, int ch) {
        unsigned h = unsigned(i * 2 + ch) * 2654435761u;
        return float(0.3 * std::sin(2 * M_PI * 440.0 * double(i) / 44100) +
                     0.2 * (double(h >> 8) / double(1u << 24) - 0.5));
    });
    return bytes;
}

// Sets the granule position of the last page (the claimed length), keeping the CRC valid.
Bytes ClaimLength(Bytes ogg, long long frames)
{
    size_t at = audio_test::PageOffsets(ogg).back();
    for (int b = 0; b < 8; b++) ogg[at + 6 + b] = uint8_t(frames >> (8 * b));
    ogg_page page;
    page.header = &ogg[at];
    page.header_len = 27 + ogg[at + 26];
    page.body = &ogg[at + page.header_len];
    page.body_len = long(ogg.size() - at) - page.header_len;
    ogg_page_checksum_set(&page);
    return ogg;
}

// Damages the body of a page in the middle of the audio, so its CRC fails.
Bytes CorruptMiddlePage(Bytes ogg)
{
    std::vector<size_t> pages = audio_test::PageOffsets(ogg);
    size_t at = pages[std::max<size_t>(3, pages.size() / 2)]; // past the header pages
    size_t body = at + 27 + ogg[at + 26];
    for (size_t i = 0; i < 16; i++) ogg[body + 10 + i] ^= 0x5a;
    return ogg;
}

double Peak(const float *samples, unsigned frames, int channel)
{
    double peak = 0;
    for (unsigned i = 0; i < frames; i++)
        peak = std::max(peak, double(std::fabs(samples[2 * i + channel])));
    return peak;
}

struct LoadCase {
    const char *name;
    std::function<Bytes()> bytes; // null: the file does not exist
    bool loads;
    long frames;         // expected frames when loaded, -1: fewer than the undamaged NOISY_FRAMES
    long tolerance;      // frames
    const char *warning; // part of the one expected WARNING line, or null for none
};

TEST(LoadSound, FilesOfEveryKind)
{
    const LoadCase cases[] = {
        {"stereo44k.ogg", [] { return HalfSecondStereo(); }, true, 22050, 0, nullptr},
        // One frame either way for the rate conversion's rounding.
        {"mono22k.ogg", [] { return EncodeOgg(22050, 1, 11025, Sine(440, 22050, 0.5f)); }, true,
         22050, 1, nullptr},
        {"long.ogg", [] { return EncodeOgg(8000, 1, 8000 * 11, Sine(200, 8000, 0.1f), 0.0f); },
         true, 44100 * 11, 1, "more than 10 s"},
        {"missing.ogg", nullptr, false, 0, 0, "Failed to open file"},
        {"empty.ogg", [] { return Bytes(); }, false, 0, 0, "Not a readable OGG Vorbis file"},
        {"garbage.ogg",
         [] {
             Bytes b(4096);
             for (size_t i = 0; i < b.size(); i++) b[i] = uint8_t(i * 2654435761u >> 13);
             return b;
         },
         false, 0, 0, "Not a readable OGG Vorbis file"},
        {"cut_in_headers.ogg",
         [] { return Bytes(HalfSecondStereo().begin(), HalfSecondStereo().begin() + 200); }, false,
         0, 0, "Not a readable OGG Vorbis file"},
        {"cut_in_audio.ogg",
         [] {
             // Ends halfway through the second-to-last audio page.
             const Bytes &b = NoisyStereo();
             std::vector<size_t> pages = audio_test::PageOffsets(b);
             size_t cut = (pages[pages.size() - 2] + pages.back()) / 2;
             return Bytes(b.begin(), b.begin() + long(cut));
         },
         true, -1, 0, "truncated"},
        {"corrupt_page.ogg", [] { return CorruptMiddlePage(NoisyStereo()); }, true, -1, 0,
         "Damaged data"},
        {"claims_an_hour.ogg", [] { return ClaimLength(NoisyStereo(), 44100LL * 3600); }, false, 0,
         0, "longer than 10 minutes"},
    };

    test::TempDir dir;
    for (const LoadCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.Join(c.name);
        if (c.bytes) test::WriteFileBytes(path, c.bytes());
        Loaded l = Load(path);
        std::vector<std::string> warnings = Warnings(l.log);

        if (c.warning) {
            ASSERT_EQ(warnings.size(), 1u) << l.log;
            EXPECT_NE(warnings[0].find(path), std::string::npos) << warnings[0];
            EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
        } else {
            EXPECT_TRUE(warnings.empty()) << l.log;
        }

        const unsigned frames = l.sound.sampleCount / 2;
        if (!c.loads) {
            EXPECT_EQ(l.sound.sampleCount, 0u);
            EXPECT_EQ(l.sound.stream.buffer, nullptr);
            EXPECT_FALSE(IsSoundPlaying(l.sound));
            PlaySound(l.sound); // does nothing
            EXPECT_FALSE(IsSoundPlaying(l.sound));
            UnloadSound(l.sound); // skipped
            continue;
        }
        ASSERT_NE(l.sound.stream.buffer, nullptr);
        EXPECT_EQ(l.sound.stream.sampleRate, 44100u);
        EXPECT_EQ(l.sound.stream.sampleSize, 32u);
        EXPECT_EQ(l.sound.stream.channels, 2u);
        if (c.frames >= 0) {
            EXPECT_NEAR(double(frames), double(c.frames), double(c.tolerance));
        } else {
            EXPECT_GT(frames, 0u);
            EXPECT_LT(frames, unsigned(NOISY_FRAMES));
        }
        UnloadSound(l.sound);
    }
}

TEST(LoadSound, SignalSurvivesDecodeAndConversion)
{
    // A 440 Hz sine at 0.5 from a mono 22050 Hz file: both channels equal, its level
    // kept (within the codec's error) and its pitch kept (zero crossings over 0.5 s).
    test::TempDir dir;
    const std::string path = dir.Join("mono.ogg");
    test::WriteFileBytes(path, EncodeOgg(22050, 1, 11025, Sine(440, 22050, 0.5f)));
    rl::DecodedSound decoded;
    ASSERT_TRUE(rl::DecodeOggFile(path.c_str(), &decoded));
    const float *s = decoded.samples.data();
    const unsigned frames = decoded.frames;
    int crossings = 0;
    for (unsigned i = 0; i < frames; i++) {
        ASSERT_EQ(s[2 * i], s[2 * i + 1]) << i;
        if (i > 0 && (s[2 * i - 2] < 0) != (s[2 * i] < 0)) crossings++;
    }
    EXPECT_NEAR(Peak(s, frames, 0), 0.5, 0.05);
    EXPECT_NEAR(crossings, 440, 3);
}

struct FoldCase {
    int channels;
    int active;  // the one channel that carries the tone, in Vorbis order
    double left; // its expected weight on each side
    double right;
};

TEST(LoadSound, FoldsManyChannelsToStereo)
{
    const double h = 0.70710678;
    // The LFE is checked in the 8-channel layout: libvorbisenc's 6-channel set-up leaks.
    const FoldCase cases[] = {
        {3, 0, 1 / (1 + h), 0},           // left
        {3, 1, h / (1 + h), h / (1 + h)}, // centre
        {4, 3, 0, h / (1 + h)},           // rear right
        {5, 4, 0, h / (1 + 2 * h)},       // rear right
        {8, 0, 1 / (1 + 3 * h), 0},       // front left
        {8, 7, 0, 0},                     // LFE: dropped
    };
    test::TempDir dir;
    for (const FoldCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, active " << c.active);
        const std::string path = dir.Join("fold.ogg");
        audio_test::Signal tone = Sine(440, 44100, 0.5f);
        test::WriteFileBytes(path, EncodeOgg(44100, c.channels, 22050, [&](long i, int ch) {
                                 return ch == c.active ? tone(i, ch) : 0.0f;
                             }));
        rl::DecodedSound decoded;
        ASSERT_TRUE(rl::DecodeOggFile(path.c_str(), &decoded));
        // Codec error at quality 0.4 stays within a few percent of full scale.
        EXPECT_NEAR(Peak(decoded.samples.data(), decoded.frames, 0), 0.5 * c.left, 0.03);
        EXPECT_NEAR(Peak(decoded.samples.data(), decoded.frames, 1), 0.5 * c.right, 0.03);
    }
}

} // namespace
