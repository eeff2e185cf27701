// gl_state.cpp - the record of what is bound in GL, and the render counters.
#include "gfx/gl_state.h"

#include "gfx/gl.h"

namespace rl::gl {
namespace {

constexpr unsigned int kUnknown = ~0u; // a binding not known to the record

unsigned int boundTexture = kUnknown;
unsigned int boundProgram = kUnknown;
unsigned int boundFramebuffer = kUnknown;
int viewportWidth = -1, viewportHeight = -1;
RenderStats stats{};

} // namespace

void ResetState()
{
    boundTexture = boundProgram = boundFramebuffer = kUnknown;
    viewportWidth = viewportHeight = -1;
    stats = RenderStats{};
}

void BindTexture(unsigned int id)
{
    if (id == boundTexture) return;
    glBindTexture(GL_TEXTURE_2D, id);
    boundTexture = id;
    stats.stateChanges++;
}

void UseProgram(unsigned int id)
{
    if (id == boundProgram) return;
    glUseProgram(id);
    boundProgram = id;
    stats.stateChanges++;
}

void BindFramebuffer(unsigned int fbo)
{
    if (fbo == boundFramebuffer) return;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    boundFramebuffer = fbo;
    stats.stateChanges++;
}

unsigned int BoundFramebuffer()
{
    return boundFramebuffer;
}

void SetViewport(int width, int height)
{
    if (width == viewportWidth && height == viewportHeight) return;
    glViewport(0, 0, width, height);
    viewportWidth = width;
    viewportHeight = height;
    stats.stateChanges++;
}

void ForgetTexture(unsigned int id)
{
    if (boundTexture == id) boundTexture = kUnknown;
}

void ForgetFramebuffer(unsigned int fbo)
{
    if (boundFramebuffer == fbo) boundFramebuffer = kUnknown;
}

void ReleaseProgram(unsigned int id, unsigned int fallback)
{
    if (boundProgram == id) UseProgram(fallback);
}

unsigned int CreateTextureRGBA8(int width, int height, const void *rgba)
{
    int maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (width <= 0 || height <= 0 || width > maxSize || height > maxSize) return 0;

    while (glGetError() != GL_NO_ERROR) {
    }
    unsigned int id = 0;
    glGenTextures(1, &id);
    BindTexture(id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &id);
        ForgetTexture(id);
        return 0;
    }
    return id;
}

RenderStats &Stats()
{
    return stats;
}

} // namespace rl::gl

RenderStats GetRenderStats(void)
{
    return rl::gl::Stats();
}
