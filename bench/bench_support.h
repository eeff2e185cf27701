// bench_support.h - what the benchmarks share: clocks, CPU time, quantiles, a count
// of heap allocations, and timers around the GL driver's entry points.
//
// The benchmarks link the intro's own start-up and RunFrame, and look inside them
// from outside: through the linker's --wrap (layer calls and GLFW/OpenAL/Vorbis
// calls that the layer makes) and by swapping libepoxy's GL function pointers for
// timed ones. Nothing in src/ or raylib/ knows about it.
#ifndef BENCH_SUPPORT_H
#define BENCH_SUPPORT_H

#include <cstddef>
#include <type_traits>
#include <vector>

#include "stats.h"

namespace bench {

// ---- Clocks ----------------------------------------------------------------------
double WallSeconds();   // CLOCK_MONOTONIC
double ThreadSeconds(); // CPU time of the calling thread (CLOCK_THREAD_CPUTIME_ID)

// CPU time (user + system) from getrusage.
struct CpuTimes {
    double thread = 0;  // RUSAGE_THREAD of the calling thread
    double process = 0; // RUSAGE_SELF: every thread of the process
};
CpuTimes ReadCpuTimes();

// ---- Heap allocations ------------------------------------------------------------
// malloc, calloc, realloc, the aligned allocators and operator new are counted in
// this binary. "Ours" are the calls made from the executable's own code (the intro,
// the layer and the benchmark), told apart by the caller's address.
struct AllocCounts {
    unsigned long long all = 0;        // every thread
    unsigned long long mainThread = 0; // the thread that called MarkMainThread
    unsigned long long ours = 0;       // from our own code, any thread
};
AllocCounts ReadAllocCounts();
void MarkMainThread();
// While on, every allocation on the main thread records its call stack; the census
// prints the most frequent stacks (symbolised with dladdr) and forgets them.
void SetAllocCensus(bool on);
void PrintAllocCensus(int frames, int top);

// ---- Time inside the driver ------------------------------------------------------
// Calls made through the hooks below add their main-thread CPU and wall time here.
struct DriverTime {
    double cpu = 0;
    double wall = 0;
    unsigned long long calls = 0;
};
DriverTime ReadDriverTime(int category);
void EnterDriver();
void LeaveDriver(int category);

// Categories of driver time.
enum { DRIVER_GL = 0, DRIVER_TEXTURE_UPLOAD, DRIVER_SHADER_BUILD, DRIVER_CATEGORIES };

// Replaces one of libepoxy's GL function pointers with a timed call of the same
// function. libepoxy resolves a function on its first call: its stub rewrites the
// pointer only while the pointer still holds the stub. So each call puts the saved
// function back into the pointer, calls it, and takes over whatever the pointer holds
// afterwards; the hook may therefore be installed before the context exists.
template <int Id, int Category, typename R, typename... A> struct GlHook {
    static inline R (**slot)(A...) = nullptr;
    static inline R (*real)(A...) = nullptr;
    static void Heal()
    {
        if (*slot != &Call) {
            real = *slot;
            *slot = &Call;
        }
    }
    static R Call(A... args)
    {
        EnterDriver();
        *slot = real;
        if constexpr (std::is_void_v<R>) {
            real(args...);
            Heal();
            LeaveDriver(Category);
        } else {
            R result = real(args...);
            Heal();
            LeaveDriver(Category);
            return result;
        }
    }
};

template <int Id, int Category, typename R, typename... A> void InstallGlHook(R (**slot)(A...))
{
    using Hook = GlHook<Id, Category, R, A...>;
    if (*slot == &Hook::Call) return;
    Hook::slot = slot;
    Hook::real = *slot;
    *slot = &Hook::Call;
}

// Hooks every GL call the layer makes per frame (category DRIVER_GL), and the
// texture uploads and shader builds of start-up in their own categories.
void InstallFrameGlHooks();
void InstallStartupGlHooks();

// ---- A scaled screen -------------------------------------------------------------
// Sets Xft.dpi on the X display to 96 x scale, as a scaled desktop does, before the
// window is made: GLFW takes its content scale from it, and the layer makes the
// window that much larger. The connection stays open for the life of the process, so
// that a server that resets when its last client leaves (xvfb-run's) keeps it. false
// without a display.
bool SetScreenScale(double scale);

} // namespace bench

#endif
