// main.cpp - intro-capture: runs the intro's own start-up and RunFrame without a
// display, on a virtual 60 fps clock with the sound mixed offline, and writes every
// frame and its 735 stereo samples to the outputs named on the command line.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "audio_track.h"
#include "intro.h"
#include "options.h"
#include "output_file.h"
#include "outputs.h"
#include "progress.h"
#include "scale.h"

namespace {

using namespace capture;

constexpr const char *kProgram = "intro-capture";

// The outputs live here rather than in main, so that the at-exit handler can still
// remove their partial files when the layer ends the process on an error.
std::vector<std::unique_ptr<Output>> outputs;
bool committed = false;
volatile sig_atomic_t interrupted = 0;

struct FrameSink {
    int frame = 0; // the frame that RunFrame is drawing
    int scale = 1;
    std::vector<unsigned char> scaled; // the frame at scale x its size
    bool delivered = false;
    bool failed = false;
    std::string error;
} sink;

void AbortOutputs()
{
    if (committed) return;
    for (auto &output : outputs) output->Abort();
    rl::RemoveTempFiles();
}

void OnSignal(int sig)
{
#if defined(_WIN32)
    signal(sig, OnSignal); // Windows resets a handler to the default as it calls it
#else
    (void)sig;
#endif
    if (interrupted) {
        // A second signal: the capture did not stop in time; leave no temporary files.
        rl::RemoveTempFiles();
        _exit(130);
    }
    interrupted = 1;
}

void InstallSignals()
{
#if defined(_WIN32)
    // Ctrl+C and Ctrl+Break; a failed write needs no signal ignored to show.
    for (int sig : {SIGINT, SIGTERM, SIGBREAK}) signal(sig, OnSignal);
#else
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &action, nullptr);
    signal(SIGPIPE, SIG_IGN); // a dead ffmpeg shows as a failed write instead
    signal(SIGXFSZ, SIG_IGN); // so does a file past the size limit
#endif
}

void OnFrame(const unsigned char *rgba, int width, int height, void *)
{
    sink.delivered = true;
    if (sink.failed) return;
    if (sink.scale > 1) {
        ScaleNearest(rgba, width, height, sink.scale, &sink.scaled);
        rgba = sink.scaled.data();
        width *= sink.scale;
        height *= sink.scale;
    }
    for (auto &output : outputs) {
        if (!output->PutFrame(sink.frame, rgba, width, height, &sink.error)) {
            sink.failed = true;
            return;
        }
    }
}

int Fail(const std::string &message)
{
    EndProgress();
    std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
    AbortOutputs();
    return 1;
}

std::string Absolute(const std::string &path, const std::string &cwd)
{
#if defined(_WIN32) // also "C:..." and "\\server\..."
    if (path[0] == '\\' || (path.size() > 1 && path[1] == ':')) return path;
#endif
    return path[0] == '/' ? path : cwd + "/" + path;
}

std::unique_ptr<Output> MakeOutput(const OutputRequest &request, const std::string &path,
                                   const Options &options)
{
    switch (request.kind) {
    case OutputKind::GIF:
        return MakeGifOutput(path, request.path, options);
    case OutputKind::WAV:
        return MakeWavOutput(path, request.path, options);
    case OutputKind::MP4:
    case OutputKind::WEBM:
        return MakeVideoOutput(path, request.path, options, request.kind);
    case OutputKind::PNG_FOLDER:
        break;
    }
    return MakePngFolderOutput(path, request.path, options);
}

} // namespace

int main(int argc, char **argv)
{
    Options options;
    std::string error;
    switch (ParseOptions(argc, argv, &options, &error)) {
    case ParseResult::HELP:
        std::fputs(UsageText(), stdout);
        return 0;
    case ParseResult::VERSION:
        std::printf("%s %s (raylib %s layer)\n", kProgram, INTRO_VERSION, RAYLIB_VERSION);
        return 0;
    case ParseResult::ERROR:
        std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", kProgram,
                     error.c_str(), kProgram);
        return 2;
    case ParseResult::RUN:
        break;
    }

    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd))
        return Fail(std::string("cannot read the working directory: ") + std::strerror(errno));
    std::atexit(AbortOutputs);
    InstallSignals();
    for (const OutputRequest &request : options.outputs) {
        outputs.push_back(MakeOutput(request, Absolute(request.path, cwd), options));
        if (!outputs.back()->Open(&error)) return Fail(error);
    }
    if (!options.assetsDir.empty() && chdir(options.assetsDir.c_str()) != 0)
        return Fail("cannot use '" + options.assetsDir +
                    "' as the assets folder: " + std::strerror(errno));

    // The intro's own start-up, off screen, on the virtual clock and virtual sound.
    SetHeadlessWindow(true);
    SetVirtualClock(true);
    UseVirtualAudio();
    StartIntro();
    SetRandomSeed(options.seed);

    // With the sound alone to write, the frames only step the scene and the sound; so do
    // the frames before the first one kept: every frame draws the whole window and the
    // whole canvas again, so a frame's pictures depend on the scene alone.
    bool pictures = false;
    for (auto &output : outputs) pictures = pictures || output->WantsPictures();
    SetDrawingSkipped(!pictures || options.first > 0);
    sink.scale = options.scale;

    const int total = options.first + options.frames;
    float stereo[2 * SAMPLES_PER_FRAME];
    StartProgress(total, !options.quiet);
    for (int frame = 0; frame < total; frame++) {
        const bool kept = frame >= options.first;
        if (frame == options.first && pictures) {
            SetDrawingSkipped(false);
            SetFrameReadback(OnFrame, nullptr);
        }
        sink.frame = frame;
        sink.delivered = false;
        RunCapturedFrame(stereo);
        if (kept && pictures && !sink.delivered)
            return Fail("the layer delivered no picture for a frame");
        if (sink.failed) return Fail(sink.error);
        if (kept) {
            for (auto &output : outputs) {
                if (!output->PutAudio(stereo, SAMPLES_PER_FRAME, &error)) return Fail(error);
            }
        }
        UpdateProgress(frame + 1);
        if (interrupted) {
            Fail("interrupted; nothing was written");
            return 130;
        }
    }
    SetFrameReadback(nullptr, nullptr);
    EndProgress();

    for (auto &output : outputs) {
        if (!output->Finish(&error)) return Fail(error);
    }
    committed = true;
    // From the first frame until every output is complete (ffmpeg's last work too).
    const double seconds = ProgressSeconds();

    if (!options.quiet) {
        std::string names;
        for (const OutputRequest &request : options.outputs)
            names += (names.empty() ? "" : ", ") + request.path;
        std::fprintf(stderr, "%s: %d frames (%.2f s of the intro) in %.2f s, %.1f frames/s: %s\n",
                     kProgram, options.frames, options.frames / double(FRAMES_PER_SECOND), seconds,
                     seconds > 0 ? total / seconds : 0.0, names.c_str());
    }
    return 0;
}
