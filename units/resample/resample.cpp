// resample.cpp - band-limited sample-rate conversion for decoded sounds.
//
// Each output frame is a Kaiser-windowed sinc interpolation of the input around
// its position j * inRate / outRate (kept as an exact fraction, so long sounds do
// not drift). When shrinking the rate the sinc is widened so that it also filters
// out what the new rate cannot hold. Input arrives in pieces; only a short window
// of it is kept, so converting a long sound costs little more than its output.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "resample/resample.h"

namespace rl {

namespace {

constexpr int kZeroCrossings = 32;  // kernel half-width, in zero crossings of the sinc
constexpr int kKernelSteps = 512;   // table entries per zero crossing
constexpr double kKaiserBeta = 8.6; // about 90 dB stop-band attenuation
// Cutoff as a fraction of the lower Nyquist: with this kernel the transition band is
// about 17 % of the cutoff wide, so the stop band begins just below the lower Nyquist.
constexpr double kPassFraction = 0.9;
constexpr size_t kCompactFrames = 16384; // drop consumed input once this much piles up

double BesselI0(double x)
{
    double sum = 1, term = 1;
    for (int k = 1; k < 64; k++) {
        double f = x / (2.0 * k);
        term *= f * f;
        sum += term;
        if (term < sum * 1e-17) break;
    }
    return sum;
}

// sinc(x) * kaiser(x / kZeroCrossings) for x = i / kKernelSteps, with one extra zero
// entry so interpolation at the last step stays in the table.
struct KernelTable {
    float values[kZeroCrossings * kKernelSteps + 2];
    KernelTable()
    {
        const double norm = BesselI0(kKaiserBeta);
        for (int i = 0; i <= kZeroCrossings * kKernelSteps; i++) {
            double x = double(i) / kKernelSteps;
            double sinc = i == 0 ? 1.0 : std::sin(M_PI * x) / (M_PI * x);
            double r = x / kZeroCrossings;
            double window = BesselI0(kKaiserBeta * std::sqrt(std::max(0.0, 1 - r * r))) / norm;
            values[i] = float(sinc * window);
        }
        values[kZeroCrossings * kKernelSteps] = 0;
        values[kZeroCrossings * kKernelSteps + 1] = 0;
    }
};

const KernelTable &Kernel()
{
    static const KernelTable table;
    return table;
}

// The kernel at distance x (in zero crossings); 0 beyond its support.
inline double KernelAt(const KernelTable &k, double x)
{
    x = std::fabs(x) * kKernelSteps;
    if (x >= kZeroCrossings * kKernelSteps) return 0;
    int i = int(x);
    double f = x - i;
    return k.values[i] + f * (k.values[i + 1] - k.values[i]);
}

} // namespace

void StereoResampler::Start(unsigned fromRate, unsigned toRate, std::vector<float> *output)
{
    inRate = fromRate;
    outRate = toRate;
    out = output;
    window.clear();
    base = 0;
    inFrames = 0;
    next = 0;
    cutoff = kPassFraction * std::min(1.0, double(toRate) / double(fromRate));
    halfWidth = (long long)std::ceil(kZeroCrossings / cutoff);
    if (fromRate != toRate) Kernel(); // build the table now rather than inside the first conversion
}

unsigned long long StereoResampler::FinalFrames() const
{
    if (inRate == outRate) return inFrames;
    return (inFrames * outRate + inRate / 2) / inRate;
}

void StereoResampler::Push(const float *stereo, size_t frames)
{
    inFrames += frames;
    if (inRate == outRate) {
        out->insert(out->end(), stereo, stereo + frames * 2);
        return;
    }
    window.insert(window.end(), stereo, stereo + frames * 2);
    Produce(false);
}

void StereoResampler::Finish()
{
    if (inRate != outRate) Produce(true);
    window.clear();
    window.shrink_to_fit();
}

void StereoResampler::Produce(bool ended)
{
    const KernelTable &k = Kernel();
    const unsigned long long total = ended ? FinalFrames() : ~0ull;
    const long long windowEnd = (long long)(base + window.size() / 2); // absolute, exclusive
    const double gain = cutoff;

    while (next < total) {
        const unsigned long long num = next * inRate;
        const long long centre = (long long)(num / outRate);
        const double frac = double(num % outRate) / outRate;
        const long long first = centre - halfWidth + 1;
        const long long last = centre + halfWidth; // inclusive
        if (!ended && last >= windowEnd) break;    // wait for more input

        double left = 0, right = 0;
        const long long from = std::max(first, (long long)base);
        const long long to = std::min(last, windowEnd - 1);
        for (long long n = from; n <= to; n++) {
            double w = KernelAt(k, (double(centre - n) + frac) * cutoff);
            const float *frame = &window[size_t(n - (long long)base) * 2];
            left += w * frame[0];
            right += w * frame[1];
        }
        out->push_back(float(left * gain));
        out->push_back(float(right * gain));
        next++;
    }

    // Input before the next output's first tap is no longer needed.
    const long long needed = (long long)((next * inRate) / outRate) - halfWidth + 1;
    if (needed > (long long)base && size_t(needed - (long long)base) >= kCompactFrames) {
        size_t drop = std::min(size_t(needed - (long long)base), window.size() / 2);
        window.erase(window.begin(), window.begin() + std::ptrdiff_t(drop * 2));
        base += drop;
    }
}

} // namespace rl
