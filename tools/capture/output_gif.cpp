// output_gif.cpp - an animated GIF that loops forever.
//
// Frames: every gifStep-th captured frame, optionally shrunk by a box filter. GIF
// delays are whole hundredths of a second, so each frame's delay is the difference
// of its start and end times rounded to 1/100 s: the rounding never accumulates,
// and at the default step of 2 (30 fps) the delays run 3, 4, 3 cs. The last frame
// lasts until the end of the capture.
//
// Colours: a frame with at most 256 distinct colours is stored exactly; one with
// more goes through giflib's median-cut quantizer. Both are deterministic, so the
// same capture gives the same bytes.
#include <gif_lib.h>

#include <cstring>
#include <vector>

#include "output_file.h"
#include "outputs.h"

namespace capture {
namespace {

constexpr int kPaletteSize = 256;
constexpr int kHashSize = 1024; // a power of two above the palette size

int WriteGifBytes(GifFileType *gif, const GifByteType *data, int size)
{
    OutputFile *file = static_cast<OutputFile *>(gif->UserData);
    return file->Write(data, size_t(size)) ? size : 0;
}

// Centiseconds from the capture's start to the start of frame `frames` (rounded).
int CentisecondsAt(long long frames)
{
    return int((frames * 100 + FRAMES_PER_SECOND / 2) / FRAMES_PER_SECOND);
}

class GifOutput : public Output {
  public:
    GifOutput(const std::string &path, const std::string &shown, const Options &options)
        : target(path), shownPath(shown), force(options.force), step(options.gifStep),
          shrink(options.gifShrink), totalFrames(options.frames), firstFrame(options.first)
    {
    }
    ~GifOutput() override
    {
        Abort();
        if (colorMap) GifFreeMapObject(colorMap);
    }

    bool Open(std::string *error) override
    {
        if (!CheckFileTarget(target, shownPath, force, error)) return false;
        return file.Open(target, shownPath, error);
    }

    bool PutFrame(int frame, const unsigned char *rgba, int width, int height,
                  std::string *error) override
    {
        const int index = frame - firstFrame;
        if (index % step != 0) return true;
        if (!gif && !Start(width, height, error)) return false;

        Shrink(rgba, width);
        int count = 0;
        if (!IndexExactColors(&count)) {
            count = kPaletteSize;
            if (GifQuantizeBuffer(unsigned(gifWidth), unsigned(gifHeight), &count, red.data(),
                                  green.data(), blue.data(), indices.data(),
                                  colorMap->Colors) == GIF_ERROR)
                return Fail("colour quantization failed", error);
            count = kPaletteSize;
        }
        for (int i = count; i < kPaletteSize; i++) colorMap->Colors[i] = GifColorType{0, 0, 0};

        const int end = index + step < totalFrames ? index + step : totalFrames;
        GraphicsControlBlock control = {};
        control.DisposalMode = DISPOSE_DO_NOT;
        control.DelayTime = CentisecondsAt(end) - CentisecondsAt(index);
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_ERROR ||
            EGifPutImageDesc(gif, 0, 0, gifWidth, gifHeight, false, colorMap) == GIF_ERROR)
            return Fail(nullptr, error);
        for (int y = 0; y < gifHeight; y++) {
            if (EGifPutLine(gif, indices.data() + size_t(y) * gifWidth, gifWidth) == GIF_ERROR)
                return Fail(nullptr, error);
        }
        return true;
    }

    bool Finish(std::string *error) override
    {
        int gifError = 0;
        const bool closed = EGifCloseFile(gif, &gifError) != GIF_ERROR;
        gif = nullptr;
        if (!closed || file.Failed()) return Fail(nullptr, error);
        return file.Publish(force, true, error);
    }

    void Abort() override
    {
        if (gif) EGifCloseFile(gif, nullptr);
        gif = nullptr;
        file.Discard();
    }

