// startup_bench.cpp - from process start to the first frame shown, and where the
// time goes: X and GL context, audio device, each asset, the OGG decode, the image
// decodes, the texture uploads and the shader builds.
//
//   startup_bench [runs]     (default 7) starts itself that many times and prints
//                            the median, minimum and maximum of each figure
//
// Each run is a fresh process that runs the intro's own StartIntro from the source
// tree and one loop pass, then exits the way the intro does. Process start is the
// moment the parent spawns it, so exec and the dynamic loader count too.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_support.h"
#include "intro.h"

// Opaque declarations, so the wrappers below can name these libraries' pointer types without
// including their headers.
struct GLFWwindow;
struct GLFWmonitor;
struct OggVorbis_File;
typedef struct ALCdevice ALCdevice;

// Passed to posix_spawn so each child runs with the parent's own environment.
extern char **environ;

namespace {

using bench::WallSeconds;

// Wall time inside the wrapped calls, summed per name.
enum Span {
    SPAN_INIT_WINDOW,
    SPAN_GLFW_INIT,
    SPAN_CREATE_WINDOW,
    SPAN_INIT_AUDIO,
    SPAN_OPEN_AUDIO_DEVICE,
    SPAN_LOAD_SHADER,
    SPAN_LOAD_TEXTURE,
    SPAN_LOAD_IMAGE,
    SPAN_LOAD_FONT,
    SPAN_RENDER_TEXTURE,
    SPAN_LOAD_SOUND,
    SPAN_VORBIS_DECODE,
    SPAN_AL_UPLOAD,
    SPAN_TILE,
    SPAN_SWAP,
    // Sizes gSpans; a new span must be added before it.
    SPAN_COUNT
};
// Zeroed at start as namespace-scope statics. Spans can nest: glfwInit and glfwCreateWindow run
// inside InitWindow, and ov_read_float and alBufferData inside LoadSound, so both the inner and
// outer spans count that time. The figures in RunOnce subtract the inner ones to get each
// remainder.
double gSpans[SPAN_COUNT];
bool gFirstSwapSeen = false;
// Set once, at the return of the first buffer swap, and used as the moment the first frame was
// shown.
double gFirstShown = 0;

// Scope timer: the wall time from construction to destruction is added to its span, so a wrapper's
// whole call, return value included, is counted. Repeated calls accumulate, e.g. three LoadTexture
// calls of 4 ms each give 12 ms.
struct Timed {
    Span span;
    double start;
    explicit Timed(Span s) : span(s), start(WallSeconds()) {}
    ~Timed() { gSpans[span] += WallSeconds() - start; }
};

} // namespace

