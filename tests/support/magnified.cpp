// magnified.cpp - see magnified.h.
#include "magnified.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace test {
namespace {

// The frame pixels a device pixel may show along one axis: the one under its centre,
// and the one before where the centre lies on their border. Worked out in integers:
// the centre of device pixel d lies at (2d + 1) * frameSize / (2 * deviceSize).
struct Sources {
    // first equals last unless the centre lies on a border, when first is the pixel before.
    int first, last;
};

// Gives one entry per device pixel, for a frame of frameSize pixels stretched over deviceSize.
// With 1080 device pixels over 720, d = 0 gives 720 / 2160, so {0, 0}. d = 1 gives 2160 / 2160
// with no remainder, a border, so {0, 1}.
std::vector<Sources> SourcesAlong(int deviceSize, int frameSize)
{
    std::vector<Sources> sources(static_cast<size_t>(deviceSize));
    for (int d = 0; d < deviceSize; d++) {
        const long long numerator = (2ll * d + 1) * frameSize, denominator = 2ll * deviceSize;
        const int s = int(numerator / denominator);
        // The s > 0 test keeps first from going below frame pixel 0.
        const bool onBorder = numerator % denominator == 0 && s > 0;
        sources[size_t(d)] = Sources{onBorder ? s - 1 : s, s};
    }
    return sources;
}

bool SameRgb(const uint8_t *a, const uint8_t *b)
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

} // namespace

MagnifiedCheck CheckMagnified(const Rgba &shot, int left, int top, int width, int height,
                              const Rgba &frame)
{
    MagnifiedCheck result;
    // A region reaching past the screenshot counts as one mismatch out of one, so the caller sees
    // a failure and no pixel outside shot is read.
    if (left < 0 || top < 0 || left + width > shot.width || top + height > shot.height) {
        result.mismatched = result.checked = 1;
        result.first = "the picture lies outside the screenshot";
        return result;
    }
    const std::vector<Sources> columns = SourcesAlong(width, frame.width);
    const std::vector<Sources> rows = SourcesAlong(height, frame.height);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const uint8_t *shown = shot.At(left + x, top + y);
            const Sources &c = columns[size_t(x)], &r = rows[size_t(y)];
            bool matches = false;
            // A device pixel matches when its RGB equals any candidate frame pixel, at most two
            // per axis.
            for (int sy = r.first; sy <= r.last && !matches; sy++)
                for (int sx = c.first; sx <= c.last && !matches; sx++)
                    matches = SameRgb(shown, frame.At(sx, sy));
            result.checked++;
            if (matches) continue;
            // Every mismatch is counted, but only the first three are described in first.
            if (++result.mismatched <= 3) {
                // The description names the later candidate, the pixel under the centre itself.
                const uint8_t *want = frame.At(c.last, r.last);
                char text[128];
                std::snprintf(text, sizeof text,
                              "(%d,%d) shows %d %d %d for frame pixel (%d,%d) "
                              "%d %d %d; ",
                              x, y, shown[0], shown[1], shown[2], c.last, r.last, want[0], want[1],
                              want[2]);
                result.first += text;
            }
        }
    }
    return result;
}

Rgba ShrinkMagnified(const Rgba &shot, int left, int top, int width, int height, int frameWidth,
                     int frameHeight)
{
    Rgba frame;
    frame.width = frameWidth;
    frame.height = frameHeight;
    // Every byte starts at 255, so alpha stays opaque. A region outside shot gives an all-white
    // frame, which will not match a real frame.
    frame.pixels.assign(size_t(frameWidth) * frameHeight * 4, 255);
    if (left < 0 || top < 0 || left + width > shot.width || top + height > shot.height)
        return frame;
    for (int fy = 0; fy < frameHeight; fy++) {
        // Picks the device row nearest the centre of frame row fy. With height 720 and frameHeight
        // 480, fy = 0 reads row 0 and fy = 1 reads row 2160 / 960 = 2.
        const int y = int((2ll * fy + 1) * height / (2ll * frameHeight));
        for (int fx = 0; fx < frameWidth; fx++) {
            const int x = int((2ll * fx + 1) * width / (2ll * frameWidth));
            const uint8_t *from = shot.At(left + x, top + y);
            uint8_t *to = &frame.pixels[(size_t(fy) * frameWidth + fx) * 4];
            // Only RGB is copied; alpha keeps the 255 filled in above.
            to[0] = from[0], to[1] = from[1], to[2] = from[2];
        }
    }
    return frame;
}

} // namespace test
