// gif_encoder.cpp - the GIF frame writer behind the recorder and intro-capture.
#include "gif_encoder/gif_encoder.h"

#include <gif_lib.h>

#include <cstring>
#include <new>

namespace rl {
namespace {

constexpr int kPaletteSize = 256;
// The probe below wraps with & (kHashSize - 1), so this must stay a power of two; 4096 slots also
// match the 12-bit hash. At most 256 of them are ever filled, so probe runs stay short and an
// empty slot is always found.
constexpr int kHashSize = 4096; // open addressing, well above the palette's size

} // namespace

GifEncoder::~GifEncoder()
{
    Abandon();
}

// giflib's output callback. UserData is the encoder, since Open passes this to EGifOpen. Returning
// 0 instead of length tells giflib that the write failed, which is how a sink returning false
// stops the encoding.
int GifEncoder::WriteToSink(GifFileType *file, const unsigned char *data, int length)
{
    GifEncoder *self = static_cast<GifEncoder *>(file->UserData);
    return self->sink(self->sinkUser, data, size_t(length)) ? length : 0;
}

bool GifEncoder::Open(int frameWidth, int frameHeight, Sink output, void *user)
{
    // Reopening an encoder first drops any GIF in progress and its buffers, so one encoder can be
    // reused for several files.
    Abandon();
    failure = nullptr;
    lastError = 0;
    framesWritten = 0;
    // GIF stores the screen and image sizes in 16 bits, hence the 65535 limit.
    if (frameWidth <= 0 || frameHeight <= 0 || frameWidth > 65535 || frameHeight > 65535) {
        failure = "no frame size";
        return false;
    }
    width = frameWidth;
    height = frameHeight;
    sink = output;
    sinkUser = user;
    const size_t pixels = size_t(width) * size_t(height);
    // nothrow turns a failed allocation into the "out of memory" failure instead of an exception.
    // Each plane is width × height bytes; 640 × 480 gives 307200.
    red.reset(new (std::nothrow) unsigned char[pixels]);
    green.reset(new (std::nothrow) unsigned char[pixels]);
    blue.reset(new (std::nothrow) unsigned char[pixels]);
    indices.reset(new (std::nothrow) unsigned char[pixels]);
    hashKeys.reset(new (std::nothrow) unsigned[kHashSize]);
    hashSlots.reset(new (std::nothrow) short[kHashSize]);
    colorMap = GifMakeMapObject(kPaletteSize, nullptr);
    if (!red || !green || !blue || !indices || !hashKeys || !hashSlots || !colorMap) {
        failure = "out of memory";
        Abandon();
        return false;
    }

    gif = EGifOpen(this, WriteToSink, &lastError);
    // failure stays null here, so ErrorText reports giflib's code from lastError.
    if (!gif) {
        Abandon();
        return false;
    }
    EGifSetGifVersion(gif, true);
    // The NETSCAPE2.0 application block with sub-block {1, 0, 0} sets a loop count of 0, which
    // viewers read as looping forever.
    static const GifByteType netscape[] = "NETSCAPE2.0";
    static const GifByteType loopForever[] = {1, 0, 0};
    // The screen has no global colour map; every frame carries its own local map (WriteFrame).
    if (EGifPutScreenDesc(gif, width, height, 8, 0, nullptr) == GIF_ERROR ||
        EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif, 11, netscape) == GIF_ERROR ||
        EGifPutExtensionBlock(gif, 3, loopForever) == GIF_ERROR ||
        EGifPutExtensionTrailer(gif) == GIF_ERROR) {
        lastError = gif->Error;
        Abandon();
        return false;
    }
    return true;
}