// ---- Wrapped calls (linked with -Wl,--wrap=NAME) -------------------------------------
extern "C" {
// With --wrap, the linker resolves __real_NAME to the library's NAME and sends other objects'
// calls to NAME to __wrap_NAME. The signatures must match the library's.
void __real_InitWindow(int width, int height, const char *title);
int __real_glfwInit(void);
GLFWwindow *__real_glfwCreateWindow(int w, int h, const char *title, GLFWmonitor *m, GLFWwindow *s);
void __real_InitAudioDevice(void);
ALCdevice *__real_alcOpenDevice(const char *name);
Shader __real_LoadShader(const char *vs, const char *fs);
Texture2D __real_LoadTexture(const char *fileName);
Image __real_LoadImage(const char *fileName);
Font __real_LoadFont(const char *fileName);
RenderTexture2D __real_LoadRenderTexture(int width, int height);
Sound __real_LoadSound(const char *fileName);
long __real_ov_read_float(OggVorbis_File *vf, float ***pcm, int samples, int *bitstream);
void __real_alBufferData(unsigned buffer, int format, const void *data, int size, int freq);
Texture2D __real_LoadTextureFromImage(Image image);
void __real_glfwSwapBuffers(GLFWwindow *window);

void __wrap_InitWindow(int width, int height, const char *title)
{
    Timed t(SPAN_INIT_WINDOW);
    __real_InitWindow(width, height, title);
}
int __wrap_glfwInit(void)
{
    Timed t(SPAN_GLFW_INIT);
    return __real_glfwInit();
}
GLFWwindow *__wrap_glfwCreateWindow(int w, int h, const char *title, GLFWmonitor *m, GLFWwindow *s)
{
    Timed t(SPAN_CREATE_WINDOW);
    return __real_glfwCreateWindow(w, h, title, m, s);
}
void __wrap_InitAudioDevice(void)
{
    Timed t(SPAN_INIT_AUDIO);
    __real_InitAudioDevice();
}
ALCdevice *__wrap_alcOpenDevice(const char *name)
{
    Timed t(SPAN_OPEN_AUDIO_DEVICE);
    return __real_alcOpenDevice(name);
}
Shader __wrap_LoadShader(const char *vs, const char *fs)
{
    Timed t(SPAN_LOAD_SHADER);
    return __real_LoadShader(vs, fs);
}
Texture2D __wrap_LoadTexture(const char *fileName)
{
    Timed t(SPAN_LOAD_TEXTURE);
    return __real_LoadTexture(fileName);
}
Image __wrap_LoadImage(const char *fileName)
{
    Timed t(SPAN_LOAD_IMAGE);
    return __real_LoadImage(fileName);
}
Font __wrap_LoadFont(const char *fileName)
{
    Timed t(SPAN_LOAD_FONT);
    return __real_LoadFont(fileName);
}
RenderTexture2D __wrap_LoadRenderTexture(int width, int height)
{
    Timed t(SPAN_RENDER_TEXTURE);
    return __real_LoadRenderTexture(width, height);
}
Sound __wrap_LoadSound(const char *fileName)
{
    Timed t(SPAN_LOAD_SOUND);
    return __real_LoadSound(fileName);
}
long __wrap_ov_read_float(OggVorbis_File *vf, float ***pcm, int samples, int *bitstream)
{
    Timed t(SPAN_VORBIS_DECODE);
    return __real_ov_read_float(vf, pcm, samples, bitstream);
}
void __wrap_alBufferData(unsigned buffer, int format, const void *data, int size, int freq)
{
    Timed t(SPAN_AL_UPLOAD);
    __real_alBufferData(buffer, format, data, size, freq);
}
Texture2D __wrap_LoadTextureFromImage(Image image)
{
    Timed t(SPAN_TILE);
    return __real_LoadTextureFromImage(image);
}
// The inner block ends the swap span first, so the first-shown stamp is taken after the swap has
// returned and is not itself counted in SPAN_SWAP. Every swap adds to SPAN_SWAP; only the first
// one sets gFirstShown.
void __wrap_glfwSwapBuffers(GLFWwindow *window)
{
    {
        Timed t(SPAN_SWAP);
        __real_glfwSwapBuffers(window);
    }
    if (!gFirstSwapSeen) {
        gFirstSwapSeen = true;
        gFirstShown = WallSeconds();
    }
}
} // extern "C"

