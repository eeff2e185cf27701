// vertex_stream.h - the one vertex buffer every quad goes through: a fixed index
// buffer of two triangles per quad, and a streaming vertex buffer that is written
// front to back and orphaned when full, so an upload never waits for a draw.
#ifndef RAYLIB_GFX_VERTEX_STREAM_H
#define RAYLIB_GFX_VERTEX_STREAM_H

#include <cstddef>

namespace rl {

// Quads one upload may hold; 32768 vertices, so 16-bit indices suffice.
constexpr int kMaxStreamQuads = 8192;

// A quad's corners come in the order top-left, bottom-left, bottom-right, top-right.
struct Vertex {
    float x, y;
    float u, v;
    unsigned char r, g, b, a;
};
static_assert(sizeof(Vertex) == 20, "vertex layout");

// Pixels to clip space for a target of width × height: x from the left, y from the
// top, as every drawing call gives its coordinates.
void PixelProjection(int width, int height, float mvp[16]);

// Creates the vertex array, the buffers and the attribute layout, and leaves them
// bound for the life of the context. false on failure.
bool StartVertexStream();
void StopVertexStream();

// Uploads quadCount quads (at most kMaxStreamQuads); returns where they start, for
// DrawQuads. When they do not fit behind what is there, the buffer starts over and
// the quads uploaded before are gone.
int UploadQuads(const Vertex *vertices, int quadCount);
// true when quadCount more quads fit behind those uploaded since the buffer last
// started over.
bool UploadFits(int quadCount);
// Draws quadCount of the uploaded quads from `first` (a value UploadQuads returned,
// plus a number of quads) with whatever program, texture and target are bound.
void DrawQuads(int first, int quadCount);

} // namespace rl

#endif
