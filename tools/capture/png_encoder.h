// png_encoder.h - a captured frame as a lossless PNG: 8-bit RGB (the frames are
// opaque, so alpha is dropped), no row filter, one IDAT deflated by libdeflate. The
// same pixels always give the same bytes.
#ifndef CAPTURE_PNG_ENCODER_H
#define CAPTURE_PNG_ENCODER_H

#include <vector>

struct libdeflate_compressor;

namespace capture {

class PngEncoder {
  public:
    explicit PngEncoder(int level);
    ~PngEncoder();
    PngEncoder(const PngEncoder &) = delete;
    PngEncoder &operator=(const PngEncoder &) = delete;

    // rgba: width × height pixels, rows from the top. false when memory runs out.
    bool Encode(const unsigned char *rgba, int width, int height);
    // The last file encoded; valid until the next Encode.
    const std::vector<unsigned char> &Bytes() const { return png; }

  private:
    libdeflate_compressor *compressor;
    std::vector<unsigned char> rows; // the image data before deflate: a filter byte a row
    std::vector<unsigned char> png;
};

} // namespace capture

#endif
