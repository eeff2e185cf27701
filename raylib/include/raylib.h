// raylib.h - the project's own implementation of the raylib 3.5 interface subset
// that the intro calls.
//
// The types, names and behaviour follow the raylib 3.5 interface, so the intro in
// src/ builds unchanged against this layer or a real raylib 3.5. On the desktop it
// runs on OpenGL 3.3 core, or where that is missing on OpenGL ES 3.0, 2.1 or ES 2.0,
// through GLFW (window, context, keys) or EGL (no display at all), with libepoxy (GL
// loading), stb_image (PNG), libvorbisfile (OGG), OpenAL Soft (playback) and giflib
// (GIF recording); in a browser on emscripten's GLFW with WebGL 2, stb_vorbis and
// emscripten's OpenAL.
//
// The section "Hooks" at the end is not part of raylib: it holds the seams that the
// tests, the capture tool and the benchmarks use. The intro itself never calls it.
// What they use of the layer beyond this header is in raylib_tools.h.
#ifndef RAYLIB_H
#define RAYLIB_H

#include <stdbool.h>

#define RAYLIB_VERSION "3.5"

#if defined(__cplusplus)
#define CLITERAL(type) type
#else
#define CLITERAL(type) (type)
#endif

#ifndef PI
#define PI 3.14159265358979323846f
#endif

// ---------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------
typedef struct Vector2 {
    float x;
    float y;
} Vector2;

// 8-bit RGBA colour.
typedef struct Color {
    unsigned char r;
    unsigned char g;
    unsigned char b;
    unsigned char a;
} Color;

typedef struct Rectangle {
    float x;
    float y;
    float width;
    float height;
} Rectangle;

// Pixel data in CPU memory. This layer only produces PIXELFORMAT_UNCOMPRESSED_R8G8B8A8.
typedef struct Image {
    void *data;
    int width;
    int height;
    int mipmaps;
    int format;
} Image;

// A texture in GPU memory; id 0 means "no texture".
typedef struct Texture {
    unsigned int id;
    int width;
    int height;
    int mipmaps;
    int format;
} Texture;
typedef Texture Texture2D;

// A framebuffer with a colour texture and a depth buffer; id 0 means "none".
typedef struct RenderTexture {
    unsigned int id;
    Texture texture;
    Texture depth;
} RenderTexture;
typedef RenderTexture RenderTexture2D;

typedef struct CharInfo {
    int value;   // character code
    int offsetX; // drawing offset from the pen
    int offsetY;
    int advanceX; // pen advance; 0 means "use the glyph rectangle's width"
    Image image;  // glyph pixels (empty in this layer: glyphs live in the font texture)
} CharInfo;

typedef struct Font {
    int baseSize;      // glyph height in pixels
    int charsCount;    // number of glyphs
    int charsPadding;  // padding around glyphs in the texture
    Texture2D texture; // glyph atlas
    Rectangle *recs;   // glyph rectangles in the texture
    CharInfo *chars;   // glyph metrics
} Font;

// A linked GPU program; locs holds the uniform and attribute locations.
typedef struct Shader {
    unsigned int id;
    int *locs;
} Shader;

typedef struct rAudioBuffer rAudioBuffer;

typedef struct AudioStream {
    unsigned int sampleRate; // samples per second
    unsigned int sampleSize; // bits per sample
    unsigned int channels;
    rAudioBuffer *buffer; // null for an empty sound
} AudioStream;

// A sound decoded whole into memory.
typedef struct Sound {
    unsigned int sampleCount; // samples over all channels; 0 for an empty sound
    AudioStream stream;
} Sound;

// ---------------------------------------------------------------------------
// Enumerations
// ---------------------------------------------------------------------------
typedef enum {
    LOG_ALL = 0,
    LOG_TRACE,
    LOG_DEBUG,
    LOG_INFO,
    LOG_WARNING,
    LOG_ERROR,
    LOG_FATAL,
    LOG_NONE
} TraceLogType;

typedef enum {
    PIXELFORMAT_UNCOMPRESSED_GRAYSCALE = 1,
    PIXELFORMAT_UNCOMPRESSED_GRAY_ALPHA,
    PIXELFORMAT_UNCOMPRESSED_R5G6B5,
    PIXELFORMAT_UNCOMPRESSED_R8G8B8,
    PIXELFORMAT_UNCOMPRESSED_R5G5B5A1,
    PIXELFORMAT_UNCOMPRESSED_R4G4B4A4,
    PIXELFORMAT_UNCOMPRESSED_R8G8B8A8
} PixelFormat;

typedef enum {
    KEY_ESCAPE = 256,
    KEY_F12 = 301,
    KEY_LEFT_CONTROL = 341,
    KEY_RIGHT_CONTROL = 345
} KeyboardKey;

// ---------------------------------------------------------------------------
// Colours
// ---------------------------------------------------------------------------
// clang-format off
#define WHITE   CLITERAL(Color){255, 255, 255, 255}
#define BLACK   CLITERAL(Color){0, 0, 0, 255}
#define BLANK   CLITERAL(Color){0, 0, 0, 0}
#define MAGENTA CLITERAL(Color){255, 0, 255, 255}
// clang-format on

