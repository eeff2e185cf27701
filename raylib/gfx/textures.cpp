// textures.cpp - textures and render textures in GPU memory.
//
// Every texture is 8-bit RGBA with one level, nearest filtering and repeat wrapping
// (gl_state.h). A render texture is a framebuffer with such a colour texture and a
// depth renderbuffer; it starts out transparent black and keeps its pixels until
// drawn over. Deleting one first draws the recorded commands that still use it.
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
    rl::gl::DeleteTexture(texture.id);
    TraceLog(LOG_INFO, "TEXTURE: [ID %u] Texture unloaded", texture.id);
}

RenderTexture2D LoadRenderTexture(int width, int height)
{
    RenderTexture2D target{};
    if (!rl::RendererReady()) {
        TraceLog(LOG_WARNING, "FBO: Cannot create a render texture without a window");
        return target;
    }
    rl::gl::RenderTarget made;
    unsigned int status = 0;
    if (!rl::gl::CreateRenderTarget(width, height, &made, &status)) {
        if (status == 0)
            TraceLog(LOG_WARNING,
                     "FBO: Failed to create the colour texture of a %dx%d render texture", width,
                     height);
        else
            TraceLog(LOG_WARNING, "FBO: Framebuffer of %dx%d is incomplete (status 0x%x)", width,
                     height, status);
        return target;
    }

    target.id = made.framebuffer;
    target.texture = Texture2D{made.color, width, height, 1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8};
    target.depth = Texture2D{made.depth, width, height, 1, 0};
    TraceLog(LOG_INFO, "FBO: [ID %u] Framebuffer object created successfully (%dx%d)", target.id,
             width, height);
    return target;
}

void UnloadRenderTexture(RenderTexture2D target)
{
    if (target.id == 0 || !rl::RendererReady()) return;
    rl::ReleaseRenderTextureFromCommands(target);
    rl::gl::DeleteRenderTarget(rl::gl::RenderTarget{target.id, target.texture.id, target.depth.id});
    TraceLog(LOG_INFO, "FBO: [ID %u] Framebuffer object unloaded", target.id);
}
