// channel_fold.h - decoded channels to the stereo frames every sound is played as.
// Shared by the OGG decoders (libvorbisfile on the desktop, stb_vorbis in the
// browser), which both hand over one float array per channel in Vorbis order.
#ifndef UNIT_OGG_DECODE_CHANNEL_FOLD_H
#define UNIT_OGG_DECODE_CHANNEL_FOLD_H

namespace rl {

// Writes `frames` frames of pcm into dst as interleaved stereo. Mono is doubled,
// stereo kept, 3 to 8 channels are folded down by the Vorbis channel order (centre
// and surrounds at -3 dB, LFE dropped, scaled so a full-scale input cannot clip),
// more than 8 (no defined order): the first two.
void ToStereo(float **pcm, int channels, long frames, float *dst);

} // namespace rl

#endif
