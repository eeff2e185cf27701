// frame_bench.cpp - what a frame of the whole intro costs, uncapped and at 60 fps.
//
//   frame_bench [--scale S] [frames]   (default 1200 per run; run from anywhere)
//   frame_bench --profile N     N uncapped steady frames and nothing else, for callgrind
//   frame_bench --allocs N      where the main thread's heap allocations come from
//
// --scale S runs on a screen of that scale (Xft.dpi 96 x S): the window, and its
// framebuffer, are S times the frame's size, and each frame is magnified into it.
//
// One process runs the intro's own start-up and RunFrame loop from the source tree
// (where gfx/ and sfx/ are), three times over:
//   1. uncapped, untouched: frames per second and CPU per frame (getrusage);
//   2. uncapped, with a glFinish before each swap and timers around every GL call,
//      to split the main thread's time into scene update, draw submission (our code
//      and the GL calls it makes), the wait for the driver, the swap and the events;
//   3. capped at 60 fps: CPU % of one core and the frame intervals.
// Along the way it counts heap allocations and the layer's GL work per frame, then the
// pixels each frame touches (drawn and cleared) beside the least a frame could touch, and
// ends with each target beside its figure. On a scaled screen the split run also times
// the magnifying copy alone. It prints figures; it never fails.
#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench_support.h"
#include "intro.h"

namespace {

using bench::ReadAllocCounts;
using bench::ThreadSeconds;
using bench::WallSeconds;

// Per-frame phase times, gathered by the wrappers below while `timing` is on.
struct Phases {
    bool timing = false;
    bool finishBeforeSwap = false;
    double passStart = 0;
    double submitStart = 0;
    double update = 0;    // the loop pass up to BeginDrawing: UpdateActors, CPU
    double submit = 0;    // BeginDrawing up to the swap, CPU (our code and GL calls)
    double finishCpu = 0; // glFinish
    double finishWall = 0;
    double swapCpu = 0; // glfwSwapBuffers
    double swapWall = 0;
    double eventsCpu = 0;         // glfwPollEvents
    unsigned long long quads = 0; // drawing calls that record one quad each
    double copyWall = 0;          // the magnifying copy, finished
    unsigned long long copies = 0;
} phases;

// The magnifying copy alone, while the split run times it: the frame's drawing is
// finished before the copy starts, and the copy before it returns.
PFNGLBLITFRAMEBUFFERPROC realBlit = nullptr;
void APIENTRY TimedBlit(GLint x0, GLint y0, GLint x1, GLint y1, GLint dx0, GLint dy0, GLint dx1,
                        GLint dy1, GLbitfield mask, GLenum filter)
{
    if (!phases.timing) return realBlit(x0, y0, x1, y1, dx0, dy0, dx1, dy1, mask, filter);
    glFinish();
    const double wall = WallSeconds();
    realBlit(x0, y0, x1, y1, dx0, dy0, dx1, dy1, mask, filter);
    glFinish();
    phases.copyWall += WallSeconds() - wall;
    phases.copies++;
}

} // namespace

