// recording_layer.cpp - raylib.h without GL: drawing calls are recorded, resources
// are fakes, nothing is shown. See recording_layer.h.
#include "recording_layer.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "random/random.h"
#include "raylib_tools.h"

namespace rec {
namespace {

// Fixed storage for one frame's record; once kCapacity calls are stored, Record hands out a
// scratch Call and only counts the drop, so a runaway frame never grows memory.
constexpr int kCapacity = 16384;
Call calls[kCapacity];
int callCount = 0;
int droppedCalls = 0;
int callsOutsideFrame = 0;
bool inFrame = false;
// Counted by GetRandomValue and cleared only by Reset, not by ClearCalls or BeginDrawing, so it
// adds up across frames.
long long randomCalls = 0;
// Every loading call takes ids from here; it starts at 1 so that id 0 is left to mean a failed
// load (the zeroed Texture2D that LoadTexture and LoadTextureFromImage return). Reset sets it back
// to 1.
unsigned int nextId = 1;
// Only stored by SetVirtualClock and read by VirtualClockEnabled; Reset leaves it as it is.
bool virtualClock = false;

struct FakeSize {
    char fileName[256];
    int width;
    int height;
};
// SetFakeTextureSize aborts on the 33rd distinct file name; Reset empties the table.
constexpr int kMaxFakeSizes = 32;
FakeSize fakeSizes[kMaxFakeSizes];
int fakeSizeCount = 0;
int fontBaseSize = 16;

// The fake font's glyph table: codes 32..127, each a square of baseSize.
constexpr int kFontGlyphs = 96;
// Every font MakeFont builds points at these same two arrays, so each call rewrites them: after
// LoadFont with baseSize 16, a later GetFontDefault leaves the earlier font's recs at baseSize 10.
Rectangle fontRecs[kFontGlyphs];
CharInfo fontChars[kFontGlyphs];
// The default font: baseSize 10, its own texture id so UnloadFont can tell it apart.
constexpr unsigned int kDefaultFontTextureId = 0x7fffffffu;

// The outside-frame count is taken before the capacity check, so dropped calls are counted there
// too. BeginDrawing is exempt because it opens the frame. The returned Call is zeroed except for
// kind, which keeps the rule that only the caller's fields are set. Writes to the overflow Call
// are thrown away by the next overflowing Record.
Call &Record(CallKind kind)
{
    static Call overflow;
    if (!inFrame && kind != CALL_BEGIN_DRAWING) callsOutsideFrame++;
    if (callCount >= kCapacity) {
        droppedCalls++;
        overflow = Call{};
        return overflow;
    }
    Call &call = calls[callCount++];
    call = Call{};
    call.kind = kind;
    return call;
}

// Glyph i covers code 32 + i, laid out side by side in one row: with baseSize 16, 'A' (65, i = 33)
// sits at x 528 as a 16 x 16 square, and the texture is 96 x 16 = 1536 wide.
Font MakeFont(int baseSize, unsigned int textureId)
{
    for (int i = 0; i < kFontGlyphs; i++) {
        fontRecs[i] = Rectangle{float(i * baseSize), 0.0f, float(baseSize), float(baseSize)};
        fontChars[i] = CharInfo{};
        fontChars[i].value = 32 + i;
    }
    Font font = {};
    font.baseSize = baseSize;
    font.charsCount = kFontGlyphs;
    font.texture = Texture2D{textureId, kFontGlyphs * baseSize, baseSize, 1,
                             PIXELFORMAT_UNCOMPRESSED_R8G8B8A8};
    font.recs = fontRecs;
    font.chars = fontChars;
    return font;
}

} // namespace

// Returns "?" for any value outside the enum.
const char *CallKindName(CallKind kind)
{
    switch (kind) {
    case CALL_BEGIN_DRAWING:
        return "BeginDrawing";
    case CALL_END_DRAWING:
        return "EndDrawing";
    case CALL_CLEAR_BACKGROUND:
        return "ClearBackground";
    case CALL_BEGIN_TEXTURE_MODE:
        return "BeginTextureMode";
    case CALL_END_TEXTURE_MODE:
        return "EndTextureMode";
    case CALL_BEGIN_SHADER_MODE:
        return "BeginShaderMode";
    case CALL_END_SHADER_MODE:
        return "EndShaderMode";
    case CALL_DRAW_RECTANGLE:
        return "DrawRectangle";
    case CALL_DRAW_TEXTURE_REC:
        return "DrawTextureRec";
    case CALL_DRAW_TEXTURE_PRO:
        return "DrawTexturePro";
    case CALL_DRAW_TEXT_EX:
        return "DrawTextEx";
    }
    return "?";
}

int CallCount()
{
    return callCount;
}
// Does no bounds check; callers keep 0 <= index < CallCount().
const Call &CallAt(int index)
{
    return calls[index];
}
int DroppedCalls()
{
    return droppedCalls;
}
int CallsOutsideFrame()
{
    return callsOutsideFrame;
}
long long RandomCalls()
{
    return randomCalls;
}
bool VirtualClockEnabled()
{
    return virtualClock;
}

// Leaves callsOutsideFrame, randomCalls, ids and fake sizes untouched, so a frame boundary clears
// only the record itself.
void ClearCalls()
{
    callCount = 0;
    droppedCalls = 0;
}

// The random seed and the virtual-clock flag survive a Reset.
void Reset()
{
    callCount = 0;
    droppedCalls = 0;
    randomCalls = 0;
    callsOutsideFrame = 0;
    inFrame = false;
    nextId = 1;
    fakeSizeCount = 0;
    fontBaseSize = 16;
}

// A name already in the table has its size replaced rather than added a second time.
void SetFakeTextureSize(const char *fileName, int width, int height)
{
    for (int i = 0; i < fakeSizeCount; i++) {
        if (strcmp(fakeSizes[i].fileName, fileName) == 0) {
            fakeSizes[i].width = width;
            fakeSizes[i].height = height;
            return;
        }
    }
    if (fakeSizeCount == kMaxFakeSizes) abort();
    FakeSize &entry = fakeSizes[fakeSizeCount++];
    // snprintf always NUL-terminates and cuts the name at 255 characters.
    snprintf(entry.fileName, sizeof entry.fileName, "%s", fileName);
    entry.width = width;
    entry.height = height;
}

void SetFakeFontBaseSize(int baseSize)
{
    fontBaseSize = baseSize;
}

} // namespace rec

