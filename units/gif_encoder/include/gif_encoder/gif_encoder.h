// gif_encoder.h - animated GIFs that loop forever, written one frame at a time through
// giflib. Used by the Ctrl+F12 recorder and by intro-capture.
//
// Colours: a frame with at most 256 distinct colours is stored exactly, its palette in
// the order the colours first appear; a frame with more goes through giflib's
// median-cut quantizer. Both are deterministic, so the same frames give the same bytes.
#ifndef UNIT_GIF_ENCODER_GIF_ENCODER_H
#define UNIT_GIF_ENCODER_GIF_ENCODER_H

#include <cstddef>
#include <memory>

struct GifFileType;
struct ColorMapObject;

namespace rl {

class GifEncoder {
  public:
    // Receives the encoded bytes; false stops the encoding.
    using Sink = bool (*)(void *user, const unsigned char *bytes, size_t size);

    GifEncoder() = default;
    ~GifEncoder();
    GifEncoder(const GifEncoder &) = delete;
    GifEncoder &operator=(const GifEncoder &) = delete;

    // Allocates the frame buffers and writes the header of a width × height GIF that
    // loops forever. false on failure (ErrorText says why).
    bool Open(int width, int height, Sink sink, void *user);
    // Reduces a frame (width × height RGBA pixels, rows from the top; alpha is ignored)
    // to its palette and indices, ready for WriteFrame.
    bool SetFrame(const unsigned char *rgba);
    // Writes the frame last set, to be shown for delay hundredths of a second.
    bool WriteFrame(int delayCentiseconds);
    // Writes the trailer and frees everything. false when anything failed.
    bool Close();
    // Frees everything without finishing the file.
    void Abandon();
    const char *ErrorText() const;
    int FramesWritten() const { return framesWritten; }

  private:
    bool IndexExactColors(const unsigned char *rgba, int *colorCount);

    GifFileType *gif = nullptr;
    ColorMapObject *colorMap = nullptr;
    Sink sink = nullptr;
    void *sinkUser = nullptr;
    int width = 0, height = 0;
    int lastError = 0;
    const char *failure = nullptr; // a failure of our own, when giflib has none
    int framesWritten = 0;
    std::unique_ptr<unsigned char[]> red, green, blue, indices;
    std::unique_ptr<unsigned[]> hashKeys;
    std::unique_ptr<short[]> hashSlots;

    static int WriteToSink(GifFileType *gif, const unsigned char *data, int length);
};

} // namespace rl

#endif
