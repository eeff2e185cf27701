// batch.h - the quad batcher (batch.cpp), for the renderer's own files. Its flush
// rules are written at the top of batch.cpp.
#ifndef RAYLIB_GFX_BATCH_H
#define RAYLIB_GFX_BATCH_H

#include "raylib.h"

namespace rl {

// Quads the batch holds before it must draw them.
constexpr int BATCH_MAX_QUADS = 8192;

// Creates the vertex buffers, the white texture that shapes use and the fixed draw
// state; drawing then goes to windowFramebuffer (width × height). false on failure,
// with nothing left behind.
bool StartBatch(unsigned int windowFramebuffer, int width, int height);
void StopBatch();

// The start of a frame: pending quads are drawn, drawing goes to the window.
void BeginWindowTarget();
// Draws what the batch has recorded.
void FlushBatch();

// While set, every drawing entry point (quads, clears, texture and shader modes)
// returns at once; pending quads are drawn first.
void SkipBatchDrawing(bool skipped);

// Before deleting an object: pending quads that use it are drawn, and the batch stops
// using it (a deleted texture gives way to the white one, a deleted program to the
// default one, a deleted render texture in texture mode to the window).
void ReleaseTextureFromBatch(unsigned int id);
void ReleaseProgramFromBatch(unsigned int id);
void ReleaseFramebufferFromBatch(unsigned int fbo);

} // namespace rl

#endif