#if defined(__cplusplus)
extern "C" {
#endif

// ---------------------------------------------------------------------------
// Window and frame
// ---------------------------------------------------------------------------
void InitWindow(int width, int height, const char *title);
bool WindowShouldClose(void);
void CloseWindow(void);
void SetTargetFPS(int fps);
void BeginDrawing(void);
void EndDrawing(void);
void ClearBackground(Color color);
void BeginTextureMode(RenderTexture2D target);
void EndTextureMode(void);
void BeginShaderMode(Shader shader);
void EndShaderMode(void);
double GetTime(void); // seconds since InitWindow (the virtual clock when it is on)

// ---------------------------------------------------------------------------
// Log
// ---------------------------------------------------------------------------
// Prints "LEVEL: message" on stdout for INFO and above; ERROR and FATAL end the
// process with status 1 right after the line.
void TraceLog(int logType, const char *text, ...);

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------
void DrawRectangle(int posX, int posY, int width, int height, Color color);
void DrawTextureRec(Texture2D texture, Rectangle source, Vector2 position, Color tint);
void DrawTexturePro(Texture2D texture, Rectangle source, Rectangle dest, Vector2 origin,
                    float rotation, Color tint);

// ---------------------------------------------------------------------------
// Images, textures, render textures
// ---------------------------------------------------------------------------
Image LoadImage(const char *fileName);
Image GenImageColor(int width, int height, Color color);
void ImageDrawRectangle(Image *dst, int posX, int posY, int width, int height, Color color);
void UnloadImage(Image image);
Texture2D LoadTexture(const char *fileName);
Texture2D LoadTextureFromImage(Image image);
void UnloadTexture(Texture2D texture);
RenderTexture2D LoadRenderTexture(int width, int height);
void UnloadRenderTexture(RenderTexture2D target);

// ---------------------------------------------------------------------------
// Shaders
// ---------------------------------------------------------------------------
Shader LoadShader(const char *vsFileName, const char *fsFileName);
void UnloadShader(Shader shader);

// ---------------------------------------------------------------------------
// Fonts and text
// ---------------------------------------------------------------------------
Font GetFontDefault(void);
Font LoadFont(const char *fileName);
Font LoadFontFromImage(Image image, Color key, int firstChar);
void UnloadFont(Font font);
void DrawTextEx(Font font, const char *text, Vector2 position, float fontSize, float spacing,
                Color tint);

// ---------------------------------------------------------------------------
// Audio
// ---------------------------------------------------------------------------
void InitAudioDevice(void);
void CloseAudioDevice(void);
Sound LoadSound(const char *fileName);
void UnloadSound(Sound sound);
void PlaySound(Sound sound);
bool IsSoundPlaying(Sound sound);
void SetSoundVolume(Sound sound, float volume);

// ---------------------------------------------------------------------------
// Random numbers and colours
// ---------------------------------------------------------------------------
int GetRandomValue(int min, int max);
Color Fade(Color color, float alpha);
Color ColorFromHSV(float hue, float saturation, float value);

// ---------------------------------------------------------------------------
// Hooks: not raylib. Seams for the tests, the capture tool and the benchmarks.
// ---------------------------------------------------------------------------

// Sets the seed of the generator behind GetRandomValue (InitWindow seeds it from
// the clock; call this after InitWindow to make a run repeatable).
void SetRandomSeed(unsigned int seed);

// With the virtual clock on, EndDrawing never waits: each frame counts as exactly
// 1/target-fps seconds, however long it really took. Off by default.
void SetVirtualClock(bool enabled);

// Called by EndDrawing with the finished frame, once it is drawn and before the
// buffer swap: width × height RGBA8 pixels, rows from the top, alpha forced to 255.
// The pointer is valid only during the call. Pass null to remove the callback.
typedef void (*FrameReadbackCallback)(const unsigned char *rgba, int width, int height, void *user);
void SetFrameReadback(FrameReadbackCallback callback, void *user);

// With skipping on, frames run but draw nothing: BeginDrawing, every drawing call,
// ClearBackground and the texture and shader modes do nothing, and EndDrawing only
// counts the frame and moves the clock on (no read-back, nothing shown). For
// captures that want the sound alone. Set it between frames.
void SetDrawingSkipped(bool skipped);

// Makes the next InitWindow render without a visible window: an EGL surfaceless
// context rendering into an off-screen framebuffer, or a hidden GLFW window where
// EGL is unavailable.
void SetHeadlessWindow(bool enabled);

// Virtual audio, for rendering offline: call before InitAudioDevice. InitAudioDevice
// then opens no device, and sounds play on a virtual playhead that only
// MixVirtualAudio moves; IsSoundPlaying turns false once it has passed the end.
void SetVirtualAudio(bool enabled);
// Mixes the next `frames` stereo frames (44100 Hz, interleaved left/right floats) of
// every playing sound, each times its volume, into stereoOut (overwritten), and
// advances their playheads by as much.
void MixVirtualAudio(float *stereoOut, int frames);

// Counters of the GL work that the layer has done since InitWindow.
typedef struct RenderStats {
    unsigned long long frames;         // EndDrawing calls
    unsigned long long drawCalls;      // glDrawElements calls
    unsigned long long uploadedBytes;  // vertex bytes sent with glBufferSubData
    unsigned long long stateChanges;   // texture, shader, framebuffer and viewport binds
    unsigned long long uniformUpdates; // glUniform* calls
    unsigned long long clearedPixels;  // pixels written by ClearBackground's clears
} RenderStats;
RenderStats GetRenderStats(void);

// Cumulative figures of the frame limiter since InitWindow.
typedef struct FramePacingStats {
    unsigned long long frames;     // EndDrawing calls
    unsigned long long lateFrames; // frames that ended past their deadline (not waited for)
    double sleepSeconds;           // time spent asleep waiting for deadlines
    double spinSeconds;            // time spent spinning just before deadlines
} FramePacingStats;
FramePacingStats GetFramePacingStats(void);

#if defined(__cplusplus)
}
#endif

#endif // RAYLIB_H
