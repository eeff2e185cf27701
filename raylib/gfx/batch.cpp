// batch.cpp - the quad batcher and the render target it draws into.
//
// Every drawing call only records four vertices into one preallocated array. The
// recorded quads are drawn, with one glDrawElements, when:
//   1. a quad needs another texture than the recorded ones (shapes use a white
//      texture, so a shape after a textured quad is a texture change, and so is a
//      translucent shape after an opaque one: see ShapeTexture);
//   2. the shader changes: BeginShaderMode with another program, and always at
//      EndShaderMode;
//   3. the render target changes: BeginTextureMode and EndTextureMode;
//   4. the array is full;
//   5. EndDrawing (FlushBatch), ClearBackground (which must not clear over quads
//      that were recorded before it), reading the frame back, and deleting a
//      texture, program or render texture that the recorded quads use.
// Nothing else flushes. Into a render texture, "drawn" means handed to the held pass
// (held_pass.h): it is drawn when the texture is first drawn from, and only where it
// will be read. A batch whose every quad is opaque (an opaque texture, a tint of
// alpha 255, the default program) is drawn with blending off: the same pixels,
// without reading the target. A quad that lies wholly outside the render target is
// not recorded at all (it could not colour a pixel), as long as the program draws
// vertices where they are put: one built with the default vertex shader. Such a
// quad neither flushes nor counts. A flush uploads only the vertices recorded
// (vertex_stream.h).
//
// Coordinates are pixels with the origin at the top-left and y down, for the
// window and for render textures alike. Content drawn into a render texture is
// therefore stored bottom row first in GL terms, and is shown upright by drawing
// it with a negative source height.
//
// A flush binds its own target framebuffer and viewport, so nothing that binds
// another framebuffer in between (creating a render texture, reading back) can send
// the quads elsewhere.
//
// Everything is allocated in StartBatch; drawing allocates nothing.
#include "gfx/batch.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "gfx/gl.h"
#include "gfx/gl_state.h"
#include "gfx/held_pass.h"
#include "gfx/programs.h"
#include "gfx/vertex_stream.h"

