// gl_state.h - the bottom of the renderer: what is bound in GL, the render counters,
// and the textures and render textures, made and deleted here alone. Every bind in
// the layer goes through here, so the record of what is bound stays true and
// RenderStats counts each real change. It asks the context's facts (gl_context.h) and
// calls nothing else of the layer.
#ifndef RAYLIB_GFX_GL_STATE_H
#define RAYLIB_GFX_GL_STATE_H

#include "raylib.h"

namespace rl::gl {

// Forgets every binding (a new context, or one whose state is unknown) and zeroes
// the counters.
void ResetState();

// Each binds only when the binding differs from the recorded one.
void BindTexture(unsigned int id); // on texture unit 0
void UseProgram(unsigned int id);
void BindFramebuffer(unsigned int fbo); // for drawing and reading
// One framebuffer to read from and another to draw into, for a copy between them.
void BindFramebuffers(unsigned int read, unsigned int draw);
void SetViewport(int width, int height);
// Blending with the layer's one blend function, or none: a draw whose every quad is
// opaque draws the same pixels without it, and cheaper.
void SetBlending(bool enabled);
// Limits drawing and clearing to a rectangle of the bound framebuffer (GL's own rows,
// from the bottom), or lifts the limit.
void SetScissor(int x, int y, int width, int height);
void ClearScissor();
// Clears the bound framebuffer to a colour, within the scissor if one is set, and
// counts the pixels cleared.
void Clear(Color color);
// The framebuffer bound now for drawing and reading; ~0u when not known or when the
// two differ.
unsigned int BoundFramebuffer();

// Before deleting a program: GL keeps a program in use alive, so the fallback is
// bound in its place.
void ReleaseProgram(unsigned int id, unsigned int fallback);

// A 2D texture of 8-bit RGBA, nearest filtering, one level, wrapping by repeat (or,
// where the context repeats only textures whose sides are powers of two and this one's
// are not, clamped to the edge); rgba may be null (contents undefined). 0 on failure.
unsigned int CreateTextureRGBA8(int width, int height, const void *rgba);
// Deletes a texture that CreateTextureRGBA8 made; the record forgets it and its facts.
void DeleteTexture(unsigned int id);
// true for a texture CreateTextureRGBA8 made from pixels that all have alpha 255, until
// it is deleted. Textures made without pixels (render textures) are not opaque.
bool IsOpaqueTexture(unsigned int id);
// true for a texture CreateTextureRGBA8 made without pixels (a render texture's),
// until it is deleted.
bool IsRenderTexture(unsigned int id);

// A render texture's objects: a framebuffer with a colour texture (CreateTextureRGBA8
// without pixels) and a depth renderbuffer.
struct RenderTarget {
    unsigned int framebuffer = 0, color = 0, depth = 0;
};
// Makes one, cleared to transparent black and bound. false, with nothing left and
// *status the framebuffer's status (0 when the colour texture failed), when it
// cannot be made.
bool CreateRenderTarget(int width, int height, RenderTarget *target, unsigned int *status);
// Deletes one; the record forgets its texture and framebuffer.
void DeleteRenderTarget(const RenderTarget &target);

RenderStats &Stats();

} // namespace rl::gl

#endif
