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

// Noise at amplitude amp, the same on every run, whose every few hundred frames are
// its own: where a stretch of it was played from can be found (PlayedFrom).
Signal Noise(float amp);

// Interleaved stereo floats from a WAV file (float32 or int16), or empty. A data size
// of 0 (a writer that never finished the header) takes the rest of the file.
std::vector<float> ReadStereoWav(const std::string &path, int *rate);

// The frame of sound (interleaved stereo) from which the output, from frame `at` on,
// is the sound times gain, to within tolerance; -1 where it is not.
long PlayedFrom(const std::vector<float> &out, long at, const std::vector<float> &sound, float gain,
                float tolerance);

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
