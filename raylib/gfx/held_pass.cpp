// held_pass.cpp - the held render-texture pass: its store, and drawing it by parts.
#include "gfx/held_pass.h"

#include <cstring>

#include "gfx/gl.h"
#include "gfx/gl_state.h"
#include "gfx/programs.h"

namespace rl {
namespace {

constexpr int kMaxSegments = 256;

// One flush's worth of the pass: quads with one texture and program, or a clear.
struct Segment {
    bool clear = false;
    Color clearColor{};
    unsigned int texture = 0;
    unsigned int program = 0;
    bool opaque = false;
    int firstQuad = 0;
    int quadCount = 0;
};

struct Pass {
    bool held = false;
    bool recording = false;
    unsigned int fbo = 0;
    unsigned int colorTexture = 0;
    int width = 0, height = 0;
    float mvp[16] = {};
    TexelRect drawn; // where the pass is drawn already; empty: nowhere yet
    Segment segments[kMaxSegments];
    int segmentCount = 0;
    int quadCount = 0;
} pass;

Vertex store[MAX_STREAM_QUADS * 4];

bool Contains(const TexelRect &outer, const TexelRect &inner)
{
    return inner.x0 >= outer.x0 && inner.y0 >= outer.y0 && inner.x1 <= outer.x1 &&
           inner.y1 <= outer.y1;
}

// Draws every segment within each of the rectangles (none given: everywhere).
void DrawSegments(const TexelRect *rects, int rectCount)
{
    const int first = pass.quadCount > 0 ? UploadQuads(store, pass.quadCount) : 0;
    gl::BindFramebuffer(pass.fbo);
    gl::SetViewport(pass.width, pass.height);
    for (int r = 0; r < (rectCount > 0 ? rectCount : 1); r++) {
        if (rectCount > 0) {
            const TexelRect &rect = rects[r];
            gl::SetScissor(rect.x0, rect.y0, rect.x1 - rect.x0, rect.y1 - rect.y0);
        } else {
            gl::ClearScissor();
        }
        for (int i = 0; i < pass.segmentCount; i++) {
            const Segment &segment = pass.segments[i];
            if (segment.clear) {
                gl::ClearColor(segment.clearColor);
                continue;
            }
            PrepareProgram(segment.program, pass.mvp);
            gl::BindTexture(segment.texture);
            gl::SetBlending(!segment.opaque);
            DrawQuads(first + segment.firstQuad, segment.quadCount);
        }
    }
    gl::ClearScissor();
}

} // namespace

unsigned int HeldPassTexture()
{
    return pass.held ? pass.colorTexture : 0;
}

unsigned int HeldPassFramebuffer()
{
    return pass.held ? pass.fbo : 0;
}

bool RecordingPass()
{
    return pass.held && pass.recording;
}

void BeginHeldPass(unsigned int fbo, unsigned int colorTexture, int width, int height)
{
    pass.held = true;
    pass.recording = true;
    pass.fbo = fbo;
    pass.colorTexture = colorTexture;
    pass.width = width;
    pass.height = height;
    PixelProjection(width, height, pass.mvp);
    pass.drawn = TexelRect{};
    pass.segmentCount = 0;
    pass.quadCount = 0;
}

bool RecordPassQuads(const Vertex *vertices, int quadCount, unsigned int texture,
                     unsigned int program, bool opaque)
{
    if (pass.segmentCount == kMaxSegments || pass.quadCount + quadCount > MAX_STREAM_QUADS)
        return false;
    std::memcpy(&store[4 * pass.quadCount], vertices, sizeof(Vertex) * 4 * size_t(quadCount));
    Segment &segment = pass.segments[pass.segmentCount++];
    segment = Segment{};
    segment.texture = texture;
    segment.program = program;
    segment.opaque = opaque;
    segment.firstQuad = pass.quadCount;
    segment.quadCount = quadCount;
    pass.quadCount += quadCount;
    return true;
}

bool RecordPassClear(Color color)
{
    if (pass.segmentCount == kMaxSegments) return false;
    Segment &segment = pass.segments[pass.segmentCount++];
    segment = Segment{};
    segment.clear = true;
    segment.clearColor = color;
    return true;
}

void EndPassRecording()
{
    pass.recording = false;
}

void DrawHeldPass(TexelRect needed)
{
    if (!pass.held) return;
    const TexelRect whole{0, 0, pass.width, pass.height};
    if (needed.x0 < 0) needed.x0 = 0;
    if (needed.y0 < 0) needed.y0 = 0;
    if (needed.x1 > pass.width) needed.x1 = pass.width;
    if (needed.y1 > pass.height) needed.y1 = pass.height;
    if (needed.Empty()) return;
    if (pass.drawn.Empty() && !Contains(needed, whole)) {
        DrawSegments(&needed, 1);
        pass.drawn = needed;
        return;
    }
    if (!pass.drawn.Empty() && Contains(pass.drawn, needed)) return;
    CompleteHeldPass();
}

void CompleteHeldPass()
{
    if (!pass.held) return;
    const TexelRect d = pass.drawn;
    if (d.Empty()) {
        DrawSegments(nullptr, 0);
    } else {
        // The whole texture less what is drawn: below, above, left and right of it.
        TexelRect rest[4];
        int count = 0;
        const TexelRect candidates[4] = {{0, 0, pass.width, d.y0},
                                         {0, d.y1, pass.width, pass.height},
                                         {0, d.y0, d.x0, d.y1},
                                         {d.x1, d.y0, pass.width, d.y1}};
        for (const TexelRect &r : candidates) {
            if (!r.Empty()) rest[count++] = r;
        }
        if (count > 0) DrawSegments(rest, count);
    }
    pass.held = false;
    pass.recording = false;
}

void DropHeldPass()
{
    pass.held = false;
    pass.recording = false;
}

bool HeldPassUses(unsigned int texture, unsigned int program)
{
    if (!pass.held) return false;
    for (int i = 0; i < pass.segmentCount; i++) {
        const Segment &segment = pass.segments[i];
        if (segment.clear) continue;
        if ((texture && segment.texture == texture) || (program && segment.program == program))
            return true;
    }
    return false;
}

} // namespace rl