  private:
    bool Start(int width, int height, std::string *error)
    {
        gifWidth = width / shrink;
        gifHeight = height / shrink;
        const size_t pixels = size_t(gifWidth) * gifHeight;
        red.resize(pixels);
        green.resize(pixels);
        blue.resize(pixels);
        indices.resize(pixels);
        colorMap = GifMakeMapObject(kPaletteSize, nullptr);
        int gifError = 0;
        gif = EGifOpen(&file, WriteGifBytes, &gifError);
        if (!gif || !colorMap) return Fail("giflib could not start", error);
        EGifSetGifVersion(gif, true);
        static const GifByteType netscape[] = "NETSCAPE2.0";
        static const GifByteType loopForever[] = {1, 0, 0};
        if (EGifPutScreenDesc(gif, gifWidth, gifHeight, 8, 0, nullptr) == GIF_ERROR ||
            EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
            EGifPutExtensionBlock(gif, 11, netscape) == GIF_ERROR ||
            EGifPutExtensionBlock(gif, 3, loopForever) == GIF_ERROR ||
            EGifPutExtensionTrailer(gif) == GIF_ERROR)
            return Fail(nullptr, error);
        return true;
    }

    // Fills red/green/blue with the frame at 1/shrink size, each pixel the rounded
    // mean of its shrink x shrink block.
    void Shrink(const unsigned char *rgba, int width)
    {
        const int area = shrink * shrink;
        size_t i = 0;
        for (int y = 0; y < gifHeight; y++) {
            for (int x = 0; x < gifWidth; x++, i++) {
                int sum[3] = {0, 0, 0};
                for (int dy = 0; dy < shrink; dy++) {
                    const unsigned char *p =
                        rgba + (size_t(y * shrink + dy) * width + size_t(x) * shrink) * 4;
                    for (int dx = 0; dx < shrink; dx++, p += 4) {
                        sum[0] += p[0];
                        sum[1] += p[1];
                        sum[2] += p[2];
                    }
                }
                red[i] = GifByteType((sum[0] + area / 2) / area);
                green[i] = GifByteType((sum[1] + area / 2) / area);
                blue[i] = GifByteType((sum[2] + area / 2) / area);
            }
        }
    }

    // An exact palette when the frame has at most 256 colours; false otherwise.
    bool IndexExactColors(int *count)
    {
        int keys[kHashSize];
        unsigned char slots[kHashSize];
        std::memset(keys, 0xff, sizeof keys);
        int n = 0;
        const size_t pixels = indices.size();
        for (size_t i = 0; i < pixels; i++) {
            const int key = (red[i] << 16) | (green[i] << 8) | blue[i];
            unsigned h = (unsigned(key) * 2654435761u) >> 22;
            while (keys[h] != -1 && keys[h] != key) h = (h + 1) & (kHashSize - 1);
            if (keys[h] == -1) {
                if (n == kPaletteSize) return false;
                keys[h] = key;
                slots[h] = (unsigned char)n;
                colorMap->Colors[n] = GifColorType{red[i], green[i], blue[i]};
                n++;
            }
            indices[i] = slots[h];
        }
        *count = n;
        return true;
    }

    bool Fail(const char *what, std::string *error)
    {
        if (file.Failed()) {
            *error = CannotWrite(shownPath, file.ErrorNumber());
        } else {
            const char *why = what ? what : GifErrorString(gif ? gif->Error : 0);
            *error = "cannot make the GIF '" + shownPath + "': " + (why ? why : "giflib failed");
        }
        return false;
    }

    std::string target;
    std::string shownPath;
    bool force;
    int step;
    int shrink;
    int totalFrames;
    int firstFrame;
    OutputFile file;
    GifFileType *gif = nullptr;
    ColorMapObject *colorMap = nullptr;
    int gifWidth = 0, gifHeight = 0;
    std::vector<GifByteType> red, green, blue, indices;
};

} // namespace

std::unique_ptr<Output> MakeGifOutput(const std::string &path, const std::string &shown,
                                      const Options &options)
{
    return std::make_unique<GifOutput>(path, shown, options);
}

} // namespace capture
