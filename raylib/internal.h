// internal.h - what the layer's source files share with each other. Not for the intro.
#ifndef RAYLIB_INTERNAL_H
#define RAYLIB_INTERNAL_H

#include "raylib.h"

#include <string>
#include <vector>

namespace rl {

// ---- core.cpp: window, frame clock, input --------------------------------------
int ScreenWidth();
int ScreenHeight();
double MonotonicSeconds(); // seconds since an arbitrary start, steady clock
bool IsWindowReady();

// ---- platform_egl.cpp: the headless context (no X server) ----------------------
// Opens Mesa's surfaceless EGL platform with a 3.3 core context and binds an
// off-screen RGBA8 + depth framebuffer of the window's size. false (with a
// WARNING) when that is unavailable; nothing is left open then.
bool OpenHeadlessContext(int width, int height);
void CloseHeadlessContext();

// ---- graphics (batch.cpp, images.cpp, textures.cpp, shaders.cpp) ---------------
// Called by InitWindow once the GL context is current; false if the context is unusable.
bool InitGraphics(int width, int height);
void ShutdownGraphics();
// Binds the window's framebuffer and sets the pixel projection; start of BeginDrawing.
void BeginFrameGraphics();
// Draws what the batch has recorded.
void FlushBatch();
// Reads the window's back buffer into rgba (width × height × 4 bytes), rows from
// the top, alpha forced to 255. Flushes pending quads itself; allocates nothing.
void ReadFramePixels(unsigned char *rgba);
// Counts one finished frame in RenderStats::frames; EndDrawing calls it.
void CountFrame();
// The framebuffer that is bound when InitGraphics runs is taken as the window's
// (0 for a real window; an off-screen one for a headless context).

// GL state that several files touch goes through these, so the batcher's record of
// what is bound stays true and RenderStats counts every real bind.
void BindTexture(unsigned int id); // on texture unit 0
void UseProgram(unsigned int id);
// Call before deleting a texture or program: draws pending quads that use it and
// drops it from the record of what is bound (a deleted program in shader mode
// falls back to the default one).
void ForgetTexture(unsigned int id);
void ForgetProgram(unsigned int id);
// Call before deleting a framebuffer; ends texture mode if it is the target.
void ForgetFramebuffer(unsigned int fbo);
// Binds a framebuffer for drawing and reading; RestoreTargetFramebuffer puts back
// the one that drawing currently goes to (the window's or the render texture's).
void BindFramebuffer(unsigned int fbo);
void RestoreTargetFramebuffer();
RenderStats &MutableRenderStats();
// true between a successful InitGraphics and ShutdownGraphics.
bool GraphicsReady();
// Quads the batch holds before it must draw them.
constexpr int BATCH_MAX_QUADS = 8192;

// Vertex attribute slots, bound by name before every link so one VAO serves all programs.
enum AttribSlot { ATTRIB_POSITION = 0, ATTRIB_TEXCOORD = 1, ATTRIB_COLOR = 2 };
// Indices into Shader::locs (an array of SHADER_LOC_COUNT ints; -1 = not present).
enum ShaderLoc {
    SHADER_LOC_POSITION = 0,
    SHADER_LOC_TEXCOORD,
    SHADER_LOC_COLOR,
    SHADER_LOC_MVP,
    SHADER_LOC_TEXTURE0,
    SHADER_LOC_COLDIFFUSE,
    SHADER_LOC_COUNT = 32
};

// shaders.cpp
bool InitShaders();     // builds the default program; false if it fails
void ShutdownShaders(); // deletes every program still loaded
Shader DefaultShader();
// Binds program (0 = default) for a draw and sends mvp, texture0 = 0 and
// colDiffuse = (1,1,1,1) where they differ from what the program last received.
void PrepareProgram(unsigned int program, const float mvp[16]);
// true when program draws vertices where the batcher put them (it was built with the
// default vertex shader), so quads outside the render target can be left out.
bool KeepsPixelPositions(unsigned int program);
// Compiles fsSource with the default vertex shader and links the pair, then deletes
// it. true on success; otherwise log (if given) receives the compiler or linker log.
bool TryBuildProgram(const char *fsSource, std::string *log);

// images.cpp: the largest image LoadImage accepts.
constexpr int MAX_IMAGE_SIDE = 16384;
constexpr long long MAX_IMAGE_PIXELS = 64ll * 1024 * 1024;

// textures.cpp
// A 2D GL_RGBA8 texture, nearest filtering, repeat wrap, one level; rgba may be null.
// Returns 0 on failure.
unsigned int CreateTextureRGBA8(int width, int height, const void *rgba);

// ---- capture.cpp: the F12 screenshot and Ctrl+F12 GIF keys ---------------------
void InitCaptureKeys(int width, int height);
void ShutdownCaptureKeys();
// Called by EndDrawing after the flush, before the swap. Reads pixels only when a
// screenshot is due or a recording runs, or a readback hook is set. frameTime is the
// frame's timestamp in seconds: the monotonic clock, or the virtual clock when it is on.
void CaptureFrame(double frameTime);
// Called by EndDrawing after polling events, with the keys pressed this frame.
void HandleCaptureKeys(bool f12Pressed, bool controlDown);
// Saves rgba as the next free screenshotNNN.png in the working directory; logs INFO
// with the name, or a WARNING when it cannot be written.
bool TakeScreenshot(const unsigned char *rgba, int width, int height);
// mkstemp, with the permissions of an ordinary new file (umask applied); -1 on failure.
int CreateTempFile(char *pathTemplate);
// The first number from `first` up whose name prefixNNNext does not exist yet.
int FirstFreeNumber(const char *prefix, const char *ext, int first);
// Moves the finished file tempPath to the first free prefixNNNext from `first` up,
// never replacing a file; the name taken goes into name. On failure *error holds
// the errno value and tempPath is left where it is.
bool PublishNumberedFile(const char *tempPath, const char *prefix, const char *ext, int first,
                         char *name, size_t nameSize, int *error);

// ---- gif_recorder.cpp: the animated GIF recorder behind Ctrl+F12 ---------------
// Opens a recording into the working directory (WARNING and false if it cannot).
bool StartGifRecording(int width, int height);
// Ends the recording; a worker finishes and names the file in the background.
void StopGifRecording();
bool IsGifRecording();
// Called once per frame with its timestamp: true when the recorder takes this
// frame, which must then be handed over with PutGifFrame.
bool GifFrameWanted(double frameTime);
void PutGifFrame(const unsigned char *rgba);
// Waits until a stopped recording's file is finished.
void FinishGifRecorder();
// Stops and finishes any recording and frees the recorder's buffers.
void ReleaseGifRecorder();
// Test seams: a paused encoder takes no frames from the ring, so it fills up;
// WaitGifEncoderIdle returns once the encoder has taken every frame handed over.
void PauseGifEncoder(bool paused);
void WaitGifEncoderIdle();

// ---- text (image_font.cpp, default_font.cpp, text.cpp) --------------------------
constexpr int MAX_FONT_GLYPHS = 256;

// The glyph boxes found in an image laid out as an image font, in reading order.
struct GlyphBox {
    int x, y, width, height;
};
struct ImageFontLayout {
    int gapX = 0, gapY = 0; // horizontal and vertical gap: the first glyph pixel
    int glyphHeight = 0;    // the same for every glyph; the font's base size
    int glyphCount = 0;
    GlyphBox glyphs[MAX_FONT_GLYPHS];
    char problem[200] = {}; // what breaks the layout; empty when nothing does
};
// Reads the glyph boxes of an RGBA8 image (width × height pixels, rows from the top)
// whose glyphs are separated by pixels of the key colour. Never reads outside the
// image. False when no usable glyph is found (problem says why); true with the glyphs
// found otherwise, problem then naming anything that was skipped.
bool ParseImageFont(const unsigned char *rgba, int width, int height, Color key,
                    ImageFontLayout *out);

// The built-in font: baseSize 10, codes 32 to 126. Its glyph tables live in static
// storage; its texture is made on first use once the window exists.
Font DefaultFont();
bool IsDefaultFont(const Font &font);
// Frees the default font's texture. CloseWindow calls it before the context goes.
void UnloadDefaultFont();

// ---- random.cpp -----------------------------------------------------------------
// Seeds the generator from the wall clock; InitWindow calls it.
void SeedRandomFromClock();
// The generator behind GetRandomValue: PCG32 (XSH RR, 64-bit state).
void SeedRandom(unsigned long long initState, unsigned long long sequence);
unsigned int NextRandom32();

// ---- audio (audio.cpp, sound_decode.cpp, resample.cpp) ------------------------
// What every loaded sound is played as: stereo 32-bit float at this rate.
constexpr unsigned AUDIO_SAMPLE_RATE = 44100;
// Sounds longer than this still load, with a warning.
constexpr unsigned LONG_SOUND_SECONDS = 10;
// Sounds longer than this are refused: a bound on what a hostile header can make
// the decoder allocate.
constexpr unsigned MAX_SOUND_SECONDS = 600;

// A sound decoded whole: frames of interleaved left/right floats at AUDIO_SAMPLE_RATE.
struct DecodedSound {
    std::vector<float> samples;
    unsigned frames = 0;
    long fileRate = 0; // the file's own format (its first link's), for the log
    int fileChannels = 0;
};
// Decodes an OGG Vorbis file into out, converted to stereo and resampled to
// AUDIO_SAMPLE_RATE. On failure logs a WARNING naming the file and returns false.
// Damage the decoder can step over (a lost page, a missing end) is logged and the
// rest is kept.
bool DecodeOggFile(const char *fileName, DecodedSound *out);

// Band-limited (Kaiser-windowed sinc) conversion of interleaved stereo frames from
// one rate to another, fed in pieces of any size. Output frame j lies at input time
// j * inRate / outRate; after Finish the output holds round(N * outRate / inRate)
// frames for N input frames. Memory: the output plus a short window of input.
class StereoResampler {
  public:
    void Start(unsigned inRate, unsigned outRate, std::vector<float> *out);
    void Push(const float *stereo, size_t frames);
    void Finish();
    // Output frames that Finish will have produced for the input pushed so far.
    unsigned long long FinalFrames() const;

