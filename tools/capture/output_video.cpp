// output_video.cpp - an MP4 (H.264 + AAC) or WebM (VP9 + Opus) video through ffmpeg.
//
// Two steps, so that the frames never wait for the sound nor the sound for the
// frames: while capturing, the frames (raw RGB) go down a pipe to one ffmpeg that
// encodes the picture alone into a temporary file, and the 16-bit samples down
// another to a second ffmpeg that encodes the sound alone; at the end a third ffmpeg
// copies both into the final container, under a temporary name that is then renamed
// into place. For an MP4 both temporary files are MP4s too: the picture's keeps
// each frame's time exact (Matroska's are whole milliseconds, which at 60 fps would
// alternate 16 and 17 ms frames), and the sound's edit list keeps the encoder's
// priming samples out of the track, as a direct encode into the MP4 would.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "output_file.h"
#include "outputs.h"
#include "wav_format.h"

extern char **environ;

namespace capture {
namespace {

// Linux's default limit for a pipe's size (/proc/sys/fs/pipe-max-size).
constexpr int kPipeBytes = 1 << 20;
// PAL's 576 lines: the tallest picture that players take for standard definition.
constexpr int kLargestSdHeight = 576;
// SOURCE_DATE_EPOCH set asks for a reproducible file (the convention of
// reproducible builds): the same bytes on every run and on any machine with the
// same ffmpeg, so no version strings and one thread for the encoder and for the
// colour conversion. x264's output depends on its thread count, which it takes from
// the cores; and with several threads, two 3500-frame captures at 2160 x 1440 on a
// busy machine differed in a few runs of frames, bit-exact ones never did.
bool Reproducible()
{
    const char *epoch = std::getenv("SOURCE_DATE_EPOCH");
    return epoch && *epoch;
}

// The global options (before its input) of an encoding ffmpeg in a reproducible
// capture.
void AddReproducibleGlobals(std::vector<std::string> *args)
{
    if (Reproducible()) args->insert(args->end(), {"-filter_threads", "1"});
}

// The options of an ffmpeg's output file in a reproducible capture.
void AddReproducibleOptions(std::vector<std::string> *args, bool encodes)
{
    if (!Reproducible()) return;
    args->insert(args->end(), {"-fflags", "+bitexact"});
    if (encodes) args->insert(args->end(), {"-flags", "+bitexact", "-threads", "1"});
}

// The full path of ffmpeg in PATH, or empty.
std::string FindFfmpeg()
{
    const char *path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        std::string candidate = (dir.empty() ? "." : dir) + "/ffmpeg";
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return "";
}

// The start of every ffmpeg command: quiet, overwriting the temporary file it is
// given. -xerror: without it ffmpeg 5 ends with status 0 even when it could not
// finish writing its file (a full disk).
std::vector<std::string> FfmpegArgs(const std::string &ffmpeg)
{
    return {ffmpeg, "-hide_banner", "-loglevel", "error", "-nostats", "-xerror", "-y"};
}

// Starts argv; with stdinFd >= 0 the child reads that pipe end. Returns the pid or -1.
pid_t Spawn(const std::vector<std::string> &args, int stdinFd, int closeFd)
{
    std::vector<char *> argv;
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdinFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, stdinFd, 0);
        posix_spawn_file_actions_addclose(&actions, stdinFd);
    } else {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    }
    if (closeFd >= 0) posix_spawn_file_actions_addclose(&actions, closeFd);
    pid_t pid = -1;
    int result = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) {
        errno = result;
        return -1;
    }
    return pid;
}

