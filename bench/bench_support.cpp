// bench_support.cpp - clocks, statistics, the allocation count and the GL hooks.
#include "bench_support.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <epoxy/gl.h>
#include <execinfo.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>

// ---- Heap allocations --------------------------------------------------------------
// glibc's own entry points, which the replacements below forward to.
extern "C" {
void *__libc_malloc(size_t size);
void __libc_free(void *ptr);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *ptr, size_t size);
void *__libc_memalign(size_t alignment, size_t size);
// The executable's own code lies between these linker-defined symbols.
extern char __executable_start;
extern char etext;
}

namespace {

std::atomic<unsigned long long> gAllocAll{0};
std::atomic<unsigned long long> gAllocOurs{0};
unsigned long long gAllocMain = 0;
thread_local bool tIsMain = false;

// The census: call stacks of main-thread allocations, in a fixed table.
constexpr int kCensusDepth = 14;
constexpr int kCensusSlots = 1024;
struct CensusEntry {
    void *stack[kCensusDepth];
    int depth;
    unsigned long long count;
};
CensusEntry gCensus[kCensusSlots];
bool gCensusOn = false;
bool gInCensus = false;

void RecordStack()
{
    if (gInCensus) return;
    gInCensus = true;
    void *stack[kCensusDepth + 2];
    // backtrace also reports this function and CountAlloc as its first two frames, so they are
    // dropped. With 16 frames returned, depth is 14 and stack[2..15] is the stack that gets
    // recorded.
    int depth = backtrace(stack, kCensusDepth + 2) - 2; // minus RecordStack and CountAlloc
    if (depth > 0) {
        // Mixes every recorded return address into one hash that picks the starting slot. Equal
        // stacks always start from the same slot.
        unsigned long long hash = 1469598103934665603ull;
        for (int i = 0; i < depth; i++)
            hash = (hash ^ reinterpret_cast<unsigned long long>(stack[i + 2])) * 1099511628211ull;
        // Linear probing from the hashed slot. When all kCensusSlots slots hold other stacks, the
        // loop runs out and the allocation goes unrecorded.
        for (int probe = 0; probe < kCensusSlots; probe++) {
            CensusEntry &e = gCensus[(hash + probe) % kCensusSlots];
            // A count of zero marks a free slot: the stack is copied in, and the count below
            // becomes 1.
            if (e.count == 0) {
                std::memcpy(e.stack, stack + 2, sizeof(void *) * size_t(depth));
                e.depth = depth;
            } else if (e.depth != depth ||
                       std::memcmp(e.stack, stack + 2, sizeof(void *) * size_t(depth)) != 0) {
                continue;
            }
            e.count++;
            break;
        }
    }
    gInCensus = false;
}

inline void CountAlloc(const void *caller)
{
    gAllocAll.fetch_add(1, std::memory_order_relaxed);
    // tIsMain is true only on the thread that called MarkMainThread. So gAllocMain and the census,
    // which are not atomic, are touched from that thread alone.
    if (tIsMain) {
        gAllocMain++;
        if (gCensusOn) RecordStack();
    }
    const char *c = static_cast<const char *>(caller);
    // Only return addresses inside the executable's own text count as ours. Calls from shared
    // libraries, libstdc++ included, fall outside this range.
    if (c >= &__executable_start && c < &etext) gAllocOurs.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

extern "C" {

void *malloc(size_t size)
{
    // The return address points into whoever called malloc, and CountAlloc classifies the
    // allocation by it.
    CountAlloc(__builtin_return_address(0));
    return __libc_malloc(size);
}

void free(void *ptr)
{
    // Frees are not counted; only allocations add to the figures.
    __libc_free(ptr);
}

void *calloc(size_t count, size_t size)
{
    CountAlloc(__builtin_return_address(0));
    return __libc_calloc(count, size);
}

void *realloc(void *ptr, size_t size)
{
    CountAlloc(__builtin_return_address(0));
    return __libc_realloc(ptr, size);
}

void *memalign(size_t alignment, size_t size)
{
    CountAlloc(__builtin_return_address(0));
    return __libc_memalign(alignment, size);
}

void *aligned_alloc(size_t alignment, size_t size)
{
    CountAlloc(__builtin_return_address(0));
    return __libc_memalign(alignment, size);
}

int posix_memalign(void **out, size_t alignment, size_t size)
{
    CountAlloc(__builtin_return_address(0));
    // The alignment must be a power of two no smaller than a pointer. 24 fails, because 24 & 23 is
    // 16, while 32 passes.
    if (alignment < sizeof(void *) || (alignment & (alignment - 1)) != 0) return 22; // EINVAL
    void *p = __libc_memalign(alignment, size);
    // A null result with size 0 is taken as success, not as ENOMEM.
    if (!p && size) return 12; // ENOMEM
    *out = p;
    return 0;
}

} // extern "C"

// operator new is replaced too, so that the caller seen is the code that said `new`
// (not libstdc++'s operator new).
namespace {
void *NewFrom(size_t size, const void *caller)
{
    CountAlloc(caller);
    // A zero-size request gets one byte, so each new returns its own non-null pointer.
    if (size == 0) size = 1;
    void *p = __libc_malloc(size);
    if (!p) throw std::bad_alloc();
    return p;
}
} // namespace

void *operator new(size_t size)
{
    // The return address is taken here and passed down. Inside NewFrom it would point into this
    // operator instead of the code that said new.
    return NewFrom(size, __builtin_return_address(0));
}
void *operator new[](size_t size)
{
    return NewFrom(size, __builtin_return_address(0));
}
void *operator new(size_t size, const std::nothrow_t &) noexcept
{
    CountAlloc(__builtin_return_address(0));
    return __libc_malloc(size ? size : 1);
}
void *operator new[](size_t size, const std::nothrow_t &) noexcept
{
    CountAlloc(__builtin_return_address(0));
    return __libc_malloc(size ? size : 1);
}
void operator delete(void *ptr) noexcept
{
    __libc_free(ptr);
}
void operator delete[](void *ptr) noexcept
{
    __libc_free(ptr);
}
void operator delete(void *ptr, size_t) noexcept
{
    __libc_free(ptr);
}
void operator delete[](void *ptr, size_t) noexcept
{
    __libc_free(ptr);
}
void operator delete(void *ptr, const std::nothrow_t &) noexcept
{
    __libc_free(ptr);
}
void operator delete[](void *ptr, const std::nothrow_t &) noexcept
{
    __libc_free(ptr);
}

namespace bench {

AllocCounts ReadAllocCounts()
{
    AllocCounts c;
    c.all = gAllocAll.load(std::memory_order_relaxed);
    c.ours = gAllocOurs.load(std::memory_order_relaxed);
    c.mainThread = gAllocMain;
    return c;
}

void MarkMainThread()
{
    tIsMain = true;
}

void SetAllocCensus(bool on)
{
    if (on) {
        void *warm[4];
        // The first backtrace call does its set-up here, while gCensusOn is still false, so any
        // allocation it makes is not recorded.
        backtrace(warm, 4); // loads the unwinder before the census starts
    }
    gCensusOn = on;
}

void PrintAllocCensus(int frames, int top)
{
    const bool was = gCensusOn;
    // The census is switched off while printing, so that allocations made by printf or dladdr add
    // no entries.
    gCensusOn = false;
    // Each pass scans the whole table for the largest count, prints that entry and zeroes it, so
    // the next pass finds the next largest. The loop stops early once no counts remain.
    for (int n = 0; n < top; n++) {
        CensusEntry *best = nullptr;
        for (CensusEntry &e : gCensus)
            if (e.count > 0 && (!best || e.count > best->count)) best = &e;
        if (!best) break;
        // The count is divided by frames, with zero or negative frames taken as 1. For example,
        // 2400 allocations over 1200 frames print 2.00.
        std::printf("%8.2f per frame:", double(best->count) / (frames > 0 ? frames : 1));
        for (int i = 0; i < best->depth; i++) {
            Dl_info info;
            const char *name = "?";
            // The symbol name is preferred. Without one, the base name of the containing file is
            // printed, and "?" is printed when nothing is known.
            if (dladdr(best->stack[i], &info) && info.dli_sname)
                name = info.dli_sname;
            else if (info.dli_fname)
                name = std::strrchr(info.dli_fname, '/') ? std::strrchr(info.dli_fname, '/') + 1
                                                         : info.dli_fname;
            std::printf(" < %s", name);
        }
        std::printf("\n");
        best->count = 0;
    }
    // All entries, printed or not, are forgotten, so a later census starts from an empty table.
    std::memset(gCensus, 0, sizeof gCensus);
    gCensusOn = was;
}

// ---- Clocks ------------------------------------------------------------------------
namespace {
double ClockSeconds(clockid_t clock)
{
    timespec ts;
    clock_gettime(clock, &ts);
    // For example, 2 s and 500000000 ns give 2.5.
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}
double Seconds(const timeval &tv)
{
    return double(tv.tv_sec) + double(tv.tv_usec) * 1e-6;
}
} // namespace

double WallSeconds()
{
    return ClockSeconds(CLOCK_MONOTONIC);
}
double ThreadSeconds()
{
    return ClockSeconds(CLOCK_THREAD_CPUTIME_ID);
}

CpuTimes ReadCpuTimes()
{
    CpuTimes t;
    rusage ru;
    // RUSAGE_THREAD covers the calling thread and RUSAGE_SELF every thread. Each figure is user
    // plus system time.
    getrusage(RUSAGE_THREAD, &ru);
    t.thread = Seconds(ru.ru_utime) + Seconds(ru.ru_stime);
    getrusage(RUSAGE_SELF, &ru);
    t.process = Seconds(ru.ru_utime) + Seconds(ru.ru_stime);
    return t;
}

// ---- Time inside the driver ----------------------------------------------------------
namespace {
DriverTime gDriver[DRIVER_CATEGORIES];
int gDriverDepth = 0;
double gEnterCpu = 0, gEnterWall = 0;
} // namespace

void EnterDriver()
{
    // Only the outermost entry starts the clocks, so a hooked call made inside another hooked call
    // is timed once, as part of the outer one.
    if (gDriverDepth++ > 0) return;
    gEnterWall = WallSeconds();
    gEnterCpu = ThreadSeconds();
}

void LeaveDriver(int category)
{
    // Time is added only when the depth drops back to zero, to the category passed by that
    // outermost LeaveDriver. That call adds one to calls.
    if (--gDriverDepth > 0) return;
    DriverTime &d = gDriver[category];
    d.cpu += ThreadSeconds() - gEnterCpu;
    d.wall += WallSeconds() - gEnterWall;
    d.calls++;
}

DriverTime ReadDriverTime(int category)
{
    return gDriver[category];
}

// __COUNTER__ gives each use its own Id, so each hooked function gets its own GlHook statics.
// glFlush and glFinish have the same signature and would otherwise share one slot and one real
// pointer.
#define HOOK(category, name) InstallGlHook<__COUNTER__, category>(&epoxy_##name)

void InstallFrameGlHooks()
{
    // What the command list's replay, the render targets and the programs call while
    // frames run.
    HOOK(DRIVER_GL, glBufferData);
    HOOK(DRIVER_GL, glBufferSubData);
    HOOK(DRIVER_GL, glDrawElements);
    HOOK(DRIVER_GL, glDrawArrays);
    HOOK(DRIVER_GL, glBindTexture);
    HOOK(DRIVER_GL, glUseProgram);
    HOOK(DRIVER_GL, glBindFramebuffer);
    HOOK(DRIVER_GL, glViewport);
    HOOK(DRIVER_GL, glClearColor);
    HOOK(DRIVER_GL, glClear);
    HOOK(DRIVER_GL, glUniformMatrix4fv);
    HOOK(DRIVER_GL, glUniform1i);
    HOOK(DRIVER_GL, glUniform4f);
    HOOK(DRIVER_GL, glReadPixels);
    HOOK(DRIVER_GL, glFlush);
    HOOK(DRIVER_GL, glFinish);
}

void InstallStartupGlHooks()
{
    HOOK(DRIVER_TEXTURE_UPLOAD, glTexImage2D);
    HOOK(DRIVER_TEXTURE_UPLOAD, glTexSubImage2D);
    HOOK(DRIVER_SHADER_BUILD, glCompileShader);
    HOOK(DRIVER_SHADER_BUILD, glLinkProgram);
}

#undef HOOK

bool SetScreenScale(double scale)
{
    // The connection is opened on the first call only and never closed. A failed open stays null,
    // so every later call returns false.
    static Display *display = XOpenDisplay(nullptr);
    if (!display) return false;
    char resources[64];
    // For example, scale 1.5 writes "Xft.dpi:\t144\n". PropModeReplace then makes this the whole
    // RESOURCE_MANAGER property.
    std::snprintf(resources, sizeof resources, "Xft.dpi:\t%g\n", 96.0 * scale);
    XChangeProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER, XA_STRING, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char *>(resources),
                    int(std::strlen(resources)));
    // XSync waits until the server has applied the change, so a window made afterwards sees the
    // new dpi.
    XSync(display, False);
    return true;
}

} // namespace bench
