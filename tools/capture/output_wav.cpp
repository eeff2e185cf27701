// output_wav.cpp - the sound track as a WAV file: 16-bit PCM, stereo, 44100 Hz,
// exactly SAMPLES_PER_FRAME samples per channel for every captured frame.
//
// Samples are clamped to [-1, 1] and rounded to the nearest step of 1/32767, with
// no dither, so a capture's bytes depend only on what was mixed.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "output_file.h"
#include "outputs.h"
#include "wav_format.h"

namespace capture {
namespace {

// Stores the low 16 bits of v, low byte first; any higher bits are dropped.
void PutLe16(unsigned char *p, unsigned v)
{
    p[0] = (unsigned char)(v & 0xff);
    p[1] = (unsigned char)((v >> 8) & 0xff);
}

void PutLe32(unsigned char *p, uint32_t v)
{
    for (int i = 0; i < 4; i++) p[i] = (unsigned char)((v >> (8 * i)) & 0xff);
}

} // namespace

// Fills the fixed 44-byte layout. The RIFF size is 36 + dataBytes, which counts every byte after
// the first 8. The byte rate comes to 44100 × 2 × 16 / 8 = 176400 and the block size to 4 bytes
// per stereo sample.
void MakeWavHeader(unsigned char *header, uint32_t dataBytes)
{
    const unsigned channels = 2, bits = 16;
    std::memcpy(header, "RIFF", 4);
    PutLe32(header + 4, 36 + dataBytes);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    PutLe32(header + 16, 16);
    PutLe16(header + 20, 1); // PCM
    PutLe16(header + 22, channels);
    PutLe32(header + 24, AUDIO_RATE);
    PutLe32(header + 28, AUDIO_RATE * channels * bits / 8);
    PutLe16(header + 32, channels * bits / 8);
    PutLe16(header + 34, bits);
    std::memcpy(header + 36, "data", 4);
    PutLe32(header + 40, dataBytes);
}

int16_t ToPcm16(float v)
{
    // A comparison with NaN is false, so NaN falls into this branch and becomes -1 along with
    // every value at or below -1.
    if (!(v > -1.0f)) v = -1.0f; // also NaN
    if (v > 1.0f) v = 1.0f;
    // Results run from -32767 to 32767, so -32768 never appears. lrint rounds to nearest in the
    // default rounding mode, where ties go to even: 0.5 × 32767 = 16383.5 becomes 16384.
    return int16_t(std::lrint(double(v) * 32767.0));
}

void ToPcm16Le(const float *samples, int count, unsigned char *out)
{
    // The cast to uint16_t keeps the two's-complement bits, so -1 is written as ff ff.
    for (int i = 0; i < count; i++) PutLe16(out + 2 * i, uint16_t(ToPcm16(samples[i])));
}

namespace {

class WavOutput : public Output {
  public:
    WavOutput(const std::string &path, const std::string &shown, const Options &options)
        : target(path), shownPath(shown), force(options.force)
    {
    }

    bool Open(std::string *error) override
    {
        if (!CheckFileTarget(target, shownPath, force, error)) return false;
        if (!OpenOutputFile(file, target, shownPath, error)) return false;
        unsigned char header[WAV_HEADER_BYTES];
        // A header with zero sizes goes first so that the samples start at byte 44; Finish
        // rewrites it once the size is known.
        MakeWavHeader(header, 0);
        return Check(file.Write(header, sizeof header), error);
    }

    // Pictures are ignored, and returning true lets the capture go on.
    bool PutFrame(int, const unsigned char *, int, int, std::string *) override { return true; }
    bool WantsPictures() const override { return false; }

    bool PutAudio(const float *stereo, int frames, std::string *error) override
    {
        // The buffer holds one frame's sound: 735 samples × 2 channels × 2 bytes. Longer calls are
        // written in chunks, so 1000 samples go out as 735, then 265.
        unsigned char pcm[SAMPLES_PER_FRAME * 4];
        while (frames > 0) {
            const int n = frames < SAMPLES_PER_FRAME ? frames : SAMPLES_PER_FRAME;
            ToPcm16Le(stereo, 2 * n, pcm);
            if (!Check(file.Write(pcm, size_t(n) * 4), error)) return false;
            // This running count is what Finish puts into the header.
            dataBytes += uint64_t(n) * 4;
            stereo += 2 * n;
            frames -= n;
        }
        return true;
    }

    bool Finish(std::string *error) override
    {
        unsigned char header[WAV_HEADER_BYTES];
        MakeWavHeader(header, uint32_t(dataBytes));
        // Overwrites the placeholder header at offset 0 with the real sizes before the file is
        // published.
        if (!Check(file.WriteAt(0, header, sizeof header), error)) return false;
        return PublishOutputFile(file, target, force, true, error);
    }

    void Abort() override { file.Discard(); }

  private:
    // Turns a failed write into a message that names the user's path and the file's error number.
    bool Check(bool ok, std::string *error)
    {
        if (!ok) *error = CannotWrite(shownPath, file.ErrorNumber());
        return ok;
    }

    std::string target;
    std::string shownPath;
    bool force;
    AtomicFile file;
    uint64_t dataBytes = 0;
};

} // namespace

std::unique_ptr<Output> MakeWavOutput(const std::string &path, const std::string &shown,
                                      const Options &options)
{
    return std::make_unique<WavOutput>(path, shown, options);
}

} // namespace capture
