// gl_state.cpp - the record of what is bound in GL, and the render counters.
#include "gfx/gl_state.h"

#include <bitset>
#include <cstddef>

#include "gfx/gl.h"

namespace rl::gl {
namespace {

constexpr unsigned int kUnknown = ~0u; // a binding not known to the record

unsigned int boundTexture = kUnknown;
unsigned int boundProgram = kUnknown;
unsigned int boundFramebuffer = kUnknown;
int viewportWidth = -1, viewportHeight = -1;
int blending = -1; // 1 on, 0 off, -1 not known
int scissor[4] = {0, 0, 0, 0};
bool scissorOn = false;
RenderStats stats{};

// Texture names are small integers handed out from 1; names past the set are simply
// never taken for opaque.
constexpr size_t kOpaqueNames = 4096;
std::bitset<kOpaqueNames> opaqueTextures;

bool AllOpaque(const unsigned char *rgba, size_t pixels)
{
    unsigned char all = 255;
    for (size_t i = 0; i < pixels; i++) all &= rgba[4 * i + 3];
    return all == 255;
}

} // namespace

void ResetState()
{
    boundTexture = boundProgram = boundFramebuffer = kUnknown;
    viewportWidth = viewportHeight = -1;
    blending = -1;
    scissorOn = false;
    for (int &value : scissor) value = -1;
    opaqueTextures.reset();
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

void SetBlending(bool enabled)
{
    if (int(enabled) == blending) return;
    if (enabled)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    blending = int(enabled);
    stats.stateChanges++;
}

void SetScissor(int x, int y, int width, int height)
{
    if (!scissorOn) {
        glEnable(GL_SCISSOR_TEST);
        scissorOn = true;
        stats.stateChanges++;
    }
    if (scissor[0] == x && scissor[1] == y && scissor[2] == width && scissor[3] == height) return;
    glScissor(x, y, width, height);
    scissor[0] = x, scissor[1] = y, scissor[2] = width, scissor[3] = height;
    stats.stateChanges++;
}

void ClearScissor()
{
    if (!scissorOn) return;
    glDisable(GL_SCISSOR_TEST);
    scissorOn = false;
    stats.stateChanges++;
}

void ClearColor(Color color)
{
    glClearColor(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    if (scissorOn) {
        stats.clearedPixels += (unsigned long long)scissor[2] * (unsigned long long)scissor[3];
    } else if (viewportWidth > 0 && viewportHeight > 0) {
        stats.clearedPixels += (unsigned long long)viewportWidth * (unsigned long long)viewportHeight;
    }
}

void ForgetTexture(unsigned int id)
{
    if (boundTexture == id) boundTexture = kUnknown;
    if (id < kOpaqueNames) opaqueTextures[id] = false;
}

bool IsOpaqueTexture(unsigned int id)
{
    return id < kOpaqueNames && opaqueTextures[id];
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
    if (id < kOpaqueNames)
        opaqueTextures[id] =
            rgba && AllOpaque(static_cast<const unsigned char *>(rgba), size_t(width) * height);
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
