// raylib_tools.h - the layer's tools interface: not raylib. What the project's own
// tools and tests may use of the layer beyond raylib.h, and nothing else of it: the
// rooms' internal headers are visible to the layer alone (raylib/CMakeLists.txt).
//
// intro-capture writes its files through the atomic-file unit and its GIFs through
// the GIF encoder; the tests reach the units they test one by one.
#ifndef RAYLIB_TOOLS_H
#define RAYLIB_TOOLS_H

#include "raylib.h"

// The units, each with its own header in its room.
#include "../audio/ogg_decode.h"       // DecodeOggFile and the sound limits
#include "../audio/resample.h"         // StereoResampler
#include "../capture/atomic_file.h"    // AtomicFile, WriteAll, RemoveTempFiles
#include "../capture/capture_files.h"  // TakeScreenshot and the GIF recorder
#include "../capture/gif_encoder.h"    // GifEncoder
#include "../common/random.h"          // SeedRandom, NextRandom32
#include "../gfx/fragment_reads.h"     // FragmentSourceSamplesAtTexCoord
#include "../gfx/glsl_es.h"            // ToGlslEs
#include "../platform/frame_gate.h"    // FrameGate
#include "../platform/frame_limiter.h" // FrameClock, FrameLimiter
#include "../text/image_font_layout.h" // ParseImageFont
#if defined(_WIN32)
#include "../common/posix_windows.h" // the POSIX file calls that mingw-w64 lacks
#endif

namespace rl {

// ---- The renderer ---------------------------------------------------------------------
// true between InitWindow and CloseWindow, once the renderer runs.
bool RendererReady();
// The default shader, which LoadShader gives in place of one that fails.
Shader DefaultShader();
// Indices into Shader::locs (an array of kShaderLocCount ints; -1: not present).
enum ShaderLoc {
    kShaderLocPosition = 0,
    kShaderLocTexCoord,
    kShaderLocColor,
    kShaderLocMvp,
    kShaderLocTexture0,
    kShaderLocColDiffuse,
    kShaderLocCount = 32
};
// Quads recorded, and commands held, before the renderer must draw them.
constexpr int kMaxRecordedQuads = 8192;
constexpr int kMaxRecordedCommands = 256;
// The largest image LoadImage accepts.
constexpr int kMaxImageSide = 16384;
constexpr long long kMaxImagePixels = 64ll * 1024 * 1024;
// Draws whatever the renderer still holds back for a render texture (gfx/command_list.h),
// so that its pixels can be read straight from GL. The drawing calls do this
// themselves; a reader outside them (a test looking into a render texture) calls it
// first.
void FinishRenderTexture(unsigned int framebuffer);

// ---- Text -----------------------------------------------------------------------------
// true for the built-in font that stands in for one that cannot be loaded.
bool IsDefaultFont(const Font &font);

} // namespace rl

#endif
