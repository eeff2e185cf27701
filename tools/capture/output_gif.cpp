// output_gif.cpp - an animated GIF that loops forever, through the layer's GIF encoder.
//
// Frames: every gifStep-th captured frame, optionally shrunk by a box filter. GIF
// delays are whole hundredths of a second, so each frame's delay is the difference
// of its start and end times rounded to 1/100 s: the rounding never accumulates,
// and at the default step of 2 (30 fps) the delays run 3, 4, 3 cs. The last frame
// lasts until the end of the capture.
#include <vector>

#include "gif_encoder/gif_encoder.h"
#include "output_file.h"
#include "outputs.h"
#include "raylib_tools.h"

namespace capture {
namespace {

bool WriteGifBytes(void *user, const unsigned char *data, size_t size)
{
    return static_cast<AtomicFile *>(user)->Write(data, size);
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
    ~GifOutput() override { Abort(); }

    bool Open(std::string *error) override
    {
        if (!CheckFileTarget(target, shownPath, force, error)) return false;
        return OpenOutputFile(file, target, shownPath, error);
    }

    bool PutFrame(int frame, const unsigned char *rgba, int width, int height,
                  std::string *error) override
    {
        const int index = frame - firstFrame;
        if (index % step != 0) return true;
        if (!started) {
            gifWidth = width / shrink;
            gifHeight = height / shrink;
            if (shrink > 1) small.resize(size_t(gifWidth) * gifHeight * 4);
            if (!encoder.Open(gifWidth, gifHeight, WriteGifBytes, &file)) return Fail(error);
            started = true;
        }

        const int end = index + step < totalFrames ? index + step : totalFrames;
        if (!encoder.SetFrame(shrink > 1 ? Shrink(rgba, width) : rgba) ||
            !encoder.WriteFrame(CentisecondsAt(end) - CentisecondsAt(index)))
            return Fail(error);
        return true;
    }

    bool Finish(std::string *error) override
    {
        if (!encoder.Close() || file.Failed()) return Fail(error);
        return PublishOutputFile(file, target, force, true, error);
    }

    void Abort() override
    {
        encoder.Abandon();
        file.Discard();
    }

  private:
    // The frame at 1/shrink size, each pixel the rounded mean of its shrink x shrink block.
    const unsigned char *Shrink(const unsigned char *rgba, int width)
    {
        const int area = shrink * shrink;
        unsigned char *out = small.data();
        for (int y = 0; y < gifHeight; y++) {
            for (int x = 0; x < gifWidth; x++, out += 4) {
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
                for (int c = 0; c < 3; c++) out[c] = (unsigned char)((sum[c] + area / 2) / area);
                out[3] = 255;
            }
        }
        return small.data();
    }

    bool Fail(std::string *error)
    {
        if (file.Failed())
            *error = CannotWrite(shownPath, file.ErrorNumber());
        else
            *error = "cannot make the GIF '" + shownPath + "': " + encoder.ErrorText();
        return false;
    }

    std::string target;
    std::string shownPath;
    bool force;
    int step;
    int shrink;
    int totalFrames;
    int firstFrame;
    AtomicFile file;
    rl::GifEncoder encoder;
    bool started = false;
    int gifWidth = 0, gifHeight = 0;
    std::vector<unsigned char> small; // the shrunk frame
};

} // namespace

std::unique_ptr<Output> MakeGifOutput(const std::string &path, const std::string &shown,
                                      const Options &options)
{
    return std::make_unique<GifOutput>(path, shown, options);
}

} // namespace capture