using namespace rec;

extern "C" {

// ---- Window and frame ------------------------------------------------------------
void InitWindow(int, int, const char *) {}
// Always false, so a frame loop runs until the test itself stops calling it.
bool WindowShouldClose(void)
{
    return false;
}
void CloseWindow(void) {}
void SetTargetFPS(int) {}

// ClearCalls runs first, so the record holds only this frame. BeginDrawing is recorded while
// inFrame is still false; Record exempts it from the outside-frame count.
void BeginDrawing(void)
{
    ClearCalls();
    Record(CALL_BEGIN_DRAWING);
    inFrame = true;
}

// Recorded while inFrame is still true, so EndDrawing is never counted as outside a frame.
void EndDrawing(void)
{
    Record(CALL_END_DRAWING);
    inFrame = false;
}

void ClearBackground(Color color)
{
    Record(CALL_CLEAR_BACKGROUND).color = color;
}

void BeginTextureMode(RenderTexture2D target)
{
    Record(CALL_BEGIN_TEXTURE_MODE).id = target.id;
}
void EndTextureMode(void)
{
    Record(CALL_END_TEXTURE_MODE);
}
void BeginShaderMode(Shader shader)
{
    Record(CALL_BEGIN_SHADER_MODE).id = shader.id;
}
void EndShaderMode(void)
{
    Record(CALL_END_SHADER_MODE);
}

// ---- Log -------------------------------------------------------------------------
void TraceLog(int logType, const char *text, ...)
{
    // Indexed by logType in raylib's level order; the range check drops TRACE and DEBUG messages
    // and keeps INFO to FATAL (indices 3 to 6).
    static const char *names[] = {"ALL", "TRACE", "DEBUG", "INFO", "WARNING", "ERROR", "FATAL"};
    if (logType < LOG_INFO || logType > LOG_FATAL) return;
    va_list args;
    va_start(args, text);
    printf("%s: ", names[logType]);
    vprintf(text, args);
    printf("\n");
    va_end(args);
}

// ---- Drawing ---------------------------------------------------------------------
void DrawRectangle(int posX, int posY, int width, int height, Color color)
{
    Call &call = Record(CALL_DRAW_RECTANGLE);
    call.x = posX;
    call.y = posY;
    call.width = width;
    call.height = height;
    call.color = color;
}

void DrawTextureRec(Texture2D texture, Rectangle source, Vector2 position, Color tint)
{
    Call &call = Record(CALL_DRAW_TEXTURE_REC);
    call.id = texture.id;
    call.source = source;
    call.position = position;
    call.color = tint;
}

void DrawTexturePro(Texture2D texture, Rectangle source, Rectangle dest, Vector2 origin,
                    float rotation, Color tint)
{
    Call &call = Record(CALL_DRAW_TEXTURE_PRO);
    call.id = texture.id;
    call.source = source;
    call.dest = dest;
    call.origin = origin;
    call.rotation = rotation;
    call.color = tint;
}

// ---- Images, textures, render textures ---------------------------------------------
Image LoadImage(const char *)
{
    // Gives an image with null data, so LoadTextureFromImage turns it into a failed texture with
    // id 0.
    return Image{};
}

// A non-positive size gives a zeroed Image with null data. Otherwise the pixels are malloc'd (4 x
// 2 gives 8 Colors) and freed by UnloadImage.
Image GenImageColor(int width, int height, Color color)
{
    Image image = {};
    if (width <= 0 || height <= 0) return image;
    Color *pixels = static_cast<Color *>(malloc(size_t(width) * height * sizeof(Color)));
    for (int i = 0; i < width * height; i++) pixels[i] = color;
    image.data = pixels;
    image.width = width;
    image.height = height;
    image.mipmaps = 1;
    image.format = PIXELFORMAT_UNCOMPRESSED_R8G8B8A8;
    return image;
}

// Leaves the pixels untouched; only the recorded drawing calls are observable.
void ImageDrawRectangle(Image *, int, int, int, int, Color) {}

void UnloadImage(Image image)
{
    free(image.data);
}

// Unknown names load as 32 x 32. A size <= 0, such as SetFakeTextureSize("a.png", 0, 0), gives id
// 0 and consumes no id.
Texture2D LoadTexture(const char *fileName)
{
    int width = 32, height = 32;
    for (int i = 0; i < fakeSizeCount; i++) {
        if (strcmp(fakeSizes[i].fileName, fileName) == 0) {
            width = fakeSizes[i].width;
            height = fakeSizes[i].height;
        }
    }
    if (width <= 0 || height <= 0) return Texture2D{};
    return Texture2D{nextId++, width, height, 1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8};
}

Texture2D LoadTextureFromImage(Image image)
{
    if (!image.data) return Texture2D{};
    return Texture2D{nextId++, image.width, image.height, 1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8};
}

void UnloadTexture(Texture2D) {}

// Takes three ids in order: framebuffer, colour texture, depth. With nextId at 1 these are 1, 2
// and 3, and the next load gets 4.
RenderTexture2D LoadRenderTexture(int width, int height)
{
    RenderTexture2D target = {};
    target.id = nextId++;
    target.texture = Texture2D{nextId++, width, height, 1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8};
    target.depth = Texture2D{nextId++, width, height, 1, 0};
    return target;
}

void UnloadRenderTexture(RenderTexture2D) {}

// ---- Shaders ----------------------------------------------------------------------
Shader LoadShader(const char *, const char *)
{
    // All shaders share this one static, zero-filled location array.
    static int locs[32];
    return Shader{nextId++, locs};
}

void UnloadShader(Shader) {}

// ---- Fonts and text ----------------------------------------------------------------
Font GetFontDefault(void)
{
    // Uses a fixed id outside the counter and baseSize 10, so it consumes no id, but it still
    // rewrites the shared glyph tables.
    return MakeFont(10, kDefaultFontTextureId);
}
Font LoadFont(const char *)
{
    // Each call consumes one id and takes the current fontBaseSize.
    return MakeFont(fontBaseSize, nextId++);
}
Font LoadFontFromImage(Image, Color, int)
{
    return MakeFont(fontBaseSize, nextId++);
}
void UnloadFont(Font) {}

void DrawTextEx(Font font, const char *text, Vector2 position, float fontSize, float spacing,
                Color tint)
{
    // The text pointer itself is stored, not a copy, so the string must outlive any check of the
    // record.
    Call &call = Record(CALL_DRAW_TEXT_EX);
    call.id = font.texture.id;
    call.text = text;
    call.position = position;
    call.fontSize = fontSize;
    call.spacing = spacing;
    call.color = tint;
    call.baseSize = font.baseSize;
}

// ---- Audio ----------------------------------------------------------------------------
void InitAudioDevice(void) {}
void CloseAudioDevice(void) {}
Sound LoadSound(const char *)
{
    return Sound{};
}
void UnloadSound(Sound) {}
void PlaySound(Sound) {}
bool IsSoundPlaying(Sound)
{
    return false;
}
void SetSoundVolume(Sound, float) {}

// ---- Random numbers (the real generator, counted) -------------------------------------
int GetRandomValue(int min, int max)
{
    // Counted first, then forwarded to the real generator, so the value sequence matches an
    // uncounted build.
    randomCalls++;
    return rl::RandomValueBetween(min, max);
}

// Seeding is not counted, and Reset does not reseed.
void SetRandomSeed(unsigned int seed)
{
    rl::SeedRandom(seed);
}

// ---- Hooks -------------------------------------------------------------------------------
void SetVirtualClock(bool enabled)
{
    virtualClock = enabled;
}
// These hooks do nothing here, and GetRenderStats reports zeroed stats.
void SetFrameReadback(FrameReadbackCallback, void *) {}
void SetDrawingSkipped(bool) {}
void SetHeadlessWindow(bool) {}
RenderStats GetRenderStats(void)
{
    return RenderStats{};
}

} // extern "C"
