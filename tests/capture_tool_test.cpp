// The capture tool as a process: repeatable bytes, the same pixels as the windowed
// intro, a sound track aligned to the frames, GIF timing, and its refusals.
//
// Every capture runs with DISPLAY removed, so it must render through EGL alone.
#include <gtest/gtest.h>

#include <gif_lib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "audio_fixtures.h"
#include "intro.h"
#include "intro_checks.h"
#include "ogg_decode/ogg_decode.h"
#include "process.h"
#include "raylib_tools.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// The outcome of one intro-capture run; when the process cannot start, err carries the start error
// and status stays default-constructed, so callers see a failed Exited check with that text beside
// it.
struct CaptureRun {
    test::ExitStatus status;
    std::string err;
    std::string out;
};

// Runs intro-capture in dir with the committed assets (or assetsDir), without a
// display and with env on top. wrapper starts it: prlimit --fsize makes writes fail
// as on a full disk, taskset gives it fewer cores.
CaptureRun Capture(const std::vector<std::string> &args, const std::string &dir,
                   const std::string &assetsDir = INTRO_SOURCE_DIR,
                   const std::vector<std::string> &wrapper = {},
                   const std::vector<test::EnvChange> &env = {})
{
    // The argv is built as wrapper, then binary, then -C assetsDir, then args, so a wrapper such
    // as prlimit or taskset runs the capture as its own child.
    test::ProcessOptions opts;
    opts.argv = wrapper;
    opts.argv.insert(opts.argv.end(), {test::BinaryPath("intro-capture"), "-C", assetsDir});
    opts.argv.insert(opts.argv.end(), args.begin(), args.end());
    opts.workingDir = dir;
    // DISPLAY is removed first and the caller's env is appended after it, so a capture can never
    // reach an X server and must render without one.
    opts.env = {{"DISPLAY", "", true}};
    opts.env.insert(opts.env.end(), env.begin(), env.end());
    test::Process p;
    CaptureRun run;
    if (!p.Start(opts)) {
        run.err = p.Error();
        return run;
    }
    // Waits up to 300 seconds before output is read, so stderr and stdout hold everything the
    // finished process wrote.
    run.status = p.Wait(300);
    run.err = p.Stderr();
    run.out = p.Stdout();
    return run;
}

