// reliability_assets_test.cpp - the bad-asset matrix: each of the six asset files in
// turn is replaced by something damaged, hostile or of the wrong kind, and the real
// intro must start, warn about that file, run at least 120 frames, end cleanly on
// Escape and show the effect that a missing file of that kind has.
//
// What a frame shows, and how each effect is told apart in one grab:
// - Window columns 0..39, rows 0..399 show canvas columns 0..19, which a masking
//   rectangle paints BACKDROP_COLOR in every frame. The intro's shader turns that
//   colour transparent, so the spinning tile backdrop shows there: some pixels of the
//   tile's inner colour (24, 35, 61) always fall in the strip. Through raylib's
//   default shader the strip is plain (20, 28, 48).
// - The figures are the only vivid colours above the bars (yellow, red, brown); the
//   letters, fill, masks and tiles are all blue-grey. After 120 frames some 240
//   figures walk in the band the letter boxes show.
// - Without the letter image the boxes are plain fill: each box column holds one run
//   of exactly 138 window rows (69 canvas rows) not in the tile colours, its top at
//   twice a rest position of 96 ± 30.
// - The scroller is the only vivid colour below row 400 (a full-saturation hue times
//   white glyph pixels), starting at row 425 and 2 × baseSize rows high: 32 rows with
//   the 16-pixel bubble font, 20 with the default font.
// - Sound goes to OpenAL Soft's wave writer; a file of zeros is the silent intro.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "process.h"
#include "reliability_fixtures.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using rel::Bytes;

const double kStartSeconds = 120;
const double kFrameSeconds = 60;
const double kExitSeconds = 120;

// ---- What a case should look and sound like ---------------------------------------

struct Effect {
    bool tilesThroughCanvas = true; // the intro's shader is in use
    bool figures = true;
    bool plainBoxes = false; // no letter image
    int textRows = 32;       // 2 × the font's baseSize
    bool sound = true;
};

Effect Normal()
{
    return {};
}
Effect DefaultShader()
{
    Effect e;
    e.tilesThroughCanvas = false;
    return e;
}
Effect NoFigures()
{
    Effect e;
    e.figures = false;
    return e;
}
Effect PlainBoxes()
{
    Effect e;
    e.plainBoxes = true;
    return e;
}
Effect FontRows(int rows)
{
    Effect e;
    e.textRows = rows;
    return e;
}
Effect DefaultFont()
{
    return FontRows(20);
}
Effect Silent()
{
    Effect e;
    e.sound = false;
    return e;
}

// ---- The cases -----------------------------------------------------------------------

// Writes the replacement into the working folder; `original` holds the file's bytes.
using Replace = std::function<void(const std::string &path, const Bytes &original)>;

struct Case {
    std::string name;
    std::string file; // relative to the working folder; empty: nothing replaced
    Replace replace;
    Effect effect;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

Replace Remove()
{
    return [](const std::string &path, const Bytes &) { fs::remove(path); };
}
Replace Write(Bytes bytes)
{
    return [bytes](const std::string &path, const Bytes &) { test::WriteFileBytes(path, bytes); };
}
Replace WriteText(std::string text)
{
    return [text](const std::string &path, const Bytes &) { test::WriteFileText(path, text); };
}
Replace WriteTruncated()
{
    return [](const std::string &path, const Bytes &original) {
        test::WriteFileBytes(path, rel::Truncated(original));
    };
}
Replace CopyOf(std::string sourceFile)
{
    return [sourceFile](const std::string &path, const Bytes &) {
        test::WriteFileBytes(path, test::ReadFileBytes(test::SourcePath(sourceFile)));
    };
}
Replace WritePng(test::Rgba image)
{
    return [image](const std::string &path, const Bytes &) {
        ASSERT_TRUE(test::WritePng(path, image));
    };
}
Replace WriteCorruptPage()
{
    return [](const std::string &path, const Bytes &original) {
        Bytes damaged = rel::OggWithCorruptPage(original);
        ASSERT_FALSE(damaged.empty()) << "no audio page to corrupt in " << path;
        test::WriteFileBytes(path, damaged);
    };
}

// A fragment shader that compiles but takes fragColor as a vec3, where the default
// vertex shader writes a vec4: the pair fails to link.
const char *const kUnlinkableShader = R"(#version 330
in vec2 fragTexCoord;
in vec3 fragColor;
out vec4 finalColor;
void main() { finalColor = vec4(fragColor, 1.0); }
)";
const char *const kUncompilableShader = R"(#version 330
out vec4 finalColor;
void main() { finalColor = vec4(1.0) + undeclaredValue; }
)";
const char *const kShaderWithoutMain = R"(#version 330
out vec4 finalColor;
void paint() { finalColor = vec4(1.0); }
)";

