// capture_keys_test.cpp - F12 and Ctrl+F12 on a real window under Xvfb, pressed with
// xdotool: screenshots equal the frame read back through SetFrameReadback, a GIF holds
// the frames its span and the frame policy give, and an unwritable working directory
// costs a WARNING while the frames go on.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "process.h"
#include "raylib_tools.h"
#include "test_support.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr const char *kTitle = "capture keys test window";
constexpr Color kBoxColor = {250, 200, 10, 255};

// What the readback hook last saw.
struct Readback {
    std::vector<uint8_t> pixels;
    int calls = 0;
    int width = 0;
    int height = 0;
};

void OnFrame(const unsigned char *rgba, int width, int height, void *user)
{
    Readback *r = static_cast<Readback *>(user);
    r->pixels.assign(rgba, rgba + size_t(width) * height * 4);
    r->width = width;
    r->height = height;
    r->calls++;
}

// The picture of frame n: a background that changes every frame and a box that moves.
Color Background(int n)
{
    return Color{(unsigned char)(n % 256), 40, 80, 255};
}
int BoxX(int n)
{
    return 10 + n % 200;
}

// Collects stdout while frames run; Poll() makes what was printed so far readable.
// GoogleTest prints failures to stdout too: if the test has failed, everything
// collected is printed again at the end, so the failure messages are not lost.
class LogTap {
  public:
    LogTap() { testing::internal::CaptureStdout(); }
    ~LogTap()
    {
        text += testing::internal::GetCapturedStdout();
        if (::testing::Test::HasFailure()) std::fputs(text.c_str(), stdout);
    }
    void Poll()
    {
        text += testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
    }
    bool Has(const std::string &part)
    {
        Poll();
        return text.find(part) != std::string::npos;
    }
    std::string text;
};

class CaptureKeys : public ::testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        if (!test::HaveDisplay()) return;
        SetVirtualClock(true); // frames run at once; timestamps step by exactly 1/60 s
        InitWindow(kWidth, kHeight, kTitle);
        window = test::WaitForWindowNamed(kTitle, 60);
    }
    static void TearDownTestSuite()
    {
        if (test::HaveDisplay()) CloseWindow();
    }
    void SetUp() override
    {
        ASSERT_TRUE(test::HaveDisplay()) << "these tests need an X server (run under xvfb-run)";
        ASSERT_NE(window, 0ul) << "the test window did not appear";
        char buffer[4096];
        ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
        previous = buffer;
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
    }
    void TearDown() override
    {
        SetFrameReadback(nullptr, nullptr);
        EXPECT_EQ(chdir(previous.c_str()), 0);
    }

    // Draws and ends one frame; returns its number.
    int Frame()
    {
        int n = frame++;
        BeginDrawing();
        ClearBackground(Background(n));
        DrawRectangle(BoxX(n), 20, 50, 30, kBoxColor);
        EndDrawing();
        return n;
    }
    // Presses keys, then runs frames until done() holds; false if it never does.
    template <typename Done> bool PressAndRun(const std::string &keys, Done done)
    {
        if (!test::SendKeys(window, keys)) return false;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            Frame();
            if (done()) return true;
        }
        return false;
    }
    bool Exists(const std::string &name) const { return std::filesystem::exists(dir.Join(name)); }

    static inline test::WindowId window = 0;
    static inline int frame = 0;
    test::TempDir dir;
    std::string previous;
};

