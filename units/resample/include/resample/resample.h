// resample.h - band-limited sample-rate conversion of decoded sounds (resample.cpp).
#ifndef UNIT_RESAMPLE_RESAMPLE_H
#define UNIT_RESAMPLE_RESAMPLE_H

#include <cstddef>
#include <vector>

namespace rl {

// Band-limited (Kaiser-windowed sinc) conversion of interleaved stereo frames from
// one rate to another, fed in pieces of any size. Output frame j lies at input time
// j * inRate / outRate; after Finish the output holds round(N * outRate / inRate)
// frames for N input frames. Memory: the output plus a short window of input.
class StereoResampler {
  public:
    void Start(unsigned fromRate, unsigned toRate, std::vector<float> *output);
    void Push(const float *stereo, size_t frames);
    void Finish();
    // Output frames that Finish will have produced for the input pushed so far.
    unsigned long long FinalFrames() const;

  private:
    void Produce(bool ended);
    std::vector<float> window;   // input frames from base on
    unsigned long long base = 0; // absolute index of window's first frame
    unsigned long long inFrames = 0;
    unsigned long long next = 0; // next output frame
    unsigned inRate = 1, outRate = 1;
    double cutoff = 1;       // filter cutoff, relative to the input's Nyquist
    long long halfWidth = 0; // taps on each side, in input frames
    std::vector<float> *out = nullptr;
};

} // namespace rl

#endif