namespace rl {
namespace {

constexpr int kMaxQuads = BATCH_MAX_QUADS;
static_assert(kMaxQuads <= MAX_STREAM_QUADS, "a batch fits one upload");

Vertex gVertices[kMaxQuads * 4];
int gQuadCount = 0;

bool gReady = false;
int gScreenWidth = 0, gScreenHeight = 0;
unsigned int gWindowFbo = 0;
unsigned int gWhiteTexture = 0;     // 1 x 1, made with the batch
unsigned int gWhiteTextureNpot = 0; // 3 x 3, made when first needed (ShapeTexture)

// Where drawing goes: the window, a render texture (its pass held, or drawn at once
// when the pass store is full), or nowhere (a render texture that does not exist).
enum class Target { Window, HeldPass, RenderTexture, Nowhere };
Target gTarget = Target::Window;
// In texture mode on a render texture whose previous pass is still held: whether that
// one is dropped or drawn is decided by what the new pass draws first.
bool gPassPending = false;
unsigned int gTargetColorTexture = 0;

// What the recorded quads are drawn with, and where.
unsigned int gBatchTexture = 0;
unsigned int gBatchProgram = 0;
bool gBatchOpaque = false;       // every quad recorded so far covers what lies below it
bool gCullOutside = false;       // gBatchProgram keeps pixel positions
bool gSamplesAtTexCoord = false; // gBatchProgram reads its texture only where told
unsigned int gTargetFbo = 0;
int gTargetWidth = 0, gTargetHeight = 0;
float gMvp[16];
// The texels of the held pass's texture that the recorded quads can read.
TexelRect gSampled;
bool gSkipped = false; // SkipBatchDrawing: every drawing entry point returns at once

void BindTarget()
{
    gl::BindFramebuffer(gTargetFbo);
    gl::SetViewport(gTargetWidth, gTargetHeight);
}

void SetTarget(unsigned int fbo, int width, int height)
{
    gTargetFbo = fbo;
    gTargetWidth = width;
    gTargetHeight = height;
    BindTarget();
    PixelProjection(width, height, gMvp);
}

void SetBatchProgram(unsigned int program)
{
    gBatchProgram = program;
    gCullOutside = KeepsPixelPositions(program);
    gSamplesAtTexCoord = SamplesOnlyAtTexCoord(program);
}

// true for a quad (corners x, y in pixels) that cannot touch the render target: no
// pixel centre of the viewport lies within its bounding box.
inline bool OutsideTarget(const float x[4], const float y[4])
{
    if (!gCullOutside) return false;
    const float w = float(gTargetWidth), h = float(gTargetHeight);
    // Plain comparisons, evaluated without branches: this runs for every quad.
    const bool left = (x[0] <= 0.0f) & (x[1] <= 0.0f) & (x[2] <= 0.0f) & (x[3] <= 0.0f);
    const bool right = (x[0] >= w) & (x[1] >= w) & (x[2] >= w) & (x[3] >= w);
    const bool above = (y[0] <= 0.0f) & (y[1] <= 0.0f) & (y[2] <= 0.0f) & (y[3] <= 0.0f);
    const bool below = (y[0] >= h) & (y[1] >= h) & (y[2] >= h) & (y[3] >= h);
    return left | right | above | below;
}

// true for an axis-aligned quad that covers the whole render target.
bool CoversTarget(const float x[4], const float y[4])
{
    const bool aligned = x[0] == x[1] && x[2] == x[3] && y[0] == y[3] && y[1] == y[2];
    const float left = std::fmin(x[0], x[2]), right = std::fmax(x[0], x[2]);
    const float top = std::fmin(y[0], y[1]), bottom = std::fmax(y[0], y[1]);
    return aligned && left <= 0.0f && top <= 0.0f && right >= float(gTargetWidth) &&
           bottom >= float(gTargetHeight);
}

// The first thing a texture mode draws decides what becomes of the texture's
// previous pass, still held: covered whole by an opaque quad or a clear, it can never
// be seen and is dropped; otherwise it is drawn first. Then the new pass is held.
void StartPass(bool coversWhole)
{
    gPassPending = false;
    if (HeldPassFramebuffer() == gTargetFbo) {
        if (coversWhole)
            DropHeldPass();
        else
            CompleteHeldPass();
    }
    BeginHeldPass(gTargetFbo, gTargetColorTexture, gTargetWidth, gTargetHeight);
}

// The white texture a shape of the given alpha is drawn with. llvmpipe builds one
// fragment program for each mix of blending and texture kind that it draws with,
// and whether a texture's sides are powers of two is part of the kind; each costs
// tens of milliseconds the first time. Opaque shapes, drawn without blending, use
// the 1 x 1 texture, as the opaque tiles' 64 x 64 texture does; translucent ones
// use a 3 x 3 texture, of the same kind as the letters' and the font's. White
// sampled anywhere is white, so the pixels are the same either way, and shapes in a
// row stay one batch: a translucent shape moves the shapes recorded before it onto
// the 3 x 3 texture, and an opaque one joins them there. The 3 x 3 texture is made
// on first use, so that textures the program loads get the same ids as they would
// with one white texture.
unsigned int ShapeTexture(unsigned char alpha)
{
    const bool afterShapes =
        gQuadCount > 0 && (gBatchTexture == gWhiteTexture ||
                           (gWhiteTextureNpot && gBatchTexture == gWhiteTextureNpot));
    if (alpha == 255 || !gReady) return afterShapes ? gBatchTexture : gWhiteTexture;
    if (!gWhiteTextureNpot) {
        unsigned char white[3 * 3 * 4];
        std::memset(white, 255, sizeof white);
        gWhiteTextureNpot = gl::CreateTextureRGBA8(3, 3, white);
        if (!gWhiteTextureNpot) return gWhiteTexture;
    }
    if (afterShapes) gBatchTexture = gWhiteTextureNpot;
    return gWhiteTextureNpot;
}

// Room for one quad drawn with texture and a tint of the given alpha; null while
// drawing goes nowhere. coversTarget: the quad is axis-aligned over the whole target.
Vertex *NextQuad(unsigned int texture, unsigned char alpha, bool coversTarget)
{
    if (!gReady || gTarget == Target::Nowhere) return nullptr;
    if (texture != gBatchTexture) {
        FlushBatch();
        gBatchTexture = texture;
    }
    if (gQuadCount == kMaxQuads) FlushBatch();
    if (gQuadCount == 0)
        gBatchOpaque = gl::IsOpaqueTexture(texture) && gBatchProgram == DefaultShader().id;
    gBatchOpaque = gBatchOpaque && alpha == 255;
    if (gPassPending) StartPass(coversTarget && gBatchOpaque);
    return &gVertices[4 * gQuadCount++];
}

// Notes which texels of the held pass's texture (tw × th) a quad can read: corners
// x, y on the target with texture coordinates u (left, right) and v (top, bottom).
// With a program that reads its texture only at the interpolated coordinate and an
// axis-aligned quad, that is the part under the visible pixel centres, one texel
// wider on every side; otherwise the whole texture. Nearest sampling with repeat
// wraps a coordinate that lands on the texture's edge, so there the whole span is
// taken.
void NoteSampledTexels(const float x[4], const float y[4], float u0, float u1, float v0, float v1,
                       int tw, int th)
{
    TexelRect reach{0, 0, tw, th};
    const bool aligned = x[0] == x[1] && x[2] == x[3] && y[0] == y[3] && y[1] == y[2];
    if (gSamplesAtTexCoord && gCullOutside && aligned && x[0] != x[2] && y[0] != y[1]) {
        // Pixel centres inside the quad and the target, and u, v there.
        auto span = [](float a, float b, float size, float t0, float t1, int texels, int *lo,
                       int *hi) {
            const float left = std::fmax(std::fmin(a, b), 0.0f);
            const float right = std::fmin(std::fmax(a, b), size);
            const float first = std::floor(left) + 0.5f, last = std::ceil(right) - 0.5f;
            if (last < first) return false;
            const float ta = t0 + (first - a) / (b - a) * (t1 - t0);
            const float tb = t0 + (last - a) / (b - a) * (t1 - t0);
            const float lowTexel = std::fmin(ta, tb) * float(texels);
            const float highTexel = std::fmax(ta, tb) * float(texels);
            if (lowTexel < 0.01f || highTexel > float(texels) - 0.01f) return true; // wraps
            *lo = int(std::floor(lowTexel)) - 1;
            *hi = int(std::floor(highTexel)) + 2;
            return true;
        };
        if (!span(x[0], x[2], float(gTargetWidth), u0, u1, tw, &reach.x0, &reach.x1) ||
            !span(y[0], y[1], float(gTargetHeight), v0, v1, th, &reach.y0, &reach.y1))
            return; // no pixel centre: nothing read
    }
    if (gSampled.Empty()) {
        gSampled = reach;
    } else {
        gSampled.x0 = std::min(gSampled.x0, reach.x0);
        gSampled.y0 = std::min(gSampled.y0, reach.y0);
        gSampled.x1 = std::max(gSampled.x1, reach.x1);
        gSampled.y1 = std::max(gSampled.y1, reach.y1);
    }
}

// Corners in the order top-left, bottom-left, bottom-right, top-right.
void PutVertex(Vertex *v, float x, float y, float u, float t, Color c)
{
    *v = Vertex{x, y, u, t, c.r, c.g, c.b, c.a};
}

// Uploads and draws the recorded quads on the bound target.
void DrawBatch()
{
    const int first = UploadQuads(gVertices, gQuadCount);
    BindTarget();
    PrepareProgram(gBatchProgram, gMvp);
    gl::BindTexture(gBatchTexture);
    gl::SetBlending(!gBatchOpaque);
    DrawQuads(first, gQuadCount);
}

} // namespace

bool StartBatch(unsigned int windowFramebuffer, int width, int height)
{
    if (gReady) return true;
    gScreenWidth = width;
    gScreenHeight = height;
    gWindowFbo = windowFramebuffer;
    gQuadCount = 0;
    gTarget = Target::Window;
    gPassPending = false;
    gSampled = TexelRect{};

    if (!StartVertexStream()) {
        StopBatch();
        return false;
    }
    glActiveTexture(GL_TEXTURE0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE); // mirrored and rotated quads turn their winding
#if defined(__EMSCRIPTEN__)
    // Fragment colours leave premultiplied there (glsl_es.cpp): the same result.
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
#else
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); // alpha blends like the colours
#endif

