// wav_format.h - the bytes of a 16-bit stereo 44100 Hz WAV file.
#ifndef CAPTURE_WAV_FORMAT_H
#define CAPTURE_WAV_FORMAT_H

#include <cstdint>

namespace capture {

constexpr int WAV_HEADER_BYTES = 44;

// The canonical 44-byte header for dataBytes bytes of samples.
void MakeWavHeader(unsigned char *header, uint32_t dataBytes);
// One sample: clamped to [-1, 1], rounded to the nearest of 32767 steps.
int16_t ToPcm16(float v);
// count samples as little-endian 16-bit values (2 × count bytes).
void ToPcm16Le(const float *samples, int count, unsigned char *out);

} // namespace capture

#endif
