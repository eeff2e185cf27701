// batch.cpp - the quad batcher and the render target it draws into.
//
// Every drawing call only records four vertices into one preallocated array. The
// recorded quads are drawn, with one glDrawElements, when:
//   1. a quad needs another texture than the recorded ones (shapes use a 1 × 1
//      white texture, so a shape after a textured quad is a texture change);
//   2. the shader changes: BeginShaderMode with another program, and always at
//      EndShaderMode;
//   3. the render target changes: BeginTextureMode and EndTextureMode;
//   4. the array is full;
//   5. EndDrawing (FlushBatch), ClearBackground (which must not clear over quads
//      that were recorded before it), reading the frame back, and deleting a
//      texture, program or render texture that the recorded quads use.
// Nothing else flushes. A quad that lies wholly outside the render target is not
// recorded at all (it could not colour a pixel), as long as the program draws
// vertices where they are put: one built with the default vertex shader. Such a
// quad neither flushes nor counts. A flush uploads only the vertices recorded, with
// glBufferSubData into a streaming buffer that is written front to back and
// orphaned when it is full, so a draw never waits for the previous one.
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

#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

#include "gfx/gl.h"
#include "gfx/gl_state.h"
#include "gfx/programs.h"

namespace rl {
namespace {

struct Vertex {
    float x, y;
    float u, v;
    unsigned char r, g, b, a;
};
static_assert(sizeof(Vertex) == 20, "vertex layout");

constexpr int kMaxQuads = BATCH_MAX_QUADS; // 32768 vertices: 16-bit indices suffice
constexpr int kMaxVertices = kMaxQuads * 4;

Vertex gVertices[kMaxVertices];
int gQuadCount = 0;
int gGpuCursor = 0; // vertices written to the GPU buffer since it was last orphaned

bool gReady = false;
int gScreenWidth = 0, gScreenHeight = 0;
unsigned int gWindowFbo = 0;
unsigned int gVao = 0, gVbo = 0, gIbo = 0, gWhiteTexture = 0;

// What the recorded quads are drawn with, and where.
unsigned int gBatchTexture = 0;
unsigned int gBatchProgram = 0;
bool gCullOutside = false; // gBatchProgram keeps pixel positions
unsigned int gTargetFbo = 0;
int gTargetWidth = 0, gTargetHeight = 0;
float gMvp[16];
bool gInTextureMode = false;
bool gDiscard = false; // texture mode on a render texture that does not exist

// Pixels to clip space: x 0..w left to right, y 0..h top to bottom.
void SetOrtho(int width, int height)
{
    std::memset(gMvp, 0, sizeof gMvp);
    gMvp[0] = 2.0f / float(width);
    gMvp[5] = -2.0f / float(height);
    gMvp[10] = -1.0f;
    gMvp[12] = -1.0f;
    gMvp[13] = 1.0f;
    gMvp[15] = 1.0f;
}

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
    SetOrtho(width, height);
}

void SetBatchProgram(unsigned int program)
{
    gBatchProgram = program;
    gCullOutside = KeepsPixelPositions(program);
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

// Room for one quad drawn with texture; null while drawing goes nowhere.
Vertex *NextQuad(unsigned int texture)
{
    if (!gReady || gDiscard) return nullptr;
    if (texture != gBatchTexture) {
        FlushBatch();
        gBatchTexture = texture;
    }
    if (gQuadCount == kMaxQuads) FlushBatch();
    return &gVertices[4 * gQuadCount++];
}

// Corners in the order top-left, bottom-left, bottom-right, top-right.
void PutVertex(Vertex *v, float x, float y, float u, float t, Color c)
{
    *v = Vertex{x, y, u, t, c.r, c.g, c.b, c.a};
}

void CreateBuffers()
{
    glGenVertexArrays(1, &gVao);
    glBindVertexArray(gVao);

    glGenBuffers(1, &gVbo);
    glBindBuffer(GL_ARRAY_BUFFER, gVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof gVertices, nullptr, GL_STREAM_DRAW);
    glEnableVertexAttribArray(ATTRIB_POSITION);
    glVertexAttribPointer(ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void *>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(ATTRIB_TEXCOORD);
    glVertexAttribPointer(ATTRIB_TEXCOORD, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void *>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(ATTRIB_COLOR);
    glVertexAttribPointer(ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<void *>(offsetof(Vertex, r)));

    // Two triangles per quad; the index buffer never changes.
    static unsigned short indices[kMaxQuads * 6];
    for (int q = 0; q < kMaxQuads; q++) {
        const unsigned short base = static_cast<unsigned short>(4 * q);
        unsigned short *i = &indices[6 * q];
        i[0] = base;
        i[1] = base + 1;
        i[2] = base + 2;
        i[3] = base;
        i[4] = base + 2;
        i[5] = base + 3;
    }
    glGenBuffers(1, &gIbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STATIC_DRAW);
    // The VAO and the vertex buffer stay bound for the life of the context.
}

} // namespace

bool StartBatch(unsigned int windowFramebuffer, int width, int height)
{
    if (gReady) return true;
    gScreenWidth = width;
    gScreenHeight = height;
    gWindowFbo = windowFramebuffer;
    gQuadCount = 0;
    gGpuCursor = 0;
    gInTextureMode = false;
    gDiscard = false;

    CreateBuffers();
    glActiveTexture(GL_TEXTURE0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE); // mirrored and rotated quads turn their winding
    glEnable(GL_BLEND);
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
    if (gWhiteTexture) {
        glDeleteTextures(1, &gWhiteTexture);
        gl::ForgetTexture(gWhiteTexture);
    }
    if (gIbo) glDeleteBuffers(1, &gIbo);
    if (gVbo) glDeleteBuffers(1, &gVbo);
    if (gVao) glDeleteVertexArrays(1, &gVao);
    gWhiteTexture = gIbo = gVbo = gVao = 0;
}

void BeginWindowTarget()
{
    if (!gReady) return;
    FlushBatch();
    gInTextureMode = false;
    gDiscard = false;
    SetTarget(gWindowFbo, gScreenWidth, gScreenHeight);
}

void FlushBatch()
{
    if (!gReady || gQuadCount == 0) return;
    const int vertexCount = 4 * gQuadCount;
    if (gGpuCursor + vertexCount > kMaxVertices) {
        glBufferData(GL_ARRAY_BUFFER, sizeof gVertices, nullptr, GL_STREAM_DRAW);
        gGpuCursor = 0;
    }
    const size_t bytes = size_t(vertexCount) * sizeof(Vertex);
    glBufferSubData(GL_ARRAY_BUFFER, GLintptr(gGpuCursor) * GLintptr(sizeof(Vertex)),
                    GLsizeiptr(bytes), gVertices);
    BindTarget();
    PrepareProgram(gBatchProgram, gMvp);
    gl::BindTexture(gBatchTexture);
#if defined(__EMSCRIPTEN__)
    // OpenGL ES 3.0 has no base-vertex draw, so every flush writes from the buffer's
    // front, where the attribute pointers and the indices start.
    glDrawElements(GL_TRIANGLES, 6 * gQuadCount, GL_UNSIGNED_SHORT, nullptr);
#else
    glDrawElementsBaseVertex(GL_TRIANGLES, 6 * gQuadCount, GL_UNSIGNED_SHORT, nullptr, gGpuCursor);
    gGpuCursor += vertexCount;
#endif
    RenderStats &stats = gl::Stats();
    stats.drawCalls++;
    stats.uploadedBytes += bytes;
    gQuadCount = 0;
}

void ReleaseTextureFromBatch(unsigned int id)
{
    if (gBatchTexture != id) return;
    FlushBatch();
    gBatchTexture = gWhiteTexture;
}

void ReleaseProgramFromBatch(unsigned int id)
{
    if (gBatchProgram != id) return;
    FlushBatch();
    SetBatchProgram(DefaultShader().id);
}

void ReleaseFramebufferFromBatch(unsigned int fbo)
{
    if (gInTextureMode && gTargetFbo == fbo) EndTextureMode();
}

} // namespace rl

void ClearBackground(Color color)
{
    if (!rl::gReady || rl::gDiscard) return;
    rl::FlushBatch();
    rl::BindTarget();
    glClearColor(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void BeginTextureMode(RenderTexture2D target)
{
    if (!rl::gReady) return;
    rl::FlushBatch();
    rl::gInTextureMode = true;
    // A render texture that failed to load takes the drawing and shows nothing.
    rl::gDiscard = target.id == 0;
    if (!rl::gDiscard) rl::SetTarget(target.id, target.texture.width, target.texture.height);
}

void EndTextureMode(void)
{
    if (!rl::gReady) return;
    rl::FlushBatch();
    rl::gInTextureMode = false;
    rl::gDiscard = false;
    rl::SetTarget(rl::gWindowFbo, rl::gScreenWidth, rl::gScreenHeight);
}

void BeginShaderMode(Shader shader)
{
    if (!rl::gReady) return;
    const unsigned int program = shader.id ? shader.id : rl::DefaultShader().id;
    if (program == rl::gBatchProgram) return;
    rl::FlushBatch();
    rl::SetBatchProgram(program);
}

void EndShaderMode(void)
{
    if (!rl::gReady) return;
    rl::FlushBatch();
    rl::SetBatchProgram(rl::DefaultShader().id);
}

void DrawRectangle(int posX, int posY, int width, int height, Color color)
{
    const float x0 = float(posX), y0 = float(posY);
    const float x1 = float(posX) + float(width), y1 = float(posY) + float(height);
    const float xs[4] = {x0, x0, x1, x1}, ys[4] = {y0, y1, y1, y0};
    if (rl::OutsideTarget(xs, ys)) return;
    rl::Vertex *v = rl::NextQuad(rl::gWhiteTexture);
    if (!v) return;
    rl::PutVertex(&v[0], x0, y0, 0.0f, 0.0f, color);
    rl::PutVertex(&v[1], x0, y1, 0.0f, 1.0f, color);
    rl::PutVertex(&v[2], x1, y1, 1.0f, 1.0f, color);
    rl::PutVertex(&v[3], x1, y0, 1.0f, 0.0f, color);
}

void DrawTexturePro(Texture2D texture, Rectangle source, Rectangle dest, Vector2 origin,
                    float rotation, Color tint)
{
    if (texture.id == 0 || texture.width <= 0 || texture.height <= 0) return;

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
    rl::Vertex *v = rl::NextQuad(texture.id);
    if (!v) return;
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
