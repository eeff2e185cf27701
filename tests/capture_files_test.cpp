// capture_files_test.cpp - the screenshot writer and the GIF recorder, without a window:
// file names that never replace a file, PNG and GIF contents, GIF frame timing, the
// encoder falling behind, the length limit and unwritable folders.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "raylib_tools.h"
#include "test_support.h"

namespace {

// Runs the test inside a fresh working directory.
class CaptureDir : public ::testing::Test {
  protected:
    void SetUp() override
    {
        char buffer[4096];
        ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
        previous = buffer;
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
    }
    void TearDown() override
    {
        rl::ReleaseGifRecorder(); // an open recording is finished and saved
        EXPECT_EQ(chdir(previous.c_str()), 0);
    }
    // Every file in the folder, hidden temporaries included.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(dir.path))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    static constexpr int kWidth = 16;
    static constexpr int kHeight = 8;
    test::TempDir dir;
    std::string previous;
};

struct Rgb {
    uint8_t r, g, b;
};

// A frame of vertical stripes in the given colours.
std::vector<uint8_t> StripeFrame(int width, int height, const std::vector<Rgb> &colors)
{
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const Rgb &c = colors[size_t(x) * colors.size() / width];
            uint8_t *p = &rgba[(size_t(y) * width + x) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
        }
    }
    return rgba;
}

struct GifFrame {
    int delay = -1;
    std::vector<uint8_t> rgba; // decoded, alpha 255
};

// Decodes a whole GIF; false if giflib cannot read it.
bool ReadGif(const std::string &path, int *width, int *height, std::vector<GifFrame> *frames)
{
    int error = 0;
    GifFileType *gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) return false;
    bool ok = DGifSlurp(gif) == GIF_OK;
    if (ok) {
        *width = gif->SWidth;
        *height = gif->SHeight;
        for (int i = 0; i < gif->ImageCount; i++) {
            const SavedImage &image = gif->SavedImages[i];
            const ColorMapObject *map =
                image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
            GifFrame frame;
            GraphicsControlBlock control;
            if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK)
                frame.delay = control.DelayTime;
            int pixels = image.ImageDesc.Width * image.ImageDesc.Height;
            for (int p = 0; p < pixels; p++) {
                const GifColorType &c = map->Colors[image.RasterBits[p]];
                frame.rgba.insert(frame.rgba.end(), {c.Red, c.Green, c.Blue, 255});
            }
            frames->push_back(frame);
        }
    }
    DGifCloseFile(gif, &error);
    return ok;
}

std::vector<int> Delays(const std::vector<GifFrame> &frames)
{
    std::vector<int> delays;
    for (const GifFrame &f : frames) delays.push_back(f.delay);
    return delays;
}

// Records the frame at each of the times (the same picture each time) and waits
// for the file to be finished.
void Record(const std::vector<double> &times, const std::vector<uint8_t> &rgba, int width,
            int height)
{
    ASSERT_TRUE(rl::StartGifRecording(width, height));
    for (double t : times) {
        if (rl::GifFrameWanted(t)) rl::PutGifFrame(rgba.data());
    }
    rl::StopGifRecording();
    rl::FinishGifRecorder();
}

std::vector<double> Times(int count, double fps, double start = 0)
{
    std::vector<double> times;
    for (int i = 0; i < count; i++) times.push_back(start + i / fps);
    return times;
}

// ---- screenshots ---------------------------------------------------------------

