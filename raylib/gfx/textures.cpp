// textures.cpp - textures and render textures in GPU memory.
//
// Every texture is GL_RGBA8 with one level, nearest filtering and repeat wrapping.
// A render texture is a framebuffer with such a colour texture and a 24-bit depth
// renderbuffer; it starts out transparent black and keeps its pixels until drawn over.
// Deleting one first draws the recorded commands that still use it.
#include "gfx/command_list.h"
#include "gfx/gfx.h"
#include "gfx/gl.h"
#include "gfx/gl_state.h"
#include "raylib_tools.h"

Texture2D LoadTexture(const char *fileName)
{
    Image image = LoadImage(fileName); // logs its own warning on failure
    if (!image.data) return Texture2D{};
    Texture2D texture = LoadTextureFromImage(image);
    UnloadImage(image);
    return texture;
}

Texture2D LoadTextureFromImage(Image image)
{
    Texture2D texture{};
    if (!rl::RendererReady()) {
        TraceLog(LOG_WARNING, "TEXTURE: Cannot load a texture without a window");
        return texture;
    }
    if (!image.data || image.width <= 0 || image.height <= 0) {
        TraceLog(LOG_WARNING, "TEXTURE: Cannot load a texture from an empty image");
        return texture;
    }
    if (image.format != PIXELFORMAT_UNCOMPRESSED_R8G8B8A8) {
        TraceLog(LOG_WARNING, "TEXTURE: Only 8-bit RGBA images can become textures (format %d)",
                 image.format);
        return texture;
    }
    unsigned int id = rl::gl::CreateTextureRGBA8(image.width, image.height, image.data);
    if (!id) {
        TraceLog(LOG_WARNING, "TEXTURE: Failed to create a %dx%d texture", image.width,
                 image.height);
        return texture;
    }
    texture.id = id;
    texture.width = image.width;
    texture.height = image.height;
    texture.mipmaps = 1;
    texture.format = PIXELFORMAT_UNCOMPRESSED_R8G8B8A8;
    TraceLog(LOG_INFO, "TEXTURE: [ID %u] Texture loaded successfully (%dx%d)", id, image.width,
             image.height);
    return texture;
}

void UnloadTexture(Texture2D texture)
{
    if (texture.id == 0 || !rl::RendererReady()) return;
    rl::ReleaseTextureFromCommands(texture.id);
    glDeleteTextures(1, &texture.id);
    rl::gl::ForgetTexture(texture.id);
    TraceLog(LOG_INFO, "TEXTURE: [ID %u] Texture unloaded", texture.id);
}

RenderTexture2D LoadRenderTexture(int width, int height)
{
    RenderTexture2D target{};
    if (!rl::RendererReady()) {
        TraceLog(LOG_WARNING, "FBO: Cannot create a render texture without a window");
        return target;
    }
    int maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    unsigned int color = width <= maxSize && height <= maxSize
                             ? rl::gl::CreateTextureRGBA8(width, height, nullptr)
                             : 0;
    if (!color) {
        TraceLog(LOG_WARNING, "FBO: Failed to create the colour texture of a %dx%d render texture",
                 width, height);
        return target;
    }

    unsigned int depth = 0, fbo = 0;
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);

    glGenFramebuffers(1, &fbo);
    rl::gl::BindFramebuffer(fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE) {
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    if (status != GL_FRAMEBUFFER_COMPLETE) {
        glDeleteFramebuffers(1, &fbo);
        glDeleteRenderbuffers(1, &depth);
        glDeleteTextures(1, &color);
        rl::gl::ForgetTexture(color);
        rl::gl::ForgetFramebuffer(fbo);
        TraceLog(LOG_WARNING, "FBO: Framebuffer of %dx%d is incomplete (status 0x%x)", width,
                 height, status);
        return target;
    }

    target.id = fbo;
    target.texture = Texture2D{color, width, height, 1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8};
    target.depth = Texture2D{depth, width, height, 1, 0};
    TraceLog(LOG_INFO, "FBO: [ID %u] Framebuffer object created successfully (%dx%d)", fbo, width,
             height);
    return target;
}

void UnloadRenderTexture(RenderTexture2D target)
{
    if (target.id == 0 || !rl::RendererReady()) return;
    rl::ReleaseRenderTextureFromCommands(target);
    glDeleteTextures(1, &target.texture.id);
    glDeleteRenderbuffers(1, &target.depth.id);
    glDeleteFramebuffers(1, &target.id);
    rl::gl::ForgetTexture(target.texture.id);
    rl::gl::ForgetFramebuffer(target.id);
    TraceLog(LOG_INFO, "FBO: [ID %u] Framebuffer object unloaded", target.id);
}