// ---- Wrapped calls (linked with -Wl,--wrap=NAME) -------------------------------------
extern "C" {
void __real_BeginDrawing(void);
void __real_glfwSwapBuffers(GLFWwindow *window);
void __real_glfwPollEvents(void);
void __real_DrawRectangle(int x, int y, int w, int h, Color c);
void __real_DrawTexturePro(Texture2D t, Rectangle s, Rectangle d, Vector2 o, float r, Color c);
void __real_DrawTextureRec(Texture2D t, Rectangle s, Vector2 p, Color c);

// The scene update is what the loop pass does before it draws (RunFrame's
// UpdateActors, and the sound's check).
void __wrap_BeginDrawing(void)
{
    if (phases.timing) {
        phases.submitStart = ThreadSeconds();
        phases.update += phases.submitStart - phases.passStart;
    }
    __real_BeginDrawing();
}

void __wrap_glfwSwapBuffers(GLFWwindow *window)
{
    if (!phases.timing) return __real_glfwSwapBuffers(window);
    double cpu = ThreadSeconds();
    phases.submit += cpu - phases.submitStart;
    if (phases.finishBeforeSwap) {
        double wall = WallSeconds();
        glFinish();
        double cpuNow = ThreadSeconds();
        phases.finishWall += WallSeconds() - wall;
        phases.finishCpu += cpuNow - cpu;
        cpu = cpuNow;
    }
    double wall = WallSeconds();
    __real_glfwSwapBuffers(window);
    phases.swapWall += WallSeconds() - wall;
    phases.swapCpu += ThreadSeconds() - cpu;
}

void __wrap_glfwPollEvents(void)
{
    if (!phases.timing) return __real_glfwPollEvents();
    double t = ThreadSeconds();
    __real_glfwPollEvents();
    phases.eventsCpu += ThreadSeconds() - t;
}

// Quads asked for. DrawTextureRec and DrawTextEx reach DrawTexturePro inside the layer;
// calls between the layer's own files are wrapped too, so DrawTextEx's glyphs count
// here one by one while DrawTextureRec counts once.
void __wrap_DrawRectangle(int x, int y, int w, int h, Color c)
{
    phases.quads++;
    __real_DrawRectangle(x, y, w, h, c);
}
void __wrap_DrawTexturePro(Texture2D t, Rectangle s, Rectangle d, Vector2 o, float r, Color c)
{
    phases.quads++;
    __real_DrawTexturePro(t, s, d, o, r, c);
}
void __wrap_DrawTextureRec(Texture2D t, Rectangle s, Vector2 p, Color c)
{
    phases.quads++;
    __real_DrawTextureRec(t, s, p, c);
}
} // extern "C"

namespace {

// One loop pass of the intro's main(): keep the sound going, run a frame.
bool LoopPass()
{
    if (phases.timing) phases.passStart = ThreadSeconds();
    RunLoopPass();
    return !WindowShouldClose();
}

struct RunResult {
    int frames = 0;
    double wall = 0;
    bench::CpuTimes cpu;       // used over the run
    bench::AllocCounts allocs; // made during the run
    RenderStats stats = {};    // GL work during the run
    FramePacingStats pacing = {};
    unsigned long long quads = 0;
    std::vector<double> intervals; // seconds between the ends of successive frames
    std::vector<double> drawCalls; // per frame
    std::vector<double> uploads;   // bytes per frame
    bool closed = false;
};

RunResult Run(int frames)
{
    RunResult r;
    r.intervals.reserve(size_t(frames));
    r.drawCalls.reserve(size_t(frames));
    r.uploads.reserve(size_t(frames));

    const bench::CpuTimes cpu0 = bench::ReadCpuTimes();
    const bench::AllocCounts alloc0 = ReadAllocCounts();
    const RenderStats stats0 = GetRenderStats();
    const FramePacingStats pacing0 = GetFramePacingStats();
    const unsigned long long quads0 = phases.quads;
    const double start = WallSeconds();
    double last = start;
    RenderStats prev = stats0;
    for (int i = 0; i < frames; i++) {
        bool open = LoopPass();
        const double now = WallSeconds();
        const RenderStats s = GetRenderStats();
        r.intervals.push_back(now - last);
        r.drawCalls.push_back(double(s.drawCalls - prev.drawCalls));
        r.uploads.push_back(double(s.uploadedBytes - prev.uploadedBytes));
        prev = s;
        last = now;
        r.frames++;
        if (!open) {
            r.closed = true;
            break;
        }
    }
    r.wall = last - start;
    const bench::CpuTimes cpu1 = bench::ReadCpuTimes();
    const bench::AllocCounts alloc1 = ReadAllocCounts();
    const FramePacingStats pacing1 = GetFramePacingStats();
    r.cpu.thread = cpu1.thread - cpu0.thread;
    r.cpu.process = cpu1.process - cpu0.process;
    r.allocs.all = alloc1.all - alloc0.all;
    r.allocs.mainThread = alloc1.mainThread - alloc0.mainThread;
    r.allocs.ours = alloc1.ours - alloc0.ours;
    r.stats.drawCalls = prev.drawCalls - stats0.drawCalls;
    r.stats.uploadedBytes = prev.uploadedBytes - stats0.uploadedBytes;
    r.stats.stateChanges = prev.stateChanges - stats0.stateChanges;
    r.stats.uniformUpdates = prev.uniformUpdates - stats0.uniformUpdates;
    r.pacing.lateFrames = pacing1.lateFrames - pacing0.lateFrames;
    r.pacing.sleepSeconds = pacing1.sleepSeconds - pacing0.sleepSeconds;
    r.pacing.spinSeconds = pacing1.spinSeconds - pacing0.spinSeconds;
    r.quads = phases.quads - quads0;
    return r;
}

void Warm(int frames)
{
    for (int i = 0; i < frames; i++)
        if (!LoopPass()) std::exit(0);
}

// The frames callgrind collects (--toggle-collect='*ProfiledFrames*').
__attribute__((noinline)) void ProfiledFrames(int frames)
{
    Warm(frames);
}

double PerFrame(double total, int frames)
{
    return frames > 0 ? total / frames : 0;
}

const char *Verdict(bool met)
{
    return met ? "met" : "MISSED";
}

} // namespace