TEST_F(CaptureDir, ScreenshotsTakeFreeNamesAndNeverReplaceFiles)
{
    struct Case {
        const char *name;
        std::vector<std::string> existing;
        std::vector<std::string> expected; // names of two screenshots in a row
    } cases[] = {
        {"empty folder", {}, {"screenshot000.png", "screenshot001.png"}},
        {"first name taken", {"screenshot000.png"}, {"screenshot001.png", "screenshot002.png"}},
        {"a gap is filled, then names go on upward",
         {"screenshot000.png", "screenshot001.png", "screenshot003.png"},
         {"screenshot002.png", "screenshot004.png"}},
        {"a folder holds the name",
         {"screenshot000.png/"},
         {"screenshot001.png", "screenshot002.png"}},
    };
    std::vector<uint8_t> frame = StripeFrame(kWidth, kHeight, {{200, 10, 20}, {1, 2, 3}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir.path);
        std::filesystem::create_directory(dir.path);
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
        for (const std::string &name : c.existing) {
            if (name.back() == '/')
                std::filesystem::create_directory(dir.Join(name));
            else
                test::WriteFileText(dir.Join(name), "keep me");
        }

        for (const std::string &expected : c.expected) {
            testing::internal::CaptureStdout();
            EXPECT_TRUE(rl::TakeScreenshot(frame.data(), kWidth, kHeight));
            std::string log = testing::internal::GetCapturedStdout();
            EXPECT_EQ(log, "INFO: SYSTEM: [" + expected + "] Screenshot taken successfully\n");

            test::Rgba png;
            ASSERT_TRUE(test::ReadPng(dir.Join(expected), &png)) << expected;
            EXPECT_EQ(png.width, kWidth);
            EXPECT_EQ(png.height, kHeight);
            EXPECT_EQ(png.pixels, frame);
        }
        for (const std::string &name : c.existing) {
            if (name.back() != '/') {
                EXPECT_EQ(test::ReadFileBytes(dir.Join(name)).size(), 7u);
            }
        }
        // Nothing else is left behind: no temporary files.
        EXPECT_EQ(Files().size(), c.existing.size() + c.expected.size());
    }
}

// ---- GIF recordings ------------------------------------------------------------

TEST_F(CaptureDir, GifDelaysFollowTheFramesRealTimes)
{
    // Frames 1/40 s or more after the last taken one are taken; each delay is the
    // time to the next taken frame in 1/100 s with the rounding error carried, and
    // the last frame lasts until one frame interval after the last frame seen.
    struct Case {
        const char *name;
        std::vector<double> times;
        std::vector<int> delays;
    } cases[] = {
        {"60 fps: every second frame, 3 3 4 cs", Times(12, 60), {3, 4, 3, 3, 4, 3}},
        {"60 fps from a later clock value", Times(12, 60, 12345.5), {3, 4, 3, 3, 4, 3}},
        {"30 fps: every frame", Times(6, 30), {3, 4, 3, 3, 4, 3}},
        {"slow, uneven frames", {0.0, 0.1, 0.25, 0.3}, {10, 15, 5, 5}},
        {"frames too close together are skipped", {0.0, 0.01, 0.02, 0.03, 0.04}, {3, 2}},
        {"one frame lasts one 60 fps frame", {0.0}, {2}},
    };
    std::vector<uint8_t> frame = StripeFrame(kWidth, kHeight, {{10, 20, 30}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Record(c.times, frame, kWidth, kHeight);
        std::vector<GifFrame> frames;
        int w = 0, h = 0;
        ASSERT_TRUE(ReadGif(dir.Join("screenrec000.gif"), &w, &h, &frames));
        EXPECT_EQ(Delays(frames), c.delays);
        std::filesystem::remove(dir.Join("screenrec000.gif"));
    }
}

TEST_F(CaptureDir, GifKeepsFewColoursExactlyAndCopiesEachFrame)
{
    // Two frames from one buffer that the caller overwrites in between: the recorder
    // must have copied the first. Both have few colours, so they come back exactly.
    std::vector<uint8_t> first =
        StripeFrame(kWidth, kHeight, {{20, 28, 48}, {25, 36, 62}, {72, 97, 125}, {255, 255, 255}});
    std::vector<uint8_t> second = StripeFrame(kWidth, kHeight, {{1, 2, 3}, {254, 0, 129}});
    std::vector<uint8_t> buffer = first;

    ASSERT_TRUE(rl::StartGifRecording(kWidth, kHeight));
    ASSERT_TRUE(rl::GifFrameWanted(0.0));
    rl::PutGifFrame(buffer.data());
    buffer = second;
    ASSERT_TRUE(rl::GifFrameWanted(0.05));
    rl::PutGifFrame(buffer.data());
    buffer.assign(buffer.size(), 0);
    rl::StopGifRecording();
    rl::FinishGifRecorder();

    std::vector<GifFrame> frames;
    int w = 0, h = 0;
    ASSERT_TRUE(ReadGif(dir.Join("screenrec000.gif"), &w, &h, &frames));
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].rgba, first);
    EXPECT_EQ(frames[1].rgba, second);
}