// The damage every file gets, with the effect its kind shows when unreadable.
void AddCommonCases(std::vector<Case> &cases, const std::string &stem, const std::string &file,
                    const std::string &otherKind, Effect unreadable)
{
    cases.push_back({stem + "_Missing", file, Remove(), unreadable});
    cases.push_back({stem + "_Empty", file, Write({}), unreadable});
    cases.push_back({stem + "_Truncated", file, WriteTruncated(), unreadable});
    cases.push_back(
        {stem + "_RandomBytes", file, Write(rel::RandomBytes(4096, 20211)), unreadable});
    cases.push_back({stem + "_WrongKind", file, CopyOf(otherKind), unreadable});
}

std::vector<Case> AllCases()
{
    std::vector<Case> cases;
    cases.push_back({"AllAssetsIntact", "", nullptr, Normal()});

    const std::string shader = "gfx/colormask.fs";
    AddCommonCases(cases, "colormask", shader, "gfx/kob.png", DefaultShader());
    cases.push_back({"colormask_HugePngHeader", shader, Write(rel::PngClaimingSize(100000, 100000)),
                     DefaultShader()});
    cases.push_back(
        {"colormask_FailsToCompile", shader, WriteText(kUncompilableShader), DefaultShader()});
    cases.push_back(
        {"colormask_FailsToLink", shader, WriteText(kUnlinkableShader), DefaultShader()});
    cases.push_back({"colormask_NoMain", shader, WriteText(kShaderWithoutMain), DefaultShader()});

    struct Image {
        const char *stem;
        const char *file;
        Effect unreadable;
    } images[] = {
        {"actors", "gfx/actors.png", NoFigures()},
        {"kob", "gfx/kob.png", Normal()},
        {"mask", "gfx/mask.png", PlainBoxes()},
        {"bubble", "gfx/16x_bubble.png", DefaultFont()},
    };
    for (const Image &image : images) {
        AddCommonCases(cases, image.stem, image.file, "sfx/100.ogg", image.unreadable);
        cases.push_back({std::string(image.stem) + "_HugePngHeader", image.file,
                         Write(rel::PngClaimingSize(100000, 100000)), image.unreadable});
    }

    const std::string font = "gfx/16x_bubble.png";
    cases.push_back({"bubble_NoKeyBelowFirstGlyph", font, WritePng(rel::FontWithoutKeyPixels()),
                     DefaultFont()});
    cases.push_back({"bubble_NoKeyRightOfGlyph", font, WritePng(rel::FontWithUnendedGlyphRow()),
                     DefaultFont()});
    cases.push_back(
        {"bubble_NoGlyphAtAll", font, WritePng(rel::FontOfKeyPixelsOnly()), DefaultFont()});
    // Codes 32 to 71: digits, '-', '.', '?' and A to G; later letters draw as '?'.
    cases.push_back(
        {"bubble_TooFewGlyphs", font, WritePng(rel::FontWithFewGlyphs(40, 12)), FontRows(24)});

    const std::string sound = "sfx/100.ogg";
    AddCommonCases(cases, "sound", sound, "gfx/kob.png", Silent());
    // What decodes of a damaged or truncated file is kept and played.
    for (Case &c : cases)
        if (c.name == "sound_Truncated") c.effect = Normal();
    cases.push_back(
        {"sound_HugePngHeader", sound, Write(rel::PngClaimingSize(100000, 100000)), Silent()});
    cases.push_back({"sound_CorruptPage", sound, WriteCorruptPage(), Normal()});
    return cases;
}

