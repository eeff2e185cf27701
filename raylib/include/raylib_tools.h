// raylib_tools.h - the layer's tools interface: not raylib. What the project's own
// tools and tests may use of the layer beyond raylib.h, and nothing else of it: the
// rooms' internal headers are visible to the layer alone (raylib/CMakeLists.txt).
//
// The pieces that stand on their own (the OGG decoder, the resampler, the atomic-file
// unit, the GIF encoder, the random generator, frame pacing, the image-font parser,
// the GLSL ES conversion) are libraries of their own under units/, each with its own
// header: a tool or test includes and links the units it uses.
#ifndef RAYLIB_TOOLS_H
#define RAYLIB_TOOLS_H

#include "raylib.h"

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

// What a fragment shader's source says about where it samples (gfx/fragment_reads.cpp),
// so that the texels a quad drawn with it can read follow from the quad's corners:
// true when it provably reads its texture only at the interpolated texture
// coordinate: texture0 appears only in its declaration and in
// texture(texture0, fragTexCoord), fragTexCoord only there and in its own, and there
// is no other sampler and no macro. Anything else is taken to read anywhere.
bool FragmentSourceSamplesAtTexCoord(const char *source);

// ---- Capture --------------------------------------------------------------------------
// Saves rgba as the next free screenshotNNN.png in the working directory (a download
// in the browser); logs INFO with the name, or a WARNING when it cannot be written.
bool TakeScreenshot(const unsigned char *rgba, int width, int height);
// The Ctrl+F12 recording (capture/gif_recorder.cpp). StartGifRecording opens one in
// the working directory (WARNING and false if it cannot); StopGifRecording ends it, and
// a worker finishes and names the file in the background.
bool StartGifRecording(int width, int height);
void StopGifRecording();
bool IsGifRecording();
// Called once per frame with its timestamp: true when the recorder takes this
// frame, which must then be handed over with PutGifFrame.
bool GifFrameWanted(double frameTime);
void PutGifFrame(const unsigned char *rgba);
// Waits until a stopped recording's file is finished.
void FinishGifRecorder();
// Stops and finishes any recording and frees the recorder's buffers.
void ReleaseGifRecorder();

// ---- Text -----------------------------------------------------------------------------
// true for the built-in font that stands in for one that cannot be loaded.
bool IsDefaultFont(const Font &font);

} // namespace rl

#endif