TEST_F(CaptureDir, GifWithManyColoursIsQuantizedCloseToTheFrame)
{
    // 64 × 64 distinct colours: more than a GIF palette holds, so giflib's median-cut
    // quantizer reduces them. It works on 5 bits per channel and splits boxes by
    // pixel count, so a sparse corner of the colour space can share one entry and
    // single pixels move by a few dozen levels; on average they stay close. A wrong
    // channel order or palette lookup is off by far more.
    const int size = 64;
    std::vector<uint8_t> frame(size_t(size) * size * 4);
    for (int y = 0; y < size; y++) {
        for (int x = 0; x < size; x++) {
            uint8_t *p = &frame[(size_t(y) * size + x) * 4];
            p[0] = uint8_t(x * 4), p[1] = uint8_t(y * 4), p[2] = uint8_t(255 - x * 2 - y),
            p[3] = 255;
        }
    }
    Record({0.0}, frame, size, size);
    std::vector<GifFrame> frames;
    int w = 0, h = 0;
    ASSERT_TRUE(ReadGif(dir.Join("screenrec000.gif"), &w, &h, &frames));
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_EQ(frames[0].rgba.size(), frame.size());
    int worst = 0;
    double total = 0;
    for (size_t i = 0; i < frame.size(); i++) {
        if (i % 4 == 3) continue; // alpha
        int d = std::abs(int(frames[0].rgba[i]) - int(frame[i]));
        worst = std::max(worst, d);
        total += d;
    }
    EXPECT_LE(worst, 64);
    EXPECT_LE(total / double(frame.size() / 4 * 3), 8.0);
}

TEST_F(CaptureDir, GifDropsFramesWhenTheEncoderFallsBehind)
{
    // Frames of many colours (median cut: slow to encode) handed over far faster than
    // real time fill the ring. A frame that is due (1/40 s after the last one taken,
    // so every second frame at 60 fps) but finds the ring full is dropped, not waited
    // for, and the next frame is taken in its place. Frames go on until one was
    // dropped and at least two seconds ran, ending on a whole second.
    const int size = 256;
    std::vector<uint8_t> frame(size_t(size) * size * 4);
    for (int y = 0; y < size; y++) {
        for (int x = 0; x < size; x++) {
            uint8_t *p = &frame[(size_t(y) * size + x) * 4];
            p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = uint8_t(x ^ y), p[3] = 255;
        }
    }
    testing::internal::CaptureStdout();
    ASSERT_TRUE(rl::StartGifRecording(size, size));
    int taken = 0, dropped = 0, lastTaken = -2, n = 0;
    for (; n < 600; n++) {
        if (n >= 120 && n % 60 == 0 && dropped > 0) break;
        const bool due = n - lastTaken >= 2;
        if (rl::GifFrameWanted(n / 60.0)) {
            EXPECT_TRUE(due) << "frame " << n << " taken too soon";
            rl::PutGifFrame(frame.data());
            taken++;
            lastTaken = n;
        } else if (due) {
            dropped++;
        }
    }
    rl::StopGifRecording();
    rl::FinishGifRecorder();
    std::string log = testing::internal::GetCapturedStdout();
    ASSERT_GT(dropped, 0) << "no frame was dropped in " << n << " frames handed over at once";

    std::vector<GifFrame> frames;
    int w = 0, h = 0;
    ASSERT_TRUE(ReadGif(dir.Join("screenrec000.gif"), &w, &h, &frames));
    EXPECT_EQ(int(frames.size()), taken);
    // The kept frames' delays still add up to the whole span: n frames of 1/60 s.
    int total = 0;
    for (int d : Delays(frames)) total += d;
    EXPECT_EQ(total, n * 100 / 60);
    EXPECT_NE(log.find("INFO: SYSTEM: GIF recording dropped " + std::to_string(dropped) +
                       " frames the encoder could not keep up with"),
              std::string::npos)
        << log;
    char saved[128];
    std::snprintf(saved, sizeof saved, "(%d frames, %.2f s)", taken, n / 60.0);
    EXPECT_NE(log.find(std::string("INFO: SYSTEM: [screenrec000.gif] Animated GIF recording "
                                   "saved ") +
                       saved),
              std::string::npos)
        << log;
}