// The box and the background of frame n, checked at a few exact pixels (opaque,
// integer-aligned rectangles: no rounding anywhere).
void ExpectFramePicture(const uint8_t *rgba, int width, int n)
{
    auto at = [&](int x, int y) {
        const uint8_t *p = rgba + (size_t(y) * width + x) * 4;
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    Color bg = Background(n);
    EXPECT_EQ(at(0, 0), (std::vector<int>{bg.r, bg.g, bg.b, 255}));
    EXPECT_EQ(at(kWidth - 1, kHeight - 1), (std::vector<int>{bg.r, bg.g, bg.b, 255}));
    EXPECT_EQ(at(BoxX(n), 20), (std::vector<int>{250, 200, 10, 255}));
    EXPECT_EQ(at(BoxX(n) + 49, 49), (std::vector<int>{250, 200, 10, 255}));
    EXPECT_EQ(at(BoxX(n) + 50, 20), (std::vector<int>{bg.r, bg.g, bg.b, 255}));
}

TEST_F(CaptureKeys, F12SavesTheFrameReadBackAndNeverReplacesAFile)
{
    Readback readback;
    SetFrameReadback(OnFrame, &readback);
    test::WriteFileText(dir.Join("screenshot002.png"), "keep me");

    // Each F12 saves the first free name; 002 is taken, so the third goes to 003.
    for (const char *name : {"screenshot000.png", "screenshot001.png", "screenshot003.png"}) {
        SCOPED_TRACE(name);
        LogTap log;
        int shown = -1;
        ASSERT_TRUE(PressAndRun("F12", [&] {
            shown = frame - 1;
            return Exists(name);
        }));
        // The file is written in the frame that follows the key, from the very pixels
        // that the hook received in that frame.
        test::Rgba png;
        ASSERT_TRUE(test::ReadPng(dir.Join(name), &png));
        ASSERT_EQ(png.width, kWidth);
        ASSERT_EQ(png.height, kHeight);
        EXPECT_EQ(readback.width, kWidth);
        EXPECT_EQ(readback.height, kHeight);
        EXPECT_TRUE(png.pixels == readback.pixels);
        ExpectFramePicture(png.pixels.data(), kWidth, shown);
        EXPECT_TRUE(
            log.Has(std::string("INFO: SYSTEM: [") + name + "] Screenshot taken successfully\n"))
            << log.text;
    }
    EXPECT_EQ(test::ReadFileBytes(dir.Join("screenshot002.png")).size(), 7u);
}

TEST_F(CaptureKeys, CtrlF12RecordsTheFramesBetweenItsTwoPresses)
{
    LogTap log;
    // The key is handled after a frame is shown, so the first recorded frame is the
    // one after the frame in which the recording started.
    ASSERT_TRUE(PressAndRun("ctrl+F12", [] { return rl::IsGifRecording(); }));
    int first = frame;
    for (int i = 0; i < 9; i++) Frame();
    ASSERT_TRUE(PressAndRun("ctrl+F12", [] { return !rl::IsGifRecording(); }));
    // The frame during which the stop key came was still recorded. How many frames
    // ran before each key reached the window varies; `recorded` counts them exactly.
    int recorded = frame - first;
    rl::FinishGifRecorder();

    ASSERT_TRUE(Exists("screenrec000.gif"));
    EXPECT_TRUE(log.Has("INFO: SYSTEM: [screenrec000.gif] Animated GIF recording started\n"));
    EXPECT_TRUE(log.Has("INFO: SYSTEM: [screenrec000.gif] Animated GIF recording saved"));
    int dropped = 0;
    std::smatch drops;
    if (std::regex_search(log.text, drops, std::regex("GIF recording dropped (\\d+) frames")))
        dropped = std::stoi(drops[1]);

    int error = 0;
    GifFileType *gif = DGifOpenFileName(dir.Join("screenrec000.gif").c_str(), &error);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    // Which recorded frames the file holds, read from its delays: the frame f frames
    // after the first starts llround(f * 100 / 60) cs in, and at 60 fps no two frames
    // start in the same centisecond.
    std::vector<int> kept;
    long long start = 0;
    for (int i = 0; i < gif->ImageCount; i++) {
        const int f = int(std::lround(double(start) * 60.0 / 100.0));
        EXPECT_EQ(std::llround(f * 100.0 / 60.0), start) << "GIF frame " << i;
        kept.push_back(f);
        GraphicsControlBlock control;
        ASSERT_EQ(DGifSavedExtensionToGCB(gif, i, &control), GIF_OK);
        start += control.DelayTime;
    }
    // The delays add up to the recorded span.
    EXPECT_EQ(start, std::llround(recorded * 100.0 / 60.0));
    // A 60 fps loop keeps every second frame, the first included. Each dropped frame
    // (the encoder could not keep up; frames run here far faster than real time) lets
    // the next one in instead, and the log counts those.
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept[0], 0);
    int missed = std::max(0, recorded - kept.back() - 2);
    for (size_t i = 1; i < kept.size(); i++) {
        EXPECT_GE(kept[i] - kept[i - 1], 2) << "GIF frame " << i;
        missed += std::max(0, kept[i] - kept[i - 1] - 2);
    }
    EXPECT_EQ(missed, dropped) << log.text;

    // The frames are the drawn ones (two colours each: stored exactly).
    for (int i = 0; i < gif->ImageCount; i++) {
        const SavedImage &image = gif->SavedImages[i];
        const ColorMapObject *map = image.ImageDesc.ColorMap;
        ASSERT_NE(map, nullptr);
        std::vector<uint8_t> rgba;
        for (int p = 0; p < kWidth * kHeight; p++) {
            const GifColorType &c = map->Colors[image.RasterBits[p]];
            rgba.insert(rgba.end(), {c.Red, c.Green, c.Blue, 255});
        }
        SCOPED_TRACE("GIF frame " + std::to_string(i));
        ExpectFramePicture(rgba.data(), kWidth, first + kept[size_t(i)]);
    }
    const int images = gif->ImageCount;
    DGifCloseFile(gif, &error);

    // A second decoder reads as many frames.
    std::string info;
    test::ExitStatus status =
        test::RunCommand({"gifsicle", "--info", dir.Join("screenrec000.gif")}, 60, &info);
    ASSERT_TRUE(status.Exited(0)) << status.Describe() << info;
    std::smatch match;
    ASSERT_TRUE(std::regex_search(info, match, std::regex("(\\d+) images?\\b"))) << info;
    EXPECT_EQ(std::stoi(match[1]), images) << info;
}

TEST_F(CaptureKeys, AnUnwritableWorkingDirectoryWarnsAndTheFramesGoOn)
{
    // A working directory that was removed: nothing can be created in it, even by
    // root, with no special privileges or file systems needed.
    std::string gone = dir.Join("gone");
    std::filesystem::create_directory(gone);
    ASSERT_EQ(chdir(gone.c_str()), 0);
    ASSERT_EQ(rmdir(gone.c_str()), 0);

    Readback readback;
    SetFrameReadback(OnFrame, &readback);
    struct Case {
        const char *keys;
        const char *warning;
    } cases[] = {
        {"F12", "WARNING: SYSTEM: Failed to save screenshot: "},
        {"ctrl+F12", "WARNING: SYSTEM: Failed to start GIF recording: "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys);
        LogTap log;
        ASSERT_TRUE(PressAndRun(c.keys, [&] { return log.Has(c.warning); })) << log.text;
        EXPECT_FALSE(rl::IsGifRecording());
        int calls = readback.calls;
        int n = -1;
        for (int i = 0; i < 5; i++) n = Frame();
        EXPECT_EQ(readback.calls, calls + 5);
        ExpectFramePicture(readback.pixels.data(), kWidth, n);
        EXPECT_FALSE(WindowShouldClose());
    }
}

} // namespace