// Returns bare file names, sorted so that comparing against a literal vector does not depend on
// the order the directory is iterated in.
std::vector<std::string> Listing(const std::string &dir)
{
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Two captures with seed 7 go to folders a and b and one with seed 8 to c; every frame of a must
// match b byte for byte, while at least one frame of c must differ.
TEST(CaptureTool, SameSeedGivesTheSameBytesAndAnotherSeedOtherFigures)
{
    test::TempDir dir;
    const int frames = 30;
    for (const char *name : {"a", "b"}) {
        CaptureRun r = Capture({"-n", std::to_string(frames), "--seed", "7", name}, dir.path);
        ASSERT_TRUE(r.status.Exited(0)) << r.status.Describe() << r.err << r.out;
    }
    CaptureRun r = Capture({"-n", std::to_string(frames), "--seed", "8", "c"}, dir.path);
    ASSERT_TRUE(r.status.Exited(0)) << r.status.Describe() << r.err;

    // Checking a's count is enough, because b is compared frame by frame and a missing file reads
    // as empty.
    ASSERT_EQ(Listing(dir.Join("a")).size(), size_t(frames));
    bool seedMatters = false;
    for (int k = 0; k < frames; k++) {
        auto a = test::ReadFileBytes(dir.Join("a/" + test::FrameFileName(k)));
        auto b = test::ReadFileBytes(dir.Join("b/" + test::FrameFileName(k)));
        ASSERT_FALSE(a.empty()) << test::FrameFileName(k);
        EXPECT_EQ(a, b) << test::FrameFileName(k);
        if (a != test::ReadFileBytes(dir.Join("c/" + test::FrameFileName(k)))) seedMatters = true;
    }
    EXPECT_TRUE(seedMatters) << "seeds 7 and 8 drew the same figures";
}

// Frame k of the windowed intro, in this process, read back before its swap.
struct Grabbed {
    // The zero-based index of the pass whose frame is kept.
    int wanted = 0;
    // Counts every readback call, including the ones before and after the wanted frame.
    int seen = 0;
    test::Rgba image;
};

void GrabFrame(const unsigned char *rgba, int width, int height, void *user)
{
    Grabbed *g = static_cast<Grabbed *>(user);
    // The post-increment compares the old count, so wanted 45 keeps the 46th call, which is pass
    // 45 of the loop below.
    if (g->seen++ != g->wanted) return;
    g->image.width = width;
    g->image.height = height;
    // Four bytes a pixel: a 720 by 480 frame copies 1,382,400 bytes.
    g->image.pixels.assign(rgba, rgba + size_t(width) * height * 4);
}

TEST(CaptureTool, FrameEqualsTheWindowedIntrosFrame)
{
    // The capture starts at frame 45 and writes one file, which must be named for frame 45, not
    // frame 0.
    const int k = 45; // figures have spawned, letters and tiles have moved
    const unsigned seed = 99;
    test::TempDir dir;
    CaptureRun r =
        Capture({"--seed", std::to_string(seed), "--start", std::to_string(k), "-n", "1", "frames"},
                dir.path);
    ASSERT_TRUE(r.status.Exited(0)) << r.status.Describe() << r.err;
    // The capture's own log must report a surfaceless EGL context, which shows it drew without any
    // window system.
    EXPECT_NE(r.out.find("EGL: Surfaceless context"), std::string::npos) << r.out;
    EXPECT_EQ(Listing(dir.Join("frames")), std::vector<std::string>{test::FrameFileName(k)});
    test::Rgba captured;
    ASSERT_TRUE(test::ReadPng(dir.Join("frames/" + test::FrameFileName(k)), &captured));

    // A private X server is started only when no display is reachable already; the windowed half
    // needs one to open its window.
    test::XServer x;
    if (!test::HaveDisplay()) {
        ASSERT_TRUE(x.Start()) << x.Error();
    }
    // The intro loads its assets by relative path, so the working folder must be the source tree
    // before StartIntro.
    ASSERT_EQ(chdir(INTRO_SOURCE_DIR), 0);
    StartIntro();
    SetVirtualClock(true);
    SetRandomSeed(seed);
    Grabbed grabbed;
    grabbed.wanted = k;
    SetFrameReadback(GrabFrame, &grabbed);
    // Passes 0 to k run, k+1 in all, so GrabFrame sees pass k; the virtual clock and the same seed
    // make pass k match the capture's frame k.
    for (int i = 0; i <= k; i++) {
        RunLoopPass();
    }
    SetFrameReadback(nullptr, nullptr);

    // The sizes are asserted before the loop so both images hold full 720 by 480 buffers and the
    // index stays in range.
    ASSERT_EQ(grabbed.image.width, 720);
    ASSERT_EQ(grabbed.image.height, 480);
    ASSERT_EQ(captured.width, 720);
    ASSERT_EQ(captured.height, 480);
    // Counts differing bytes rather than stopping at the first one, so the failure shows how far
    // the two outputs are apart.
    long differing = 0;
    for (size_t i = 0; i < captured.pixels.size(); i++)
        differing += captured.pixels[i] != grabbed.image.pixels[i];
    EXPECT_EQ(differing, 0) << "bytes differ between the capture and the window";
}

// A fixture folder: the committed images and a short generated sound.
struct SoundFixture {
    // The folder given to the capture as its assets: the real gfx through a link and a generated
    // sfx/100.ogg.
    test::TempDir dir;
    rl::DecodedSound decoded;
    explicit SoundFixture(long frames)
    {
        // The images come from the source tree unchanged; only the sound is replaced.
        fs::create_symlink(fs::path(INTRO_SOURCE_DIR) / "gfx", dir.Join("gfx"));
        // A ramp that differs between the channels, so order and panning both show.
        auto signal = [](long i, int ch) {
            // At i = 0 the left sample is (0 - 220) / 441 * 0.6, about -0.30, so the very first
            // sample is far from silence.
            return float((i % 441) - 220) / 441.0f * (ch ? -0.8f : 0.6f);
        };
        test::WriteFileBytes(dir.Join("sfx/100.ogg"),
                             audio_test::EncodeOgg(44100, 2, frames, signal));
        // The expected samples come from the same decoder the capture uses, so the test compares
        // mixing, not decoding.
        rl::DecodeOggFile(dir.Join("sfx/100.ogg").c_str(), &decoded);
    }
};

// Converts a float sample to 16-bit PCM: clamped to [-1, 1], scaled by 32767 and rounded to
// nearest, so 0.5 gives 16384 and -1 gives -32767.
int16_t Pcm16(float v)
{
    v = std::fmin(1.0f, std::fmax(-1.0f, v));
    return int16_t(std::lrint(double(v) * 32767.0));
}

// Reads an unsigned 32-bit little-endian value at byte offset at, the byte order of the WAV header
// fields.
uint32_t Le32(const std::vector<uint8_t> &b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

TEST(CaptureTool, SoundTrackHas735SamplesPerFrameAtGainPoint7AndRestartsOnTheLoopsFrame)
{
    // 0.31 s: ends 294 samples before the end of frame 18, so the loop's test at
    // frame 19 restarts it, and again at frame 38.
    SoundFixture fixture(13671);
    // The decoded length is checked so the 13671-sample timing below rests on the real file, not
    // on the requested count.
    const unsigned length = fixture.decoded.frames;
    ASSERT_EQ(length, 13671u);
    const int frames = 45;
    // Frame 18 covers samples 13230 to 13964; the sound ends at 13671, so the first pass that
    // finds it stopped is 19.
    const unsigned restartFrame = 19; // frame 18 mixes samples 13230 to 13964

    test::TempDir out;
    CaptureRun r = Capture({"-n", std::to_string(frames), "sound.wav"}, out.path, fixture.dir.path);
    ASSERT_TRUE(r.status.Exited(0)) << r.status.Describe() << r.err;

    auto wav = test::ReadFileBytes(out.Join("sound.wav"));
    // A 44-byte header plus 735 stereo 16-bit sample frames per video frame: 44 + 45 * 2940 =
    // 132,344 bytes.
    ASSERT_EQ(wav.size(), 44u + size_t(frames) * 735 * 4);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    // RIFF size at offset 4 is the file minus 8; the data chunk size at offset 40 is the file
    // minus the 44-byte header.
    EXPECT_EQ(Le32(wav, 4), wav.size() - 8);
    EXPECT_EQ(wav[22], 2);            // channels
    EXPECT_EQ(Le32(wav, 24), 44100u); // rate
    EXPECT_EQ(wav[34], 16);           // bits
    EXPECT_EQ(Le32(wav, 40), wav.size() - 44);

    // Each play lasts 19 video frames, 13965 samples, from one restart to the next.
    const unsigned period = restartFrame * 735;
    long wrong = 0, firstWrong = -1;
    for (size_t j = 0; j < size_t(frames) * 735; j++) {
        // For example j = 13700 gives 13700, past the sound's end, so silence is expected; j =
        // 13965 gives 0, the restart.
        const unsigned at = unsigned(j % period); // the sound's own position
        for (int ch = 0; ch < 2; ch++) {
            const float source = at < length ? fixture.decoded.samples[size_t(at) * 2 + ch] : 0;
            // The gain is applied before conversion, as the mixer does, so rounding matches.
            const int16_t expected = Pcm16(source * 0.7f);
            const size_t o = 44 + (j * 2 + size_t(ch)) * 2;
            // Rebuilds the signed sample from its two bytes; the truncating cast restores the sign
            // of values above 32767.
            const int16_t got = int16_t(wav[o] | wav[o + 1] << 8);
            // Only the first mismatch is recorded; the rest are just counted.
            if (got != expected && wrong++ == 0) firstWrong = long(j);
        }
    }
    EXPECT_EQ(wrong, 0) << "first wrong sample frame " << firstWrong << " (restart at video frame "
                        << restartFrame << ")";
    // The fixture is loud from its first sample on, so a late start would show.
    EXPECT_NE(int16_t(wav[44] | wav[45] << 8), 0);
}

// The same span and seed run once with a frames folder beside the WAV and once with the WAV alone;
// the two WAV files must match byte for byte.
TEST(CaptureTool, SoundAloneHasTheSameBytesAsBesidePictures)
{
    // Alone, the frames are not drawn; the sound must not notice.
    test::TempDir dir;
    // Both runs share one folder, so the two WAV names must differ.
    for (std::vector<std::string> outputs :
         {std::vector<std::string>{"frames", "with.wav"}, std::vector<std::string>{"alone.wav"}}) {
        std::vector<std::string> args = {"-n", "90", "--start", "30", "--seed", "5"};
        args.insert(args.end(), outputs.begin(), outputs.end());
        CaptureRun r = Capture(args, dir.path);
        ASSERT_TRUE(r.status.Exited(0)) << r.status.Describe() << r.err;
    }
    const std::vector<uint8_t> with = test::ReadFileBytes(dir.Join("with.wav"));
    // 90 frames: 44 + 90 * 2940 = 264,644 bytes.
    EXPECT_EQ(with.size(), 44u + 90 * 735 * 4);
    EXPECT_TRUE(with == test::ReadFileBytes(dir.Join("alone.wav")));
}

// Reads a GIF: its size and every image's delay.
bool ReadGif(const std::string &path, int *width, int *height, std::vector<int> *delays)
{
    int error = 0;
    // Opens and reads the whole file; false if opening, reading or any image's graphics control
    // block fails, and reading stops at the first failure.
    GifFileType *gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) return false;
    bool ok = DGifSlurp(gif) == GIF_OK;
    *width = gif->SWidth;
    *height = gif->SHeight;
    for (int i = 0; ok && i < gif->ImageCount; i++) {
        GraphicsControlBlock gcb;
        ok = DGifSavedExtensionToGCB(gif, i, &gcb) == GIF_OK;
        delays->push_back(gcb.DelayTime);
    }
    // The handle is closed on every path after a successful open, including a failed slurp.
    DGifCloseFile(gif, &error);
    return ok;
}

TEST(CaptureTool, GifTimingAddsUpToTheFramesCaptured)
{
    struct Case {
        std::vector<std::string> args;
        int width, height;
        std::vector<int> delays; // hundredths of a second
    };
    // Expected delays are differences of running times rounded to hundredths, so rounding errors
    // do not add up.
    const Case cases[] = {
        // 30 fps: 3.33 cs per image, rounded against the running time.
        {{"-n", "13"}, 720, 480, {3, 4, 3, 3, 4, 3, 2}},
        // Every 4th frame of 10, at half size: the last image lasts 2 frames.
        {{"-n", "10", "--gif-step", "4", "--gif-shrink", "2"}, 360, 240, {7, 6, 4}},
    };
    for (const Case &c : cases) {
        test::TempDir dir;
        std::vector<std::string> args = c.args;
        args.push_back("out.gif");
        CaptureRun r = Capture(args, dir.path);
        ASSERT_TRUE(r.status.Exited(0)) << r.status.Describe() << r.err;
        int w = 0, h = 0;
        std::vector<int> delays;
        ASSERT_TRUE(ReadGif(dir.Join("out.gif"), &w, &h, &delays));
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        // args[1] is the -n value, which names the failing case.
        EXPECT_EQ(delays, c.delays) << c.args[1];
    }
}

// Each malformed command line must end with status 2 and a message naming the problem followed by
// the help hint.
TEST(CaptureTool, BadCommandLinesAreRefusedWithStatus2)
{
    struct Case {
        std::vector<std::string> args;
        const char *message;
    };
    const Case cases[] = {
        {{}, "no output given"},
        {{"--frames", "0", "o.gif"}, "'0' is not a whole number from 1 to 216000"},
        {{"-n", "12x", "o.gif"}, "'12x' is not a whole number"},
        {{"-n", "-5", "o.gif"}, "'-5' is not a whole number"},
        {{"--frames"}, "option -n/--frames needs a value"},
        {{"-t", "0.001", "o.gif"}, "is not a duration"},
        {{"-n", "5", "-t", "1", "o.gif"}, "either --frames or --seconds"},
        {{"--seed", "4294967296", "o.gif"}, "is not a whole number from 0 to 4294967295"},
        {{"--gif-step", "0", "o.gif"}, "--gif-step: '0'"},
        {{"--start", "216000", "o.gif"}, "must stay within 216000 frames"},
        {{"--bogus", "o.gif"}, "unknown option '--bogus'"},
        {{"-x", "o.gif"}, "unknown option '-x'"},
        {{"o.gif", "o.gif/"}, "'o.gif' is given twice"},
        {{"--scale", "0", "o.mp4"}, "--scale: '0' is not a whole number from 1 to 8"},
        {{"--scale", "9", "frames"}, "--scale: '9' is not a whole number from 1 to 8"},
        {{"--scale", "2", "o.mp4", "o.gif"}, "--scale enlarges PNG frames and videos, not the GIF"},
    };
    test::TempDir dir;
    for (const Case &c : cases) {
        CaptureRun r = Capture(c.args, dir.path);
        EXPECT_TRUE(r.status.Exited(2)) << r.status.Describe() << " for " << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("Try 'intro-capture --help'"), std::string::npos) << r.err;
    }
    // Nothing may be created, because every refusal comes before any output is opened.
    EXPECT_TRUE(Listing(dir.path).empty());
}