    const unsigned char white[4] = {255, 255, 255, 255};
    gWhiteTexture = gl::CreateTextureRGBA8(1, 1, white);
    if (!gWhiteTexture) {
        StopBatch();
        return false;
    }
    gBatchTexture = gWhiteTexture;
    SetBatchProgram(DefaultShader().id);
    gReady = true;
    SetTarget(gWindowFbo, gScreenWidth, gScreenHeight);
    return true;
}

void StopBatch()
{
    gReady = false;
    gQuadCount = 0;
    DropHeldPass();
    for (unsigned int *white : {&gWhiteTexture, &gWhiteTextureNpot}) {
        if (*white) {
            glDeleteTextures(1, white);
            gl::ForgetTexture(*white);
        }
        *white = 0;
    }
    StopVertexStream();
}

void BeginWindowTarget()
{
    if (!gReady) return;
    FlushBatch();
    if (RecordingPass()) EndPassRecording();
    gTarget = Target::Window;
    gPassPending = false;
    SetTarget(gWindowFbo, gScreenWidth, gScreenHeight);
}

void FlushBatch()
{
    if (!gReady || gQuadCount == 0) return;
    if (gTarget == Target::HeldPass) {
        if (!RecordPassQuads(gVertices, gQuadCount, gBatchTexture, gBatchProgram, gBatchOpaque)) {
            // The store is full: what is held is drawn, and the rest goes straight in.
            CompleteHeldPass();
            gTarget = Target::RenderTexture;
            DrawBatch();
        }
        gQuadCount = 0;
        return;
    }
    if (gBatchTexture == HeldPassTexture() && gBatchTexture != 0) {
        DrawHeldPass(gSampled);
        gSampled = TexelRect{};
    }
    DrawBatch();
    gQuadCount = 0;
}