namespace {

// The figures one run reports, in the order they are printed.
struct Figure {
    const char *name;
    double seconds;
};

// Child side of one run. It starts the intro, runs one loop pass, and writes each figure as
// "name<TAB>seconds" to resultFd. A spawnTime of zero, or one missing from argv, falls back to the
// moment main was entered, so the first figure reads 0.
int RunOnce(double spawnTime, int resultFd)
{
    const double mainEntered = WallSeconds();
    if (spawnTime <= 0) spawnTime = mainEntered;
    if (chdir(INTRO_SOURCE_DIR) != 0) {
        std::perror("startup_bench: cannot enter the source tree");
        return 1;
    }
    // Called before StartIntro, whose GL work the ReadDriverTime figures below report.
    bench::InstallStartupGlHooks();

    StartIntro();
    const double started = WallSeconds();
    // The intro's first loop pass.
    RunLoopPass();
    const double firstPass = WallSeconds();

    using namespace bench;
    // X connection plus window and context creation. It is subtracted from InitWindow for the
    // layer's own set-up: InitWindow 120 ms with 30 ms and 70 ms inside gives 20 ms.
    const double xgl = gSpans[SPAN_GLFW_INIT] + gSpans[SPAN_CREATE_WINDOW];
    const double upload = ReadDriverTime(DRIVER_TEXTURE_UPLOAD).wall;
    const double shaders = ReadDriverTime(DRIVER_SHADER_BUILD).wall;
    const double images = gSpans[SPAN_LOAD_IMAGE];
    const double total = gFirstShown - spawnTime;
    // Parent matches rows by position, so the order must be the same in every run. The last entry
    // must stay the "apart from X and GL context" figure, because Parent reads values.back() for
    // the target.
    const Figure figures[] = {
        {"process start to main()", mainEntered - spawnTime},
        {"InitWindow", gSpans[SPAN_INIT_WINDOW]},
        {"  X connection (glfwInit)", gSpans[SPAN_GLFW_INIT]},
        {"  window and GL context (glfwCreateWindow)", gSpans[SPAN_CREATE_WINDOW]},
        {"  the layer's GL set-up", gSpans[SPAN_INIT_WINDOW] - xgl},
        {"InitAudioDevice", gSpans[SPAN_INIT_AUDIO]},
        {"  alcOpenDevice", gSpans[SPAN_OPEN_AUDIO_DEVICE]},
        {"LoadShader (colormask.fs)", gSpans[SPAN_LOAD_SHADER]},
        {"LoadTexture x3 (actors, kob, mask)", gSpans[SPAN_LOAD_TEXTURE]},
        {"LoadFont (16x_bubble)", gSpans[SPAN_LOAD_FONT]},
        {"LoadRenderTexture (canvas)", gSpans[SPAN_RENDER_TEXTURE]},
        {"LoadSound (100.ogg)", gSpans[SPAN_LOAD_SOUND]},
        {"  OGG decode (ov_read_float)", gSpans[SPAN_VORBIS_DECODE]},
        {"  OpenAL upload (alBufferData)", gSpans[SPAN_AL_UPLOAD]},
        {"  resampling, conversion, rest",
         gSpans[SPAN_LOAD_SOUND] - gSpans[SPAN_VORBIS_DECODE] - gSpans[SPAN_AL_UPLOAD]},
        {"tile texture (LoadTextureFromImage)", gSpans[SPAN_TILE]},
        {"StartIntro, total", started - mainEntered},
        {"first loop pass (first RunFrame)", firstPass - started},
        {"  of it, the swap", gSpans[SPAN_SWAP]},
        {"all PNG decodes (LoadImage)", images},
        {"all texture uploads (glTexImage2D)", upload},
        {"all shader builds (compile + link)", shaders},
        {"process start to first frame shown", total},
        {"  apart from X and GL context creation", total - xgl},
    };
    // fclose flushes the lines and closes fd 3, which ends the parent's read.
    FILE *out = fdopen(resultFd, "w");
    if (!out) return 1;
    for (const Figure &f : figures) std::fprintf(out, "%s\t%.9f\n", f.name, f.seconds);
    std::fclose(out);
    return 0; // the process exit runs ReleaseResources, as the intro's does
}

// Spawns the runs one after another, gathers each child's rows and prints the median, minimum and
// maximum of each figure across the runs that succeeded.
int Parent(const char *self, int runs)
{
    std::vector<std::string> names;
    std::vector<std::vector<double>> values;
    int failed = 0;
    for (int run = 0; run < runs; run++) {
        int fds[2];
        // Close-on-exec: the child keeps only the copy on fd 3 (dup2 clears the flag).
        if (pipe2(fds, O_CLOEXEC) != 0 || fds[1] == 3) return 1;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        // The child's stdout goes to /dev/null so the intro's output does not mix with the table;
        // stderr is still shared.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        char when[64];
        char child[] = "--child";
        char *argv[] = {const_cast<char *>(self), child, when, nullptr};
        pid_t pid = 0;
        // The stamp is taken just before posix_spawn, so "process start to main()" includes the
        // spawn, the exec and the dynamic loader.
        std::snprintf(when, sizeof when, "%.9f", WallSeconds());
        int rc = posix_spawn(&pid, self, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent must drop its write end, or the read loop would never see end-of-file.
        close(fds[1]);
        if (rc != 0) {
            std::fprintf(stderr, "startup_bench: cannot start %s: %s\n", self, std::strerror(rc));
            close(fds[0]);
            return 1;
        }
        std::string text;
        char buffer[4096];
        ssize_t n;
        while ((n = read(fds[0], buffer, sizeof buffer)) > 0) text.append(buffer, size_t(n));
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        // A crash, a non-zero exit or an empty report counts as failed; the raw wait status is
        // printed and the run adds no values.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.empty()) {
            std::fprintf(stderr, "startup_bench: run %d ended with status %d\n", run + 1, status);
            failed++;
            continue;
        }
        // The first run that succeeds defines the names. Later runs append by row index, and
        // parsing stops at a line that lacks a tab or a newline.
        size_t row = 0, pos = 0;
        while (pos < text.size()) {
            size_t tab = text.find('\t', pos), end = text.find('\n', pos);
            if (tab == std::string::npos || end == std::string::npos) break;
            std::string name = text.substr(pos, tab - pos);
            double value = std::atof(text.substr(tab + 1, end - tab - 1).c_str());
            if (row == names.size()) {
                names.push_back(name);
                values.emplace_back();
            }
            values[row++].push_back(value);
            pos = end + 1;
        }
    }
    // Fails when no run produced a single row.
    if (names.empty()) return 1;

    std::printf("\n== startup_bench: %d runs (%d failed), milliseconds ==\n", runs, failed);
    std::printf("%-46s %9s %9s %9s\n", "", "median", "min", "max");
    for (size_t i = 0; i < names.size(); i++) {
        // Nearest-rank quantiles: with 7 runs the median is the 4th smallest value (index 3), and
        // 0.0 and 1.0 give the minimum and maximum.
        std::printf("%-46s %9.2f %9.2f %9.2f\n", names[i].c_str(),
                    bench::Quantile(values[i], 0.5) * 1e3, bench::Quantile(values[i], 0.0) * 1e3,
                    bench::Quantile(values[i], 1.0) * 1e3);
    }
    // Median of the last figure, process start to first frame apart from X and GL context, checked
    // against 250 ms.
    const double apart = bench::Quantile(values.back(), 0.5);
    std::printf("\n-- target --\nstart-up to first frame < 250 ms apart from X and GL context  %s  "
                "median %.1f ms\n",
                apart < 0.250 ? "met" : "MISSED", apart * 1e3);
    // A run counts toward the result only if it succeeded; exit 1 happens only when every run
    // failed.
    return failed == runs ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Child mode: argv[2] carries the parent's spawn time as text, and results go to fd 3, where
    // the parent placed the pipe.
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0)
        return RunOnce(argc > 2 ? std::atof(argv[2]) : 0.0, 3);
    int runs = argc > 1 ? std::atoi(argv[1]) : 7;
    if (runs <= 0) {
        std::fprintf(stderr, "usage: %s [runs]\n", argv[0]);
        return 2;
    }
    // The children are started by path, so they run this same binary.
    char self[4096];
    // readlink does not terminate the string, so one byte is kept for the terminator written
    // below.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return 1;
    self[n] = 0;
    return Parent(self, runs);
}
