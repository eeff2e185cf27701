// held_pass.h - a render texture's commands, held back until its texture is sampled
// and then drawn only where they are read.
//
// Replay (command_list.h) hands each command into a render texture here instead of
// drawing it, and tells this unit of every event below; this unit alone decides what
// the held commands still owe and draws it. One render texture is held at a time.
//   1. A command samples the held texture: the first time, the held commands are
//      drawn within the texels its quads can read, by scissor (the intro's canvas,
//      shown at 2x, is read a quarter at a time); unless that is all of it. After
//      that, a read within the part drawn owes nothing, and any other read owes the
//      rest: the texture less that part, in up to four strips.
//   2. Everything still owed is drawn, and nothing is held any more, when a texture
//      mode begins (into another render texture, or into the same one without
//      covering it: the held commands must be drawn everywhere before later ones;
//      reads come only between texture modes); when its pixels are to be read; when
//      a texture or program the held commands use is about to be deleted; when the
//      vertex stream must start over (the held commands' vertices are where they
//      were uploaded); and when the room for held commands is full.
//   3. A texture mode that begins by covering its whole target (a clear, or an opaque
//      axis-aligned quad over all of it) drops what is held for that target, when
//      nothing reads the texture before it: nothing can ever show those texels. This
//      is decided as soon as such a mode is recorded, so that covered commands never
//      have to be drawn for the stream's sake, and again when replay meets it. So is
//      a render texture that is about to be deleted.
// So every texel that something reads has been drawn by all the held commands, in
// their order; the texels never drawn are texels nothing reads.
#ifndef RAYLIB_GFX_HELD_PASS_H
#define RAYLIB_GFX_HELD_PASS_H

#include "gfx/command.h"

namespace rl {

// Forgets what is held (when the renderer stops).
void ResetHeldPass();

// Replay meets a command into a render texture: what is owed is drawn, and the
// command is held.
void HoldCommand(const Command &command);
// Replay is about to run a command that reads `texels` of `texture`.
void DrawHeldPassFor(unsigned int texture, const TexelRect &texels);
// Recording starts a texture mode into target with a command that covers it whole;
// recorded: the commands recorded since the last replay, which may still read it.
void DropCoveredHeldPass(const DrawTarget &target, const Command *recorded, int count);
// The vertex stream is about to start over.
void CompleteHeldPass();
// The render texture's pixels are about to be read.
void FinishHeldPass(unsigned int framebuffer);

// Before an object is deleted.
void ReleaseTextureFromHeldPass(unsigned int texture);
void ReleaseProgramFromHeldPass(unsigned int program);
void ReleaseFramebufferFromHeldPass(unsigned int framebuffer);

} // namespace rl

#endif