// ---- Looking at a frame --------------------------------------------------------------

bool IsTileColour(const uint8_t *p)
{
    return (p[0] == 20 && p[1] == 28 && p[2] == 48) || (p[0] == 24 && p[1] == 35 && p[2] == 61);
}

bool IsVivid(const uint8_t *p)
{
    const int high = std::max({p[0], p[1], p[2]}), low = std::min({p[0], p[1], p[2]});
    return high - low > 100;
}

void ExpectEffect(const test::Rgba &frame, const Effect &effect)
{
    ASSERT_EQ(frame.width, 720);
    ASSERT_EQ(frame.height, 480);

    // The left strip: tile colours only; the inner one only through the intro's shader.
    int inner = 0, foreign = 0;
    for (int y = 0; y < 400; y++)
        for (int x = 0; x < 40; x++) {
            const uint8_t *p = frame.At(x, y);
            if (!IsTileColour(p)) foreign++;
            if (p[0] == 24 && p[1] == 35 && p[2] == 61) inner++;
        }
    EXPECT_EQ(foreign, 0) << "pixels in the left strip outside the tile colours";
    if (effect.tilesThroughCanvas) {
        EXPECT_GT(inner, 0) << "no tile shows through the canvas's backdrop colour";
    } else {
        EXPECT_EQ(inner, 0) << "tiles show through the canvas: the intro's shader is in use";
    }

    int figurePixels = 0;
    for (int y = 0; y < 400; y++)
        for (int x = 0; x < 720; x++) figurePixels += IsVivid(frame.At(x, y));
    if (effect.figures) {
        EXPECT_GT(figurePixels, 0) << "no walking figure is seen";
    } else {
        EXPECT_EQ(figurePixels, 0) << "figures are drawn without an actor sheet";
    }

    if (effect.plainBoxes) {
        // Canvas column 50 (or 48) of each box, doubled.
        for (int column : {140, 362, 576}) {
            int top = -1, length = 0, runs = 0;
            for (int y = 0; y < 400; y++) {
                const bool inBox = !IsTileColour(frame.At(column, y));
                const bool above = y > 0 && !IsTileColour(frame.At(column, y - 1));
                if (inBox && !above) {
                    runs++;
                    top = y;
                }
                length += inBox;
            }
            EXPECT_EQ(runs, 1) << "column " << column;
            EXPECT_EQ(length, 138) << "column " << column;
            EXPECT_EQ(top % 2, 0) << "column " << column;
            EXPECT_GE(top, 2 * 66) << "column " << column;
            EXPECT_LE(top, 2 * 126) << "column " << column;
        }
    }

    int firstTextRow = -1, lastTextRow = -1;
    for (int y = 400; y < 480; y++)
        for (int x = 0; x < 720; x++)
            if (IsVivid(frame.At(x, y))) {
                if (firstTextRow < 0) firstTextRow = y;
                lastTextRow = y;
            }
    ASSERT_GE(firstTextRow, 0) << "no scroll text is seen";
    EXPECT_GE(firstTextRow, 425);
    // Glyph art need not reach a glyph's bottom row, but it reaches its lower half.
    const int bottom = 425 + effect.textRows - 1;
    EXPECT_LE(lastTextRow, bottom) << "text taller than " << effect.textRows << " rows";
    EXPECT_GT(lastTextRow, bottom - effect.textRows / 2)
        << "text shorter than " << effect.textRows << " rows";
}

// ---- Running one case ----------------------------------------------------------------

class BadAsset : public ::testing::TestWithParam<Case> {};