// Refusals for existing or unusable outputs end with status 1 and must leave the folder as it was;
// --force then replaces the old files in place.
TEST(CaptureTool, ExistingOutputsAreKeptUnlessForcedAndFailuresLeaveNothing)
{
    test::TempDir dir;
    test::WriteFileText(dir.Join("old.wav"), "keep me");
    test::WriteFileText(dir.Join("frames/" + test::FrameFileName(3)), "keep me too");
    fs::create_directory(dir.Join("folder.gif"));

    struct Case {
        std::vector<std::string> args;
        const char *message;
    };
    const Case refused[] = {
        {{"-n", "2", "old.wav"}, "'old.wav' exists; use --force to replace it"},
        {{"-n", "5", "frames"}, "'frames' already holds frame_000003.png"},
        {{"-n", "2", "new.gif", "old.wav"}, "'old.wav' exists"}, // new.gif must not stay
        {{"-n", "2", "folder.gif"}, "'folder.gif' is a folder"},
        {{"-n", "2", "missing/out.gif"}, "cannot write 'missing/out.gif'"},
        {{"-n", "2", "old.wav/frames"}, "cannot write 'old.wav/frames'"},
        {{"-n", "2", "-C", "/nonexistent", "x.wav"}, "cannot use '/nonexistent' as the assets"},
    };
    for (const Case &c : refused) {
        CaptureRun r = Capture(c.args, dir.path);
        EXPECT_TRUE(r.status.Exited(1)) << r.status.Describe() << " for " << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // The listing must equal the three entries made above, so any stray or partial output fails
    // here.
    const std::vector<std::string> before = {"folder.gif", "frames", "old.wav"};
    EXPECT_EQ(Listing(dir.path), before) << "a refused capture left files";
    EXPECT_EQ(Listing(dir.Join("frames")), std::vector<std::string>{test::FrameFileName(3)});
    // Still the 7 bytes of "keep me": the refused runs did not truncate it.
    EXPECT_EQ(test::ReadFileBytes(dir.Join("old.wav")).size(), 7u);

    CaptureRun r = Capture({"-n", "5", "--force", "old.wav", "frames"}, dir.path);
    ASSERT_TRUE(r.status.Exited(0)) << r.status.Describe() << r.err;
    // The forced run replaced the text with a 5-frame WAV of 44 + 5 * 2940 = 14,744 bytes.
    EXPECT_EQ(test::ReadFileBytes(dir.Join("old.wav")).size(), 44u + 5 * 735 * 4);
    test::Rgba frame;
    EXPECT_TRUE(test::ReadPng(dir.Join("frames/" + test::FrameFileName(3)), &frame));
    // Exactly frames 0 to 4, with the old frame 3 now a readable PNG.
    EXPECT_EQ(Listing(dir.Join("frames")).size(), 5u);
    EXPECT_EQ(Listing(dir.path), before) << "temporary files were left";
}

TEST(CaptureTool, AFullDiskStopsTheCaptureWithAMessageAndLeavesNothing)
{
    // The MP4 case needs ffmpeg; the other two cases run without it.
    const bool haveFfmpeg = test::RunCommand({"sh", "-c", "command -v ffmpeg"}, 30).code == 0;
    struct Case {
        std::vector<std::string> args;
        long fileLimit; // bytes: a frame takes about 18 KB, the sound 2940 bytes a frame
        std::vector<const char *> messages;
    };
    // Each limit sits below what the output needs: 8000 bytes is under one frame, and 65536 admits
    // a few 18 KB frames but not the 60-frame sound of 176,444 bytes.
    const Case cases[] = {
        // On the PNG writer's thread, at the first frame.
        {{"-n", "5", "frames"}, 8000, {"cannot write 'frames/frame_000000.png': File too large"}},
        // The sound, after some frames are written: they go too.
        {{"-n", "60", "frames", "sound.wav"}, 65536, {"cannot write 'sound.wav': File too large"}},
        // ffmpeg's picture file.
        {{"-n", "120", "out.mp4"}, 65536, {"ffmpeg ", "'out.mp4'"}},
    };
    for (const Case &c : cases) {
        // Only the ffmpeg case is skipped, so the PNG and WAV cases still run.
        if (c.args.back() == "out.mp4" && !haveFfmpeg) continue;
        test::TempDir dir;
        // prlimit caps every file the capture writes, so writes past the limit fail with "File too
        // large".
        CaptureRun r = Capture(c.args, dir.path, INTRO_SOURCE_DIR,
                               {"prlimit", "--fsize=" + std::to_string(c.fileLimit), "--"});
        EXPECT_TRUE(r.status.Exited(1)) << r.status.Describe() << " for " << c.args.back();
        for (const char *message : c.messages)
            EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
        // Even frames already finished must be removed when a later output fails.
        EXPECT_TRUE(Listing(dir.path).empty()) << "files left by " << c.args.back();
    }
}

TEST(CaptureTool, VideoHasItsFramesAndSound)
{
    if (test::RunCommand({"sh", "-c", "command -v ffmpeg"}, 30).code != 0)
        GTEST_SKIP() << "ffmpeg is not installed";
    struct Case {
        std::vector<std::string> args;
        const char *name;
        // ffprobe's lines: codec, type, width, height, average frame rate, frames. The
        // average is exactly 60 only where every frame lasts 1/60 s.
        const char *video, *audio;
    };
    // The average rate is exactly 60/1 with 30 frames only when every frame lasts 1/60 s; --scale
    // 3 gives 2160 by 1440.
    const Case cases[] = {
        {{}, "out.mp4", "h264,video,720,480,60/1,30", "aac,audio,"},
        {{}, "out.webm", "vp9,video,720,480,60/1,30", "opus,audio,"},
        {{"--scale", "3"}, "big.mp4", "h264,video,2160,1440,60/1,30", "aac,audio,"}};
    for (const Case &c : cases) {
        test::TempDir dir;
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-n", "30", c.name});
        CaptureRun r = Capture(args, dir.path);
        ASSERT_TRUE(r.status.Exited(0)) << r.status.Describe() << r.err;
        std::string probe;
        // -count_frames makes ffprobe decode the stream, so the frame count is what is really
        // there, not a header value.
        test::RunCommand({"ffprobe", "-v", "error", "-count_frames", "-show_entries",
                          "stream=codec_name,codec_type,nb_read_frames,width,height,avg_frame_rate",
                          "-of", "csv=p=0", dir.Join(c.name)},
                         120, &probe);
        EXPECT_NE(probe.find(c.video), std::string::npos) << probe;
        EXPECT_NE(probe.find(c.audio), std::string::npos) << probe;
        // Only the video may remain: no temporary picture or sound files beside it.
        EXPECT_EQ(Listing(dir.path), std::vector<std::string>{c.name});
    }
}

// The same two frames are captured plain and at --scale 3; each scaled pixel (x, y) must equal
// plain pixel (x / 3, y / 3).
TEST(CaptureTool, ScaledFramesRepeatEveryPixelInSquareBlocks)
{
    test::TempDir dir;
    const int first = 40, count = 2, factor = 3;
    const std::vector<std::string> span = {"--start", std::to_string(first), "-n",
                                           std::to_string(count)};
    std::vector<std::string> args = span;
    args.push_back("plain");
    CaptureRun r = Capture(args, dir.path);
    ASSERT_TRUE(r.status.Exited(0)) << r.status.Describe() << r.err;
    args = span;
    args.insert(args.end(), {"--scale", std::to_string(factor), "big"});
    r = Capture(args, dir.path);
    ASSERT_TRUE(r.status.Exited(0)) << r.status.Describe() << r.err;

    for (int k = first; k < first + count; k++) {
        test::Rgba plain, big;
        ASSERT_TRUE(test::ReadPng(dir.Join("plain/" + test::FrameFileName(k)), &plain));
        ASSERT_TRUE(test::ReadPng(dir.Join("big/" + test::FrameFileName(k)), &big));
        ASSERT_EQ(big.width, 720 * factor);
        ASSERT_EQ(big.height, 480 * factor);
        long differing = 0;
        for (int y = 0; y < big.height; y++) {
            for (int x = 0; x < big.width; x++) {
                const uint8_t *a = &big.pixels[(size_t(y) * big.width + x) * 4];
                const uint8_t *b =
                    &plain.pixels[(size_t(y / factor) * plain.width + x / factor) * 4];
                differing += std::memcmp(a, b, 4) != 0;
            }
        }
        EXPECT_EQ(differing, 0) << test::FrameFileName(k);
    }
}

// With SOURCE_DATE_EPOCH set, a video is the same file on a machine with one core as
// with all of them (x264's output depends on its thread count, which it would take
// from the cores), and names no ffmpeg version.
TEST(CaptureTool, ReproducibleVideoDoesNotDependOnTheCores)
{
    if (test::RunCommand({"sh", "-c", "command -v ffmpeg"}, 30).code != 0)
        GTEST_SKIP() << "ffmpeg is not installed";
    // Only the two reproducible cases must match; the plain pair checks that the setting is what
    // makes them match.
    const std::vector<test::EnvChange> reproducible = {{"SOURCE_DATE_EPOCH", "1600000000"}};
    test::TempDir dir;
    struct Case {
        const char *name;
        std::vector<std::string> wrapper;
        std::vector<test::EnvChange> env;
    };
    const Case cases[] = {
        {"all.mp4", {}, reproducible},
        {"one.mp4", {"taskset", "-c", "0"}, reproducible},
        {"plain-all.mp4", {}, {}},
        {"plain-one.mp4", {"taskset", "-c", "0"}, {}},
    };
    for (const Case &c : cases) {
        CaptureRun r = Capture({"-n", "20", c.name}, dir.path, INTRO_SOURCE_DIR, c.wrapper, c.env);
        ASSERT_TRUE(r.status.Exited(0)) << r.status.Describe() << r.err;
    }
    const auto all = test::ReadFileBytes(dir.Join("all.mp4"));
    EXPECT_EQ(all, test::ReadFileBytes(dir.Join("one.mp4")));
    const std::string text(all.begin(), all.end());
    // Neither the muxer nor the encoder version string may appear in the file bytes.
    EXPECT_EQ(text.find("Lavf"), std::string::npos) << "the muxer's version is in the file";
    EXPECT_EQ(text.find("Lavc5"), std::string::npos) << "the encoder's version is in the file";
    // Without it the two differ, so the comparison above can fail.
    if (std::thread::hardware_concurrency() > 1) {
        EXPECT_NE(test::ReadFileBytes(dir.Join("plain-all.mp4")),
                  test::ReadFileBytes(dir.Join("plain-one.mp4")));
    }
}

} // namespace
