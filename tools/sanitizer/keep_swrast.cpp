// keep_swrast.cpp - keeps Mesa's software driver loaded until the process ends.
// Mesa unloads swrast_dri.so when the context goes; LeakSanitizer's report at exit
// then cannot symbolize that library's allocations and reports them as leaks from
// an unknown module. Holding the library open keeps the leak check meaningful.
#include <dlfcn.h>

namespace {
struct KeepSwrast {
    KeepSwrast()
    {
        const char *paths[] = {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                               "/usr/lib/aarch64-linux-gnu/dri/swrast_dri.so", "swrast_dri.so"};
        for (const char *path : paths) {
            if (dlopen(path, RTLD_NOW | RTLD_NODELETE)) break;
        }
    }
} keepSwrast;
} // namespace