  private:
    void Produce(bool ended);
    std::vector<float> window_;   // input frames from base_ on
    unsigned long long base_ = 0; // absolute index of window_'s first frame
    unsigned long long inFrames_ = 0;
    unsigned long long next_ = 0; // next output frame
    unsigned inRate_ = 1, outRate_ = 1;
    double cutoff_ = 1;       // filter cutoff, relative to the input's Nyquist
    long long halfWidth_ = 0; // taps on each side, in input frames
    std::vector<float> *out_ = nullptr;
};

// The decoded frames of a loaded sound (interleaved stereo float at
// AUDIO_SAMPLE_RATE), valid until UnloadSound; null with *frames = 0 for an empty
// sound. The capture tool mixes these offline.
const float *SoundSamples(Sound sound, unsigned *frames);

// audio_virtual.cpp: playback on virtual playheads (SetVirtualAudio), which only
// MixVirtualAudio moves. audio.cpp hands these calls over while the mode is on.
bool VirtualAudioOn();
void OpenVirtualAudio();
void VirtualPlaySound(Sound sound);
bool VirtualSoundPlaying(Sound sound);
void VirtualSoundVolume(Sound sound, float volume);
void ForgetVirtualSound(Sound sound); // before the sound's data goes

} // namespace rl

#endif
