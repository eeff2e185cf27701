// vertex_stream.cpp - the streaming vertex buffer and its draws.
#include "gfx/vertex_stream.h"

#include <cstring>

#include "gfx/gl.h"
#include "gfx/gl_context.h"
#include "gfx/gl_state.h"
#include "gfx/programs.h"

namespace rl {
namespace {

constexpr int kMaxVertices = kMaxStreamQuads * 4;
constexpr GLsizeiptr kBufferBytes = GLsizeiptr(kMaxVertices) * GLsizeiptr(sizeof(Vertex));

struct VertexStream {
    unsigned int vertexArray = 0, vertexBuffer = 0, indexBuffer = 0;
    int cursor = 0; // vertices written since the buffer was last orphaned
} vertexStream;

} // namespace

void PixelProjection(int width, int height, float mvp[16])
{
    std::memset(mvp, 0, 16 * sizeof(float));
    mvp[0] = 2.0f / float(width);
    mvp[5] = -2.0f / float(height);
    mvp[10] = -1.0f;
    mvp[12] = -1.0f;
    mvp[13] = 1.0f;
    mvp[15] = 1.0f;
}

bool StartVertexStream()
{
    // Where the dialect has vertex array objects, one holds the layout (a core context
    // draws with none otherwise); elsewhere the context's own vertex state does.
    const bool vertexArrays = gl::Context().dialect->vertexArrays;
    if (vertexArrays) {
        glGenVertexArrays(1, &vertexStream.vertexArray);
        glBindVertexArray(vertexStream.vertexArray);
    }

    glGenBuffers(1, &vertexStream.vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, vertexStream.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, kBufferBytes, nullptr, GL_STREAM_DRAW);
    glEnableVertexAttribArray(kAttribPosition);
    glVertexAttribPointer(kAttribPosition, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void *>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(kAttribTexCoord);
    glVertexAttribPointer(kAttribTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void *>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(kAttribColor);
    glVertexAttribPointer(kAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<void *>(offsetof(Vertex, r)));

    // Two triangles per quad; the index buffer never changes.
    static unsigned short indices[kMaxStreamQuads * 6];
    for (int q = 0; q < kMaxStreamQuads; q++) {
        const unsigned short base = static_cast<unsigned short>(4 * q);
        unsigned short *i = &indices[6 * q];
        i[0] = base;
        i[1] = base + 1;
        i[2] = base + 2;
        i[3] = base;
        i[4] = base + 2;
        i[5] = base + 3;
    }
    glGenBuffers(1, &vertexStream.indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, vertexStream.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STATIC_DRAW);
    vertexStream.cursor = 0;
    return (vertexStream.vertexArray || !vertexArrays) && vertexStream.vertexBuffer &&
           vertexStream.indexBuffer;
}

void StopVertexStream()
{
    if (vertexStream.indexBuffer) glDeleteBuffers(1, &vertexStream.indexBuffer);
    if (vertexStream.vertexBuffer) glDeleteBuffers(1, &vertexStream.vertexBuffer);
    if (vertexStream.vertexArray) glDeleteVertexArrays(1, &vertexStream.vertexArray);
    vertexStream = VertexStream{};
}

int UploadQuads(const Vertex *vertices, int quadCount)
{
    const int vertexCount = 4 * quadCount;
    const size_t bytes = size_t(vertexCount) * sizeof(Vertex);
    gl::Stats().uploadedBytes += bytes;
    if (!UploadFits(quadCount)) {
        glBufferData(GL_ARRAY_BUFFER, kBufferBytes, nullptr, GL_STREAM_DRAW);
        vertexStream.cursor = 0;
    }
    glBufferSubData(GL_ARRAY_BUFFER, GLintptr(vertexStream.cursor) * GLintptr(sizeof(Vertex)),
                    GLsizeiptr(bytes), vertices);
    const int first = vertexStream.cursor / 4;
    vertexStream.cursor += vertexCount;
    return first;
}

bool UploadFits(int quadCount)
{
    return vertexStream.cursor + 4 * quadCount <= kMaxVertices;
}

// The index buffer numbers the vertices of the whole vertex buffer, so quads are
// drawn where they were uploaded by starting at their own indices (OpenGL ES 3.0 has
// no base-vertex draw).
void DrawQuads(int first, int quadCount)
{
    const size_t indexBytes = size_t(first) * 6 * sizeof(unsigned short);
    glDrawElements(GL_TRIANGLES, 6 * quadCount, GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void *>(indexBytes));
    gl::Stats().drawCalls++;
}

} // namespace rl