void SkipBatchDrawing(bool skipped)
{
    FlushBatch();
    gSkipped = skipped;
}

void ReleaseTextureFromBatch(unsigned int id)
{
    if (HeldPassUses(id, 0)) {
        FlushBatch();
        CompleteHeldPass();
    }
    if (gBatchTexture != id) return;
    FlushBatch();
    gBatchTexture = gWhiteTexture;
}

void ReleaseProgramFromBatch(unsigned int id)
{
    if (HeldPassUses(0, id)) {
        FlushBatch();
        CompleteHeldPass();
    }
    if (gBatchProgram != id) return;
    FlushBatch();
    SetBatchProgram(DefaultShader().id);
}

void ReleaseFramebufferFromBatch(unsigned int fbo)
{
    if (gTarget != Target::Window && gTargetFbo == fbo) EndTextureMode();
    if (HeldPassFramebuffer() == fbo) DropHeldPass();
}

} // namespace rl

void ClearBackground(Color color)
{
    using namespace rl;
    if (!gReady || gTarget == Target::Nowhere || gSkipped) return;
    FlushBatch();
    if (gPassPending) StartPass(true);
    if (gTarget == Target::HeldPass) {
        if (RecordPassClear(color)) return;
        FlushBatch();
        CompleteHeldPass();
        gTarget = Target::RenderTexture;
    }
    BindTarget();
    gl::ClearColor(color);
}

void BeginTextureMode(RenderTexture2D target)
{
    using namespace rl;
    if (!gReady || gSkipped) return;
    FlushBatch();
    if (RecordingPass()) EndPassRecording();
    // A render texture that failed to load takes the drawing and shows nothing.
    if (target.id == 0) {
        gTarget = Target::Nowhere;
        gPassPending = false;
        return;
    }
    // Another render texture's pass is drawn now: only one is held at a time.
    if (HeldPassFramebuffer() != 0 && HeldPassFramebuffer() != target.id) CompleteHeldPass();
    gTarget = Target::HeldPass;
    gTargetColorTexture = target.texture.id;
    SetTarget(target.id, target.texture.width, target.texture.height);
    gPassPending = true;
}

void EndTextureMode(void)
{
    using namespace rl;
    if (!gReady || gSkipped) return;
    FlushBatch();
    if (RecordingPass()) EndPassRecording();
    gTarget = Target::Window;
    gPassPending = false;
    SetTarget(gWindowFbo, gScreenWidth, gScreenHeight);
}