TEST_P(BadAsset, IntroRunsWarnsAndShowsTheEffect)
{
    ASSERT_TRUE(test::HaveDisplay()) << "needs an X display: run the tests under xvfb-run";
    const Case &c = GetParam();

    test::TempDir dir;
    const std::string work = dir.Join("work");
    fs::create_directories(work);
    for (const char *folder : {"gfx", "sfx"})
        fs::copy(test::SourcePath(folder), work + "/" + folder);
    if (!c.file.empty()) {
        const std::string path = work + "/" + c.file;
        ASSERT_NO_FATAL_FAILURE(c.replace(path, test::ReadFileBytes(path)));
    }

    // Sound goes to a wave file instead of the null output.
    const std::string wave = dir.Join("sound.wav");
    test::WriteFileText(dir.Join("alsoft.conf"), "[general]\ndrivers = wave\nchannels = stereo\n"
                                                 "sample-type = float32\n[wave]\nfile = " +
                                                     wave + "\n");
    test::ProcessOptions options;
    options.argv = {test::BinaryPath("intro")};
    options.workingDir = work;
    options.env = {{"ALSOFT_DRIVERS", "", true},
                   {"ALSOFT_CONF", dir.Join("alsoft.conf")},
                   {"MESA_SHADER_CACHE_DISABLE", "true"}};
    test::Process intro;
    ASSERT_TRUE(intro.Start(options)) << intro.Error();
    auto log = [&] { return "--- stdout:\n" + intro.Stdout() + "--- stderr:\n" + intro.Stderr(); };

    const test::WindowId window = test::WaitForWindowOfPid(intro.Pid(), kStartSeconds);
    ASSERT_NE(window, 0u) << "no window appeared\n" << log();
    // Each pass waits for a swap that replaces a marker: 120 frames shown at least.
    for (int frame = 0; frame < 120; frame++)
        ASSERT_TRUE(test::WaitForNewFrame(window, kFrameSeconds)) << "frame " << frame << "\n"
                                                                  << log();
    test::Rgba frame;
    ASSERT_TRUE(test::GrabWindow(window, &frame, kFrameSeconds)) << log();
    ASSERT_TRUE(test::SendKeys(window, "Escape"));

    const test::ExitStatus status = intro.Wait(kExitSeconds);
    ASSERT_TRUE(status.Exited(0)) << status.Describe() << "\n" << log();

    const std::vector<std::string> lines = intro.StdoutLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "INFO: Initializing raylib 3.5");
    EXPECT_EQ(lines.back(), "INFO: Window closed successfully");
    bool warned = false;
    for (const std::string &line : lines) {
        EXPECT_NE(line.rfind("ERROR: ", 0), 0u) << line;
        EXPECT_NE(line.rfind("FATAL: ", 0), 0u) << line;
        const bool warning = line.rfind("WARNING: ", 0) == 0;
        if (c.file.empty()) {
            EXPECT_FALSE(warning) << line;
        }
        warned = warned || (warning && line.find(c.file) != std::string::npos);
    }
    if (!c.file.empty()) {
        EXPECT_TRUE(warned) << "no WARNING names " << c.file << "\n" << log();
    }

    ExpectEffect(frame, c.effect);
    if (HasFailure()) {
        const std::string saved = fs::absolute("reliability_" + c.name + ".png").string();
        test::WritePng(saved, frame);
        ADD_FAILURE() << "frame saved as " << saved << "\n" << log();
    }

    std::vector<float> samples;
    ASSERT_TRUE(rel::ReadWaveSamples(wave, &samples)) << "no wave output at " << wave;
    float peak = 0;
    for (float s : samples) peak = std::max(peak, std::abs(s));
    EXPECT_FALSE(samples.empty());
    if (c.effect.sound) {
        EXPECT_GT(peak, 0.01f) << "silent";
    } else {
        EXPECT_EQ(peak, 0.0f) << "sound plays";
    }
}

INSTANTIATE_TEST_SUITE_P(Matrix, BadAsset, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<Case> &param) {
                             return param.param.name;
                         });

} // namespace