bool GifEncoder::IndexExactColors(const unsigned char *rgba, int *colorCount)
{
    // Filling with 0xff makes every short -1, the empty mark tested below.
    std::memset(hashSlots.get(), 0xff, sizeof(short) * kHashSize); // -1: empty
    int count = 0;
    GifColorType *colors = colorMap->Colors;
    const size_t pixels = size_t(width) * size_t(height);
    // No 24-bit key can equal 0xffffffff, so the first pixel is always looked up.
    unsigned previous = 0xffffffffu;
    unsigned char index = 0;
    for (size_t i = 0; i < pixels; i++) {
        const unsigned char *p = rgba + i * 4;
        const unsigned key = unsigned(p[0]) << 16 | unsigned(p[1]) << 8 | p[2];
        if (key != previous) {                      // runs of one colour skip the lookup
            // A multiplicative hash: the product's top 12 bits pick one of the 4096 slots.
            unsigned h = (key * 2654435761u) >> 20; // 12 bits
            while (hashSlots[h] >= 0 && hashKeys[h] != key) h = (h + 1) & (kHashSize - 1);
            if (hashSlots[h] < 0) { // a new colour
                // On the 257th distinct colour the exact path gives up. The indices written so far
                // are overwritten by the quantizer.
                if (count == kPaletteSize) return false;
                hashKeys[h] = key;
                hashSlots[h] = short(count);
                colors[count] = GifColorType{p[0], p[1], p[2]};
                count++;
            }
            // A slot holds 0 to 255, so the narrowing to unsigned char loses nothing.
            index = (unsigned char)hashSlots[h];
            previous = key;
        }
        indices[i] = index;
    }
    *colorCount = count;
    return true;
}

bool GifEncoder::SetFrame(const unsigned char *rgba)
{
    if (!gif) return false;
    int count = 0;
    // More than 256 colours: the RGB planes are split out for giflib's median-cut quantizer.
    if (!IndexExactColors(rgba, &count)) {
        const size_t pixels = size_t(width) * size_t(height);
        for (size_t i = 0; i < pixels; i++) {
            red[i] = rgba[i * 4];
            green[i] = rgba[i * 4 + 1];
            blue[i] = rgba[i * 4 + 2];
        }
        // On input, count is the palette size asked of the quantizer.
        count = kPaletteSize;
        if (GifQuantizeBuffer(unsigned(width), unsigned(height), &count, red.get(), green.get(),
                              blue.get(), indices.get(), colorMap->Colors) == GIF_ERROR) {
            failure = "colour quantization failed";
            return false;
        }
        // After quantizing, all 256 palette entries are kept as written, so the loop below clears
        // nothing on this path.
        count = kPaletteSize;
    }
    // Unused entries are zeroed so the bytes depend only on the frame. With 3 colours, entries 3
    // to 255 become black.
    for (int i = count; i < kPaletteSize; i++) colorMap->Colors[i] = GifColorType{0, 0, 0};
    return true;
}

bool GifEncoder::WriteFrame(int delayCentiseconds)
{
    if (!gif) return false;
    // The frames are full-size and opaque, so DISPOSE_DO_NOT simply lets each one cover the last.
    GraphicsControlBlock control = {};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = delayCentiseconds;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    // The image is non-interlaced with the local colorMap from SetFrame, written row by row from
    // indices.
    bool ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) != GIF_ERROR &&
              EGifPutImageDesc(gif, 0, 0, width, height, false, colorMap) != GIF_ERROR;
    for (int y = 0; ok && y < height; y++)
        ok = EGifPutLine(gif, indices.get() + size_t(y) * size_t(width), width) != GIF_ERROR;
    if (!ok) {
        lastError = gif->Error;
        return false;
    }
    // Only frames written in full are counted.
    framesWritten++;
    return true;
}

bool GifEncoder::Close()
{
    if (!gif) return false;
    int error = 0;
    // gif is cleared afterwards so that Abandon does not close it a second time.
    const bool closed = EGifCloseFile(gif, &error) != GIF_ERROR;
    gif = nullptr;
    if (!closed) lastError = error;
    Abandon();
    // A failure of our own from an earlier frame, such as quantization, also makes Close report
    // false.
    return closed && failure == nullptr;
}

void GifEncoder::Abandon()
{
    // Every pointer is nulled after release, so repeated calls (Close, then the destructor) do
    // nothing more.
    if (gif) EGifCloseFile(gif, nullptr);
    gif = nullptr;
    if (colorMap) GifFreeMapObject(colorMap);
    colorMap = nullptr;
    red.reset();
    green.reset();
    blue.reset();
    indices.reset();
    hashKeys.reset();
    hashSlots.reset();
}

const char *GifEncoder::ErrorText() const
{
    // Our own failure text takes precedence over giflib's code.
    if (failure) return failure;
    const char *text = GifErrorString(lastError);
    return text ? text : "unknown error";
}

} // namespace rl