int main(int argc, char **argv)
{
    bench::MarkMainThread();
    double scale = 1;
    if (argc > 2 && std::strcmp(argv[1], "--scale") == 0) {
        scale = std::atof(argv[2]);
        if (scale < 1 || scale > 4) {
            std::fprintf(stderr, "frame_bench: --scale takes 1 to 4\n");
            return 2;
        }
        argv += 2;
        argc -= 2;
    }
    int frames = 1200;
    int profileFrames = 0;
    bool census = false;
    if (argc > 2 &&
        (std::strcmp(argv[1], "--profile") == 0 || std::strcmp(argv[1], "--allocs") == 0)) {
        profileFrames = std::atoi(argv[2]);
        census = argv[1][2] == 'a';
    } else if (argc > 1) {
        frames = std::atoi(argv[1]);
    }
    if (frames <= 0 || (argc > 2 && profileFrames <= 0)) {
        std::fprintf(stderr,
                     "usage: %s [--scale S] [frames] | --profile frames | --allocs frames\n",
                     argv[0]);
        return 2;
    }
    if (chdir(INTRO_SOURCE_DIR) != 0) {
        std::perror("frame_bench: cannot enter the source tree");
        return 1;
    }

    if (scale != 1 && !bench::SetScreenScale(scale)) {
        std::fprintf(stderr, "frame_bench: --scale needs an X display\n");
        return 1;
    }
    StartIntro();
    SetRandomSeed(2021); // the same crowd on every run

    if (profileFrames > 0 && !census) {
        // Under callgrind. The pool is first brought to its steady size by updates
        // alone, which cost little there; then a few frames build the driver's
        // shader variants before the collected frames.
        SetTargetFPS(0);
        for (int i = 0; i < 900; i++) UpdateActors();
        Warm(10);
        ProfiledFrames(profileFrames);
        return 0;
    }
    if (census) {
        SetTargetFPS(0);
        Warm(120);
        bench::SetAllocCensus(true);
        Warm(profileFrames);
        bench::SetAllocCensus(false);
        std::printf("\n== main-thread heap allocations by call stack, uncapped ==\n");
        bench::PrintAllocCensus(profileFrames, 12);
        return 0;
    }

    // The first frames build the driver's shader variants; they are left out. The
    // pool fills up over the first ~600 frames (two spawns a frame, 250-600 frames of
    // life), so the runs start once it has reached its steady size.
    SetTargetFPS(0);
    Warm(900);

    // 1. Uncapped, untouched.
    RunResult plain = Run(frames);

    // 2. Uncapped, split into phases. By now the layer has called glBlitFramebuffer
    // where it magnifies, so libepoxy's pointer holds the driver's function.
    realBlit = epoxy_glBlitFramebuffer;
    epoxy_glBlitFramebuffer = TimedBlit;
    bench::InstallFrameGlHooks();
    Warm(10);
    phases = Phases{};
    phases.timing = true;
    phases.finishBeforeSwap = true;
    const bench::DriverTime gl0 = bench::ReadDriverTime(bench::DRIVER_GL);
    const double split0 = ThreadSeconds();
    RunResult split = Run(frames);
    const double splitMain = ThreadSeconds() - split0;
    const bench::DriverTime gl1 = bench::ReadDriverTime(bench::DRIVER_GL);
    const Phases ph = phases;
    phases.timing = false;
    phases.finishBeforeSwap = false;

    // 3. Capped at 60.
    SetTargetFPS(60);
    Warm(30);
    RunResult capped = Run(frames);

    // Then the pixels touched: the fragments each frame's draws produce (an occlusion query,
    // which counts every fragment while no depth test runs) and the pixels cleared. OpenGL
    // ES counts no fragments (its queries only say whether any passed): there the
    // figure is left out.
    SetTargetFPS(0);
    const int pixelFrames = 120;
    const bool countsFragments = epoxy_is_desktop_gl();
    double fragments = 0;
    const RenderStats clears0 = GetRenderStats();
    if (countsFragments) {
        GLuint query = 0;
        glGenQueries(1, &query);
        for (int i = 0; i < pixelFrames; i++) {
            glBeginQuery(GL_SAMPLES_PASSED, query);
            const bool open = LoopPass();
            glEndQuery(GL_SAMPLES_PASSED);
            GLuint64 passed = 0;
            glGetQueryObjectui64v(query, GL_QUERY_RESULT, &passed);
            fragments += double(passed);
            if (!open) break;
        }
        glDeleteQueries(1, &query);
    } else {
        for (int i = 0; i < pixelFrames && LoopPass(); i++) {
        }
    }
    const double cleared = double(GetRenderStats().clearedPixels - clears0.clearedPixels);
    // The floor: each window pixel written once, and each canvas texel that the window
    // shows (the canvas is laid over it at 2x, so a quarter of it) written once.
    const double windowPixels = double(ScreenWidth) * ScreenHeight;
    const double floorPixels = windowPixels * 1.25;

    // ---- Report -----------------------------------------------------------------------
    const double target = 1000.0 / 60.0;
    std::printf("\n== frame_bench: %d frames per run, Mesa llvmpipe, %ld cores online ==\n", frames,
                sysconf(_SC_NPROCESSORS_ONLN));
    std::printf("context: %s\n", reinterpret_cast<const char *>(glGetString(GL_VERSION)));
    int framebufferWidth = 0, framebufferHeight = 0;
    glfwGetFramebufferSize(glfwGetCurrentContext(), &framebufferWidth, &framebufferHeight);
    std::printf("screen scale %g: the window's framebuffer is %d x %d, the frame %d x %d\n", scale,
                framebufferWidth, framebufferHeight, ScreenWidth, ScreenHeight);

    const int pf = plain.frames;
    std::printf("\n-- 1. uncapped --\n");
    std::printf("frames per second            %9.1f   (%d frames in %.2f s)\n", pf / plain.wall, pf,
                plain.wall);
    std::printf("frame time p50/p99/max       %9.3f %9.3f %9.3f ms\n",
                bench::Quantile(plain.intervals, 0.5) * 1e3,
                bench::Quantile(plain.intervals, 0.99) * 1e3,
                bench::Quantile(plain.intervals, 1.0) * 1e3);
    std::printf("CPU per frame, main thread   %9.3f ms\n", PerFrame(plain.cpu.thread, pf) * 1e3);
    std::printf(
        "CPU per frame, process       %9.3f ms   (llvmpipe rasterises on its own threads)\n",
        PerFrame(plain.cpu.process, pf) * 1e3);

    const int sf = split.frames;
    const double glCpu = gl1.cpu - gl0.cpu;
    const double ours = ph.update + ph.submit - glCpu;
    const double driver = glCpu + ph.finishCpu + ph.swapCpu;
    std::printf("\n-- 2. uncapped, split (glFinish before each swap, timed GL calls) --\n");
    std::printf("frames per second            %9.1f\n", sf / split.wall);
    std::printf("main thread CPU per frame    %9.3f ms   (thread clock)\n",
                PerFrame(splitMain, sf) * 1e3);
    std::printf("  scene update               %9.3f ms   (UpdateActors, the sound check)\n",
                PerFrame(ph.update, sf) * 1e3);
    std::printf("  draw submission            %9.3f ms   (BeginDrawing to the swap)\n",
                PerFrame(ph.submit, sf) * 1e3);
    std::printf("    in GL calls              %9.3f ms   (%.1f calls per frame)\n",
                PerFrame(glCpu, sf) * 1e3, double(gl1.calls - gl0.calls) / sf);
    std::printf("    our code                 %9.3f ms\n", PerFrame(ph.submit - glCpu, sf) * 1e3);
    std::printf(
        "  glFinish                   %9.3f ms CPU, %.3f ms wall (waiting for the rasteriser)\n",
        PerFrame(ph.finishCpu, sf) * 1e3, PerFrame(ph.finishWall, sf) * 1e3);
    std::printf("  swap                       %9.3f ms CPU, %.3f ms wall\n",
                PerFrame(ph.swapCpu, sf) * 1e3, PerFrame(ph.swapWall, sf) * 1e3);
    std::printf("  window events              %9.3f ms\n", PerFrame(ph.eventsCpu, sf) * 1e3);
    if (ph.copies > 0)
        std::printf("  the magnifying copy        %9.3f ms wall, finished (%llu copies; counted in "
                    "draw submission)\n",
                    ph.copyWall / double(ph.copies) * 1e3, ph.copies);
    std::printf(
        "  rest of the loop           %9.3f ms\n",
        PerFrame(splitMain - ph.update - ph.submit - ph.finishCpu - ph.swapCpu - ph.eventsCpu, sf) *
            1e3);
    std::printf("main thread apart from the driver %6.3f ms   (all but GL calls, glFinish, swap)\n",
                PerFrame(splitMain - driver, sf) * 1e3);
    std::printf("  of which intro + layer     %9.3f ms   (update + submission - GL calls)\n",
                PerFrame(ours, sf) * 1e3);

    const int cf = capped.frames;
    const double p50 = bench::Quantile(capped.intervals, 0.5) * 1e3;
    const double p99 = bench::Quantile(capped.intervals, 0.99) * 1e3;
    const double pmax = bench::Quantile(capped.intervals, 1.0) * 1e3;
    std::printf("\n-- 3. capped at 60 --\n");
    std::printf("frames per second            %9.2f   (%d frames in %.2f s, %llu late)\n",
                cf / capped.wall, cf, capped.wall, capped.pacing.lateFrames);
    std::printf("CPU, main thread             %9.1f %% of one core (%.3f ms per frame)\n",
                100.0 * capped.cpu.thread / capped.wall, PerFrame(capped.cpu.thread, cf) * 1e3);
    std::printf("CPU, process                 %9.1f %% of one core (%.3f ms per frame)\n",
                100.0 * capped.cpu.process / capped.wall, PerFrame(capped.cpu.process, cf) * 1e3);
    std::printf("frame interval p50/p99/max   %9.3f %9.3f %9.3f ms   (target %.3f)\n", p50, p99,
                pmax, target);
    std::printf("limiter: sleep %.3f ms, spin %.3f ms per frame\n",
                PerFrame(capped.pacing.sleepSeconds, cf) * 1e3,
                PerFrame(capped.pacing.spinSeconds, cf) * 1e3);

    const double limiterMain = PerFrame(capped.cpu.thread, cf) - PerFrame(plain.cpu.thread, pf);
    const double limiterProcess =
        PerFrame(capped.cpu.process, cf) - PerFrame(plain.cpu.process, pf);
    std::printf("limiter CPU per frame        %+9.3f ms main thread, %+.3f ms process (capped - "
                "uncapped)\n",
                limiterMain * 1e3, limiterProcess * 1e3);

    std::printf("\n-- 4. per-frame work after start-up (runs 1 and 3: %d frames) --\n", pf + cf);
    const double frames13 = pf + cf;
    const unsigned long long oursAllocs = plain.allocs.ours + capped.allocs.ours;
    std::printf("heap allocations per frame   %9.3f ours, %.3f main thread, %.3f all threads\n",
                double(oursAllocs) / frames13,
                double(plain.allocs.mainThread + capped.allocs.mainThread) / frames13,
                double(plain.allocs.all + capped.allocs.all) / frames13);
    const double maxDraws =
        std::max(bench::Quantile(plain.drawCalls, 1.0), bench::Quantile(capped.drawCalls, 1.0));
    std::printf("GL draw calls per frame      %9.2f mean, %.0f max\n",
                double(plain.stats.drawCalls + capped.stats.drawCalls) / frames13, maxDraws);
    const double bytes = double(plain.stats.uploadedBytes + capped.stats.uploadedBytes);
    const double quads = double(plain.quads + capped.quads);
    std::printf("vertex upload per frame      %9.0f bytes mean, %.0f max; %.1f quads asked for, "
                "%.2f bytes per quad\n",
                bytes / frames13,
                std::max(bench::Quantile(plain.uploads, 1.0), bench::Quantile(capped.uploads, 1.0)),
                quads / frames13, quads > 0 ? bytes / quads : 0.0);
    std::printf("GL state changes per frame   %9.2f\n",
                double(plain.stats.stateChanges + capped.stats.stateChanges) / frames13);
    std::printf("uniform updates per frame    %9.2f\n",
                double(plain.stats.uniformUpdates + capped.stats.uniformUpdates) / frames13);

    const double touched = (fragments + cleared) / pixelFrames;
    if (countsFragments)
        std::printf("pixels touched per frame     %9.0f (%.0f drawn, %.0f cleared; %d frames), "
                    "%.2f x the floor of %.0f\n",
                    touched, fragments / pixelFrames, cleared / pixelFrames, pixelFrames,
                    touched / floorPixels, floorPixels);
    else
        std::printf("pixels touched per frame           n/a (OpenGL ES counts no fragments)\n");

    std::printf("\n-- targets --\n");
    std::printf("0 heap allocations per frame (ours)           %-6s %llu in %d frames\n",
                Verdict(oursAllocs == 0), oursAllocs, pf + cf);
    std::printf("<= 10 GL draw calls per frame                 %-6s max %.0f\n",
                Verdict(maxDraws <= 10), maxDraws);
    std::printf(
        "upload only the vertices used (<= 80 B/quad)  %-6s %.2f bytes per quad asked for\n",
        Verdict(quads > 0 && bytes <= quads * 80.0), quads > 0 ? bytes / quads : 0.0);
    std::printf("limiter adds <= 0.5 ms CPU per frame          %-6s %+.3f ms (main thread)\n",
                Verdict(limiterMain <= 0.0005), limiterMain * 1e3);
    std::printf("interval p99 within 1 ms of %.3f ms       %-6s p99 %.3f ms (off by %.3f)\n",
                target, Verdict(std::fabs(p99 - target) <= 1.0), p99, std::fabs(p99 - target));
    const double apart = PerFrame(splitMain - driver, sf);
    std::printf("main thread CPU apart from driver <= 1 ms     %-6s %.3f ms\n",
                Verdict(apart <= 0.001), apart * 1e3);
    if (plain.closed || split.closed || capped.closed)
        std::printf("(the window was closed during the runs: figures cover fewer frames)\n");
    std::fflush(stdout);
    return 0;
}