void BeginShaderMode(Shader shader)
{
    if (!rl::gReady || rl::gSkipped) return;
    const unsigned int program = shader.id ? shader.id : rl::DefaultShader().id;
    if (program == rl::gBatchProgram) return;
    rl::FlushBatch();
    rl::SetBatchProgram(program);
}

void EndShaderMode(void)
{
    if (!rl::gReady || rl::gSkipped) return;
    rl::FlushBatch();
    rl::SetBatchProgram(rl::DefaultShader().id);
}

void DrawRectangle(int posX, int posY, int width, int height, Color color)
{
    if (rl::gSkipped) return;
    const float x0 = float(posX), y0 = float(posY);
    const float x1 = float(posX) + float(width), y1 = float(posY) + float(height);
    const float xs[4] = {x0, x0, x1, x1}, ys[4] = {y0, y1, y1, y0};
    if (rl::OutsideTarget(xs, ys)) return;
    rl::Vertex *v = rl::NextQuad(rl::ShapeTexture(color.a), color.a, rl::CoversTarget(xs, ys));
    if (!v) return;
    rl::PutVertex(&v[0], x0, y0, 0.0f, 0.0f, color);
    rl::PutVertex(&v[1], x0, y1, 0.0f, 1.0f, color);
    rl::PutVertex(&v[2], x1, y1, 1.0f, 1.0f, color);
    rl::PutVertex(&v[3], x1, y0, 1.0f, 0.0f, color);
}

void DrawTexturePro(Texture2D texture, Rectangle source, Rectangle dest, Vector2 origin,
                    float rotation, Color tint)
{
    if (texture.id == 0 || texture.width <= 0 || texture.height <= 0 || rl::gSkipped) return;

    // A negative source size mirrors: the same |size| texels, read the other way.
    const bool flipX = source.width < 0;
    const bool flipY = source.height < 0;
    if (flipX) source.width = -source.width;
    if (flipY) source.height = -source.height;
    const float tw = float(texture.width), th = float(texture.height);
    float u0 = source.x / tw, u1 = (source.x + source.width) / tw;
    float v0 = source.y / th, v1 = (source.y + source.height) / th;
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(v0, v1);

    // Corners relative to the origin point, which lands on (dest.x, dest.y) and is
    // the centre of the turn (clockwise on screen, since y points down).
    const float left = -origin.x, top = -origin.y;
    const float right = left + dest.width, bottom = top + dest.height;
    float x[4] = {left, left, right, right};
    float y[4] = {top, bottom, bottom, top};
    if (rotation == 0.0f) {
        for (int i = 0; i < 4; i++) {
            x[i] += dest.x;
            y[i] += dest.y;
        }
    } else {
        const double radians = double(rotation) * (3.14159265358979323846 / 180.0);
        const float s = float(std::sin(radians)), c = float(std::cos(radians));
        for (int i = 0; i < 4; i++) {
            const float px = x[i], py = y[i];
            x[i] = dest.x + px * c - py * s;
            y[i] = dest.y + px * s + py * c;
        }
    }
    if (rl::OutsideTarget(x, y)) return;
    rl::Vertex *v = rl::NextQuad(texture.id, tint.a, rl::CoversTarget(x, y));
    if (!v) return;
    if (texture.id == rl::HeldPassTexture() && rl::gTarget != rl::Target::HeldPass)
        rl::NoteSampledTexels(x, y, u0, u1, v0, v1, texture.width, texture.height);
    rl::PutVertex(&v[0], x[0], y[0], u0, v0, tint);
    rl::PutVertex(&v[1], x[1], y[1], u0, v1, tint);
    rl::PutVertex(&v[2], x[2], y[2], u1, v1, tint);
    rl::PutVertex(&v[3], x[3], y[3], u1, v0, tint);
}

void DrawTextureRec(Texture2D texture, Rectangle source, Vector2 position, Color tint)
{
    const Rectangle dest{position.x, position.y, std::fabs(source.width), std::fabs(source.height)};
    DrawTexturePro(texture, source, dest, Vector2{0.0f, 0.0f}, 0.0f, tint);
}
