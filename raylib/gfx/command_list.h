// command_list.h - what a frame draws, recorded as one list and replayed into GL.
//
// The drawing calls never call GL. Each quad's four vertices are written once, into
// one preallocated array, and each run of quads that share a target, a program, a
// texture and blending is one draw command; ClearBackground is a clear command.
// Replay is the one place that draws: it uploads the vertices recorded since the
// last replay in one piece (vertex_stream.h) and runs the commands in order.
//
// When the list is replayed:
//   1. at EndDrawing, and before the window's frame is read back;
//   2. when the vertex array or the command list is full;
//   3. before a texture, program or render texture that a recorded command uses is
//      deleted, and before drawing is skipped (SetDrawingSkipped).
// Nothing else replays: changing the target, the program or the texture only starts
// a new command.
//
// Replay draws commands into the window as it meets them; those into a render
// texture go to the held pass (held_pass.h), which draws them when, and where, they
// are read. So replay tells the held pass of each command that samples a texture,
// of a stream about to start over, and of objects about to be deleted.
//
// A draw whose every quad is opaque (an opaque texture, a tint of alpha 255, the
// default program) has blending off: the same pixels, without reading the target.
//
// Coordinates are pixels with the origin at the top-left and y down, for the window
// and render textures alike; content drawn into a render texture is therefore
// stored bottom row first in GL terms and shown upright by a negative source height.
//
// Everything is allocated when the renderer starts; recording and replay allocate
// nothing.
#ifndef RAYLIB_GFX_COMMAND_LIST_H
#define RAYLIB_GFX_COMMAND_LIST_H

#include "gfx/command.h"
#include "gfx/gfx.h"
#include "gfx/vertex_stream.h"
#include "raylib.h"
#include "raylib_tools.h"

namespace rl {

// kMaxRecordedQuads (raylib_tools.h) quads are recorded before the list must be
// replayed: one upload's worth.
static_assert(kMaxRecordedQuads == kMaxStreamQuads, "a replay uploads in one piece");
// The list, and the held pass, hold kMaxRecordedCommands (raylib_tools.h) commands.

// Creates the white textures that shapes use and sets where the window's frames
// go. false on failure, with nothing left behind.
bool StartCommandList(unsigned int windowFramebuffer, int width, int height);
// Forgets everything recorded and held, and deletes the white textures.
void StopCommandList();
// true from a StartCommandList that succeeded to StopCommandList: the renderer's ready
// state (RendererReady).
bool CommandListReady();
// Where the window's frames go from now on; what is recorded must be replayed first.
void SetWindowFramebuffer(unsigned int framebuffer);

// The target and program that the next commands use (the texture and shader modes,
// gfx.h); a render texture that failed to load takes the drawing and shows nothing.
void SetWindowTarget();
void SetRenderTextureTarget(const RenderTexture2D &target);
void SetDrawProgram(unsigned int program); // 0: the default one
const DrawTarget &CurrentTarget();
// The window's target: its framebuffer and the frame size.
const DrawTarget &WindowTarget();
// true when the current program draws vertices where they are put (it has the
// default vertex shader), so a quad wholly outside the target can be left out.
bool CurrentProgramKeepsPositions();
// true when it also reads its texture only at the interpolated coordinate, so the
// texels a quad reaches follow from its corners.
bool CurrentProgramSamplesAtTexCoord();

// Room for one quad's four vertices, drawn with texture and a tint of the given
// alpha; null while drawing goes nowhere. coversTarget: the quad is axis-aligned
// over the whole target. reads: the texels of a render texture that the quad can
// read, where the caller knows them (empty: none); a quad whose reach is not given
// reads every texel. Replays first when the list is full.
Vertex *RecordQuad(unsigned int texture, unsigned char alpha, bool coversTarget,
                   const TexelRect &reads = kAllTexels);
// The same for a shape (a quad of plain colour), drawn with one of the two white
// textures (see command_list.cpp).
Vertex *RecordShape(unsigned char alpha, bool coversTarget);
void RecordClear(Color color);

// Draws what is recorded, by the rules above.
void ReplayCommands();
// Draws everything recorded, and everything held for a render texture (so that its
// pixels can be read).
void FinishRenderTextureCommands(unsigned int framebuffer);

// Before deleting an object: what uses it is drawn, and recording stops using it (a
// program gives way to the default one, a render texture that is the current target
// to the window).
void ReleaseTextureFromCommands(unsigned int texture);
void ReleaseProgramFromCommands(unsigned int program);
void ReleaseRenderTextureFromCommands(const RenderTexture2D &target);

} // namespace rl

#endif
