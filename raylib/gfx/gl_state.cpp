// gl_state.cpp - the record of what is bound in GL, and the render counters.
#include "gfx/gl_state.h"

#include <cstddef>
#include <unordered_map>

#include "gfx/gl.h"
#include "gfx/gl_context.h"

namespace rl::gl {
namespace {

// Every Bind and Use compares the name asked for with the record, so after ResetState the first
// request for any name other than ~0u reaches GL.
constexpr unsigned int kUnknown = ~0u; // a binding not known to the record

// What the layer knows of a texture it made, from its creation to its deletion.
struct TextureFacts {
    bool opaque = false;        // made from pixels that all have alpha 255
    bool renderTexture = false; // made without pixels: a render texture's colour
};

// The layer's one record, shared by every function below; -1 in a viewport side or in blending
// means not known, so the next request of a real value calls GL.
struct GlState {
    unsigned int boundTexture = kUnknown;
    unsigned int boundProgram = kUnknown;
    unsigned int boundFramebuffer = kUnknown;
    int viewportWidth = -1, viewportHeight = -1;
    int blending = -1; // 1 on, 0 off, -1 not known
    int scissor[4] = {0, 0, 0, 0};
    bool scissorOn = false;
    RenderStats stats{};
    // One entry for each texture that exists, whatever its name: GL need not reuse
    // the names of deleted textures, so they grow for as long as a program runs.
    std::unordered_map<unsigned int, TextureFacts> textures;
    // The last texture asked about: quads in a row mostly share one.
    unsigned int lastId = 0;
    // A copy of lastId's facts; lastId starts at 0, which glGenTextures never returns, so the
    // first real query always looks in the map.
    TextureFacts lastFacts;
} glState;

// Looks in the map only when the id differs from the last one asked, so quads with textures 5, 5,
// 5, 7 cost two lookups. An id the layer did not make gets default facts: neither opaque nor a
// render texture.
TextureFacts FactsOf(unsigned int id)
{
    if (id != glState.lastId) {
        const auto found = glState.textures.find(id);
        glState.lastId = id;
        glState.lastFacts = found == glState.textures.end() ? TextureFacts{} : found->second;
    }
    return glState.lastFacts;
}

// Updates the cached copy too, or FactsOf would keep answering with the old facts for the same id.
void SetFacts(unsigned int id, const TextureFacts &facts)
{
    glState.textures[id] = facts;
    if (id == glState.lastId) glState.lastFacts = facts;
}

// ANDs every alpha byte, so one pixel below 255 spoils the result: alphas 255 and 254 leave 254.
// Zero pixels leave 255, which counts as opaque.
bool AllOpaque(const unsigned char *rgba, size_t pixels)
{
    unsigned char all = 255;
    for (size_t i = 0; i < pixels; i++) all &= rgba[4 * i + 3];
    return all == 255;
}

// n & (n - 1) clears the lowest set bit: 64 & 63 is 0, so true; 48 & 47 is 32, so false. The n > 0
// test rejects 0 and negatives.
bool PowerOfTwo(int n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

// GL unbinds a deleted texture or framebuffer by itself, so the record must not claim
// it is still bound.
void ForgetTexture(unsigned int id)
{
    if (glState.boundTexture == id) glState.boundTexture = kUnknown;
    glState.textures.erase(id);
    // Clears the cache as well, so a later FactsOf for this id returns defaults rather than the
    // deleted texture's facts.
    if (id == glState.lastId) glState.lastFacts = TextureFacts{};
}

void ForgetFramebuffer(unsigned int fbo)
{
    if (glState.boundFramebuffer == fbo) glState.boundFramebuffer = kUnknown;
}

} // namespace

void ResetState()
{
    glState.boundTexture = glState.boundProgram = glState.boundFramebuffer = kUnknown;
    glState.viewportWidth = glState.viewportHeight = -1;
    glState.blending = -1;
    glState.scissorOn = false;
    // Scissor sides of -1 match no real rectangle, so the next SetScissor calls glScissor.
    for (int &value : glState.scissor) value = -1;
    glState.textures.clear();
    glState.lastId = 0;
    glState.lastFacts = TextureFacts{};
    glState.stats = RenderStats{};
}

void BindTexture(unsigned int id)
{
    // Skipping an unchanged binding keeps stateChanges a count of real GL calls only.
    if (id == glState.boundTexture) return;
    glBindTexture(GL_TEXTURE_2D, id);
    glState.boundTexture = id;
    glState.stats.stateChanges++;
}

void UseProgram(unsigned int id)
{
    if (id == glState.boundProgram) return;
    glUseProgram(id);
    glState.boundProgram = id;
    glState.stats.stateChanges++;
}

void BindFramebuffer(unsigned int fbo)
{
    if (fbo == glState.boundFramebuffer) return;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glState.boundFramebuffer = fbo;
    glState.stats.stateChanges++;
}

void BindFramebuffers(unsigned int read, unsigned int draw)
{
    // One name for both targets goes through the record as a single change.
    if (read == draw) return BindFramebuffer(read);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, read);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, draw);
    glState.boundFramebuffer = kUnknown; // the next BindFramebuffer binds both again
    glState.stats.stateChanges += 2;
}

unsigned int BoundFramebuffer()
{
    return glState.boundFramebuffer;
}

void SetViewport(int width, int height)
{
    if (width == glState.viewportWidth && height == glState.viewportHeight) return;
    // The viewport always starts at the origin; only its size is recorded.
    glViewport(0, 0, width, height);
    glState.viewportWidth = width;
    glState.viewportHeight = height;
    glState.stats.stateChanges++;
}