// Waits for pid; true when it exited with status 0.
bool Reap(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class VideoOutput : public Output {
  public:
    VideoOutput(const std::string &path, const std::string &shown, const Options &options,
                OutputKind k)
        : target(path), shownPath(shown), force(options.force), kind(k)
    {
    }
    ~VideoOutput() override { Abort(); }

    bool Open(std::string *error) override
    {
        if (!CheckFileTarget(target, shownPath, force, error)) return false;
        ffmpeg = FindFfmpeg();
        if (ffmpeg.empty()) {
            *error = "'" + shownPath +
                     "' needs ffmpeg, which is not installed (Debian: " + "apt-get install ffmpeg)";
            return false;
        }
        // Claim the temporary names now, so an unwritable folder is found at once.
        const bool mp4 = kind == OutputKind::MP4;
        return OpenOutputFile(picture, target + (mp4 ? ".picture.mp4" : ".picture.mkv"), shownPath,
                              error) &&
               OpenOutputFile(sound, target + (mp4 ? ".sound.m4a" : ".sound.mka"), shownPath,
                              error) &&
               OpenOutputFile(muxed, target, shownPath, error);
    }

    bool PutFrame(int, const unsigned char *rgba, int width, int height,
                  std::string *error) override
    {
        if (pictureEncoder < 0 && !StartPictureEncoder(width, height, error)) return false;
        const size_t pixels = size_t(width) * size_t(height);
        rgb.resize(pixels * 3);
        for (size_t i = 0; i < pixels; i++) {
            rgb[3 * i] = rgba[4 * i];
            rgb[3 * i + 1] = rgba[4 * i + 1];
            rgb[3 * i + 2] = rgba[4 * i + 2];
        }
        if (rl::WriteAll(picturePipeFd, rgb.data(), rgb.size()) != 0) {
            *error = "ffmpeg stopped taking frames for '" + shownPath + "'";
            return false;
        }
        return true;
    }

    bool PutAudio(const float *stereo, int frames, std::string *error) override
    {
        if (soundEncoder < 0 && !StartSoundEncoder(error)) return false;
        unsigned char pcm[SAMPLES_PER_FRAME * 4];
        while (frames > 0) {
            const int n = frames < SAMPLES_PER_FRAME ? frames : SAMPLES_PER_FRAME;
            ToPcm16Le(stereo, 2 * n, pcm);
            if (rl::WriteAll(soundPipeFd, pcm, size_t(n) * 4) != 0) {
                *error = "ffmpeg stopped taking the sound for '" + shownPath + "'";
                return false;
            }
            stereo += 2 * n;
            frames -= n;
        }
        return true;
    }

    bool Finish(std::string *error) override
    {
        // Both encoders finish their files at once.
        ClosePipe(&picturePipeFd);
        ClosePipe(&soundPipeFd);
        const bool picturesDone = Reaped(&pictureEncoder);
        const bool soundDone = Reaped(&soundEncoder);
        if (!picturesDone) {
            *error = "ffmpeg could not encode the picture of '" + shownPath + "'";
            return false;
        }
        if (!soundDone) {
            *error = "ffmpeg could not encode the sound of '" + shownPath + "'";
            return false;
        }

        std::vector<std::string> args = FfmpegArgs(ffmpeg);
        args.insert(args.end(), {"-i", picture.TempPath(), "-i", sound.TempPath(), "-map", "0:v:0",
                                 "-map", "1:a:0", "-c", "copy"});
        AddReproducibleOptions(&args, false);
        if (kind == OutputKind::MP4) {
            args.insert(args.end(), {"-movflags", "+faststart", "-f", "mp4"});
        } else {
            args.insert(args.end(), {"-f", "webm"});
        }
        args.push_back(muxed.TempPath());
        pid_t pid = Spawn(args, -1, -1);
        if (pid < 0 || !Reap(pid)) {
            *error = "ffmpeg could not put the sound into '" + shownPath + "'";
            return false;
        }
        // ffmpeg wrote the file by its name; the descriptor only held the name.
        if (!PublishOutputFile(muxed, target, force, false, error)) return false;
        picture.Discard();
        sound.Discard();
        return true;
    }

    void Abort() override
    {
        StopEncoder(&picturePipeFd, &pictureEncoder);
        StopEncoder(&soundPipeFd, &soundEncoder);
        picture.Discard();
        sound.Discard();
        muxed.Discard();
    }

  private:
    // Starts ffmpeg with args, reading a new pipe whose write end goes to *fd.
    bool StartEncoder(const std::vector<std::string> &args, int *fd, pid_t *pid, std::string *error)
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            *error = std::string("cannot start ffmpeg: ") + std::strerror(errno);
            return false;
        }
        *pid = Spawn(args, fds[0], fds[1]);
        close(fds[0]);
        if (*pid < 0) {
            close(fds[1]);
            *error = "cannot start ffmpeg: " + std::string(std::strerror(errno));
            return false;
        }
        *fd = fds[1];
        // Room for a whole RGB frame (1,036,800 bytes) where the system allows it, so
        // the capture hands a frame over without waiting for ffmpeg to take it.
        fcntl(*fd, F_SETPIPE_SZ, kPipeBytes);
        return true;
    }

    static void ClosePipe(int *fd)
    {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }

    // Waits for an encoder whose pipe is closed; true when it finished its file.
    static bool Reaped(pid_t *pid)
    {
        const bool done = *pid > 0 && Reap(*pid);
        *pid = -1;
        return done;
    }

    static void StopEncoder(int *fd, pid_t *pid)
    {
        ClosePipe(fd);
        if (*pid > 0) {
            kill(*pid, SIGTERM);
            Reap(*pid);
        }
        *pid = -1;
    }

    bool StartPictureEncoder(int width, int height, std::string *error)
    {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        std::vector<std::string> args = FfmpegArgs(ffmpeg);
        AddReproducibleGlobals(&args);
        args.insert(args.end(),
                    {"-f", "rawvideo", "-pix_fmt", "rgb24", "-video_size", size, "-framerate",
                     std::to_string(FRAMES_PER_SECOND), "-i", "pipe:0", "-an"});
        if (kind == OutputKind::MP4) {
            // veryfast: a third of medium's time for a file of about the same size.
            args.insert(args.end(), {"-c:v", "libx264", "-preset", "veryfast", "-crf", "18"});
        } else {
            args.insert(args.end(), {"-c:v", "libvpx-vp9", "-crf", "32", "-b:v", "0", "-deadline",
                                     "good", "-cpu-used", "4", "-row-mt", "1"});
        }
        if (height > kLargestSdHeight) {
            // Players take an untagged video of this size for BT.709 (and a smaller
            // one for BT.601, which ffmpeg converts RGB with), so convert it with
            // BT.709 and say so in the stream.
            args.insert(args.end(),
                        {"-vf", "scale=out_color_matrix=bt709:out_range=tv:flags=accurate_rnd",
                         "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc",
                         "bt709"});
        }
        AddReproducibleOptions(&args, true);
        args.insert(args.end(), {"-pix_fmt", "yuv420p", "-f",
                                 kind == OutputKind::MP4 ? "mp4" : "matroska", picture.TempPath()});
        return StartEncoder(args, &picturePipeFd, &pictureEncoder, error);
    }

    bool StartSoundEncoder(std::string *error)
    {
        std::vector<std::string> args = FfmpegArgs(ffmpeg);
        args.insert(args.end(),
                    {"-f", "s16le", "-ar", std::to_string(AUDIO_RATE), "-ac", "2", "-i", "pipe:0"});
        if (kind == OutputKind::MP4) {
            args.insert(args.end(), {"-c:a", "aac", "-b:a", "192k", "-f", "mp4"});
        } else {
            args.insert(args.end(), {"-c:a", "libopus", "-b:a", "160k", "-f", "matroska"});
        }
        AddReproducibleOptions(&args, true);
        args.push_back(sound.TempPath());
        return StartEncoder(args, &soundPipeFd, &soundEncoder, error);
    }

    std::string target;
    std::string shownPath;
    bool force;
    OutputKind kind;
    std::string ffmpeg;
    AtomicFile picture, sound, muxed;
    pid_t pictureEncoder = -1, soundEncoder = -1; // the two ffmpegs of the capture
    int picturePipeFd = -1, soundPipeFd = -1;
    std::vector<unsigned char> rgb; // the frame as it goes down the pipe
};

} // namespace

std::unique_ptr<Output> MakeVideoOutput(const std::string &path, const std::string &shown,
                                        const Options &options, OutputKind kind)
{
    return std::make_unique<VideoOutput>(path, shown, options, kind);
}

} // namespace capture
