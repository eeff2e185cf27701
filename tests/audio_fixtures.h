// audio_fixtures.h - OGG fixtures made with libvorbisenc, and stdout capture, for the
// sound tests.
#ifndef AUDIO_FIXTURES_H
#define AUDIO_FIXTURES_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace audio_test {

// One sample of channel ch at frame i.
using Signal = std::function<float(long i, int ch)>;

// An OGG Vorbis file of the given format (same bytes on every run).
std::vector<uint8_t> EncodeOgg(int rate, int channels, long frames, Signal signal,
                               float quality = 0.4f);

// A sine of freq Hz at amplitude amp on every channel.
Signal Sine(double freq, int rate, float amp);

// Byte offsets of the Ogg pages in a file.
std::vector<size_t> PageOffsets(const std::vector<uint8_t> &ogg);

// Lines that the code under test prints on stdout between Begin and End.
class StdoutCapture {
  public:
    void Begin();
    std::string End();

  private:
    int saved_ = -1;
    std::string path_;
};

} // namespace audio_test

#endif