TEST_F(CaptureDir, GifRecordingStopsByItselfAfterSixtySeconds)
{
    std::vector<uint8_t> frame = StripeFrame(kWidth, kHeight, {{1, 1, 1}});
    testing::internal::CaptureStdout();
    ASSERT_TRUE(rl::StartGifRecording(kWidth, kHeight));
    int frameIndex = 0;
    for (; frameIndex < 61 * 60 && rl::IsGifRecording(); frameIndex++) {
        if (rl::GifFrameWanted(frameIndex / 60.0)) rl::PutGifFrame(frame.data());
    }
    rl::FinishGifRecorder();
    std::string log = testing::internal::GetCapturedStdout();

    EXPECT_EQ(frameIndex, 60 * 60 + 1); // the frame at 60 s ends it
    EXPECT_NE(log.find("INFO: SYSTEM: GIF recording reached its 60 s limit"), std::string::npos);
    std::vector<GifFrame> frames;
    int w = 0, h = 0;
    ASSERT_TRUE(ReadGif(dir.Join("screenrec000.gif"), &w, &h, &frames));
    // The encoder may have dropped frames on a busy machine; the length is exact.
    EXPECT_LE(frames.size(), 1800u);
    int total = 0;
    for (int d : Delays(frames)) total += d;
    EXPECT_EQ(total, 6000);
}

TEST_F(CaptureDir, GifNamesNeverReplaceFilesAndLeaveNoTemporaries)
{
    test::WriteFileText(dir.Join("screenrec000.gif"), "keep me");
    std::vector<uint8_t> frame = StripeFrame(kWidth, kHeight, {{5, 6, 7}});

    testing::internal::CaptureStdout();
    ASSERT_TRUE(rl::StartGifRecording(kWidth, kHeight));
    ASSERT_TRUE(rl::GifFrameWanted(1.0));
    rl::PutGifFrame(frame.data());
    // A file that appears under the announced name while recording is kept too.
    test::WriteFileText(dir.Join("screenrec001.gif"), "mine too");
    rl::StopGifRecording();
    rl::FinishGifRecorder();
    std::string log = testing::internal::GetCapturedStdout();

    EXPECT_NE(log.find("INFO: SYSTEM: [screenrec001.gif] Animated GIF recording started"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("INFO: SYSTEM: [screenrec002.gif] Animated GIF recording saved"),
              std::string::npos)
        << log;
    EXPECT_EQ(test::ReadFileBytes(dir.Join("screenrec000.gif")).size(), 7u);
    EXPECT_EQ(test::ReadFileBytes(dir.Join("screenrec001.gif")).size(), 8u);
    EXPECT_EQ(Files(), (std::vector<std::string>{"screenrec000.gif", "screenrec001.gif",
                                                 "screenrec002.gif"}));
}

// ---- unwritable folders ----------------------------------------------------------

TEST_F(CaptureDir, AnUnwritableFolderGivesAWarningAndNoFile)
{
    // The working directory is removed while we stand in it: nothing can be
    // created there, not even by root (who ignores permission bits), and no
    // privileges or special file systems are needed to set it up.
    ASSERT_EQ(rmdir(dir.path.c_str()), 0);
    std::vector<uint8_t> frame = StripeFrame(kWidth, kHeight, {{5, 6, 7}});

    testing::internal::CaptureStdout();
    EXPECT_FALSE(rl::TakeScreenshot(frame.data(), kWidth, kHeight));
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(log.rfind("WARNING: SYSTEM: Failed to save screenshot: ", 0), 0u) << log;
    // The folder has no path left to name.
    const std::string removed = " (in the working folder)\n";
    EXPECT_EQ(log.substr(log.size() - std::min(log.size(), removed.size())), removed) << log;

    testing::internal::CaptureStdout();
    EXPECT_FALSE(rl::StartGifRecording(kWidth, kHeight));
    log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(log.rfind("WARNING: SYSTEM: Failed to start GIF recording: ", 0), 0u) << log;
    EXPECT_EQ(log.substr(log.size() - std::min(log.size(), removed.size())), removed) << log;
    EXPECT_FALSE(rl::IsGifRecording());
    EXPECT_FALSE(rl::GifFrameWanted(0.0));

    std::filesystem::create_directory(dir.path); // for TempDir's clean-up
}

} // namespace
