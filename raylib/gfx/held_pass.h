// held_pass.h - a render texture's pass, held back until its texture is drawn from.
//
// What one texture mode draws into a render texture (a pass) is recorded, not drawn.
// It is drawn when its texture is first drawn from, and then only where that texture
// will be read: the texels the sampling quads can reach, plus a margin, by scissor.
// The rest stays held. It is drawn when the texture is read anywhere else, when an
// object the pass uses is deleted, or when another render texture's pass begins; it
// is dropped when the next pass into the same texture begins by covering the whole
// texture (a clear, or an opaque quad over all of it). So the texels that are never
// drawn are texels that nothing reads, and every pixel shown is the one the pass
// would have drawn. One pass is held at a time; one too large for the store is drawn
// at once, whole.
#ifndef RAYLIB_GFX_HELD_PASS_H
#define RAYLIB_GFX_HELD_PASS_H

#include "gfx/vertex_stream.h"
#include "raylib.h"

namespace rl {

// Texels [x0, x1) × [y0, y1) of a texture, in the rows as GL stores them (from the
// bottom); the render texture's framebuffer has the same coordinates.
struct TexelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

// The colour texture of the held pass's render texture; 0 when none is held.
unsigned int HeldPassTexture();
unsigned int HeldPassFramebuffer();
bool RecordingPass();

// Starts recording a pass into a render texture (fbo, its colour texture, its size).
// Any pass still held must be drawn or dropped first.
void BeginHeldPass(unsigned int fbo, unsigned int colorTexture, int width, int height);
// Records quads drawn with a texture and program (opaque: blending can be off), or a
// clear. false when the store is full: nothing was recorded then.
bool RecordPassQuads(const Vertex *vertices, int quadCount, unsigned int texture,
                     unsigned int program, bool opaque);
bool RecordPassClear(Color color);
void EndPassRecording();

// Draws the held pass where the texture will be read: within `needed` the first time,
// everything still held otherwise. Leaves the framebuffer binding to the caller.
void DrawHeldPass(TexelRect needed);
// Draws everything still held, and lets go of the pass.
void CompleteHeldPass();
// Lets go of the pass without drawing what is still held.
void DropHeldPass();
// true when the held pass draws with this texture or program.
bool HeldPassUses(unsigned int texture, unsigned int program);

} // namespace rl

#endif