void SetBlending(bool enabled)
{
    // A recorded -1 equals neither 0 nor 1, so the first call after a reset always reaches GL.
    if (int(enabled) == glState.blending) return;
    if (enabled)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    glState.blending = int(enabled);
    glState.stats.stateChanges++;
}

void SetScissor(int x, int y, int width, int height)
{
    // Enabling the test counts as its own change: the first SetScissor after ClearScissor counts 2
    // if the rectangle also changed.
    if (!glState.scissorOn) {
        glEnable(GL_SCISSOR_TEST);
        glState.scissorOn = true;
        glState.stats.stateChanges++;
    }
    if (glState.scissor[0] == x && glState.scissor[1] == y && glState.scissor[2] == width &&
        glState.scissor[3] == height)
        return;
    glScissor(x, y, width, height);
    glState.scissor[0] = x, glState.scissor[1] = y, glState.scissor[2] = width,
    glState.scissor[3] = height;
    glState.stats.stateChanges++;
}

void ClearScissor()
{
    if (!glState.scissorOn) return;
    glDisable(GL_SCISSOR_TEST);
    glState.scissorOn = false;
    glState.stats.stateChanges++;
}

void Clear(Color color)
{
    // The clear colour is set on each call, so other code that changes it leaves nothing stale
    // here.
    glClearColor(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // A scissor of 100 x 50 counts 5000 pixels; an unknown viewport counts none. The sides are
    // widened before multiplying so the product cannot overflow int.
    if (glState.scissorOn) {
        glState.stats.clearedPixels +=
            (unsigned long long)glState.scissor[2] * (unsigned long long)glState.scissor[3];
    } else if (glState.viewportWidth > 0 && glState.viewportHeight > 0) {
        glState.stats.clearedPixels +=
            (unsigned long long)glState.viewportWidth * (unsigned long long)glState.viewportHeight;
    }
}

bool IsOpaqueTexture(unsigned int id)
{
    return FactsOf(id).opaque;
}

bool IsRenderTexture(unsigned int id)
{
    return FactsOf(id).renderTexture;
}

void ReleaseProgram(unsigned int id, unsigned int fallback)
{
    // Binding the fallback first means the program is no longer in use when it is deleted.
    if (glState.boundProgram == id) UseProgram(fallback);
}

unsigned int CreateTextureRGBA8(int width, int height, const void *rgba)
{
    int maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (width <= 0 || height <= 0 || width > maxSize || height > maxSize) return 0;

    const ContextFacts &context = Context();
    // A context without repeatAnySize repeats 256 x 128 but clamps 100 x 64.
    const bool repeat = context.repeatAnySize || (PowerOfTwo(width) && PowerOfTwo(height));
    // Drains earlier errors so the check after creation sees only this texture's.
    while (glGetError() != GL_NO_ERROR) {
    }
    unsigned int id = 0;
    glGenTextures(1, &id);
    BindTexture(id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // ES 2.0 takes the format itself as the internal format: 8-bit RGBA all the same.
    const GLint internal = context.sizedTextureFormats ? GL_RGBA8 : GL_RGBA;
    glTexImage2D(GL_TEXTURE_2D, 0, internal, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    // dialect must be set, so a context has to be in use (UseContext) before any texture is made.
    if (context.dialect->textureLevels) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    }
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &id);
        // BindTexture recorded this id, so ForgetTexture also drops it from the binding record.
        ForgetTexture(id);
        return 0;
    }
    TextureFacts facts;
    facts.opaque =
        rgba && AllOpaque(static_cast<const unsigned char *>(rgba), size_t(width) * height);
    facts.renderTexture = rgba == nullptr;
    SetFacts(id, facts);
    return id;
}

void DeleteTexture(unsigned int id)
{
    if (id == 0) return;
    glDeleteTextures(1, &id);
    ForgetTexture(id);
}

bool CreateRenderTarget(int width, int height, RenderTarget *target, unsigned int *status)
{
    *target = RenderTarget{};
    *status = 0;
    int maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    // Sizes of zero or less are left to CreateTextureRGBA8, which refuses them.
    if (width > maxSize || height > maxSize) return false;
    RenderTarget made;
    made.color = CreateTextureRGBA8(width, height, nullptr);
    if (!made.color) return false;

    glGenRenderbuffers(1, &made.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, made.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, Context().depthFormat, width, height);
    // Unbinding the renderbuffer leaves no renderbuffer binding that the record does not track.
    glBindRenderbuffer(GL_RENDERBUFFER, 0);

    glGenFramebuffers(1, &made.framebuffer);
    BindFramebuffer(made.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, made.color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, made.depth);
    *status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (*status != GL_FRAMEBUFFER_COMPLETE) {
        // DeleteRenderTarget also forgets the framebuffer that BindFramebuffer recorded as bound.
        DeleteRenderTarget(made);
        return false;
    }
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    *target = made;
    return true;
}

void DeleteRenderTarget(const RenderTarget &target)
{
    // Works on a target that was only partly made: each object that is 0 is skipped.
    DeleteTexture(target.color);
    if (target.depth) glDeleteRenderbuffers(1, &target.depth);
    if (target.framebuffer) {
        glDeleteFramebuffers(1, &target.framebuffer);
        ForgetFramebuffer(target.framebuffer);
    }
}

RenderStats &Stats()
{
    // The live counters: callers may change them in place.
    return glState.stats;
}

} // namespace rl::gl

RenderStats GetRenderStats(void)
{
    // A copy, so the caller's value does not change as drawing goes on.
    return rl::gl::Stats();
}
