// recording_layer.h - a build of the drawing interface of raylib.h without GL.
//
// Every drawing call is recorded (kind and arguments) into a fixed array, so tests
// can run the intro's real RunFrame and check what a frame asked for. BeginDrawing
// starts a fresh recording, so after a frame the record holds that frame's calls.
// Loading calls hand back fake resources: ids count up from 1 and sizes come from
// SetFakeTextureSize / SetFakeFontBaseSize. Random numbers and colours are the layer's
// real ones (its generator through raylib_tools.h, Fade and ColorFromHSV from its
// library); GetRandomValue calls are counted. No window is opened and nothing waits.
#ifndef RECORDING_LAYER_H
#define RECORDING_LAYER_H

#include "raylib.h"

namespace rec {

enum CallKind {
    CALL_BEGIN_DRAWING,
    CALL_END_DRAWING,
    CALL_CLEAR_BACKGROUND,
    CALL_BEGIN_TEXTURE_MODE,
    CALL_END_TEXTURE_MODE,
    CALL_BEGIN_SHADER_MODE,
    CALL_END_SHADER_MODE,
    CALL_DRAW_RECTANGLE,
    CALL_DRAW_TEXTURE_REC,
    CALL_DRAW_TEXTURE_PRO,
    CALL_DRAW_TEXT_EX,
};

const char *CallKindName(CallKind kind);

// One recorded call. Only the fields of its kind are set; the rest are zero.
struct Call {
    CallKind kind;
    unsigned int id;         // texture id (texture draws, text: font texture), render
                             // texture id (BeginTextureMode) or shader id (BeginShaderMode)
    Rectangle source;        // DrawTexturePro, DrawTextureRec
    Rectangle dest;          // DrawTexturePro
    Vector2 origin;          // DrawTexturePro
    Vector2 position;        // DrawTextureRec, DrawTextEx
    float rotation;          // DrawTexturePro
    int x, y, width, height; // DrawRectangle
    Color color;             // tint, rectangle colour or clear colour
    const char *text;        // DrawTextEx: the pointer passed
    float fontSize;          // DrawTextEx
    float spacing;           // DrawTextEx
    int baseSize;            // DrawTextEx: the font's baseSize
};

// The calls recorded since the last BeginDrawing (or Reset). Capacity is fixed;
// calls past it are counted in DroppedCalls but not stored.
int CallCount();
const Call &CallAt(int index);
int DroppedCalls();

// Drawing calls made outside a BeginDrawing/EndDrawing pair since the last Reset.
int CallsOutsideFrame();

// GetRandomValue calls since the last Reset.
long long RandomCalls();

// Empties the record (BeginDrawing does the same).
void ClearCalls();
// Clears the record, the random-call counter, the fake sizes and the id counter.
void Reset();

// LoadTexture(fileName) will give this size; 0 × 0 gives a failed load (id 0). Files
// without a size set load as 32 × 32.
void SetFakeTextureSize(const char *fileName, int width, int height);
// LoadFont gives a font of this baseSize (16 unless set) with one glyph per code 32..127.
void SetFakeFontBaseSize(int baseSize);

// The last value given to SetVirtualClock.
bool VirtualClockEnabled();

} // namespace rec

#endif
