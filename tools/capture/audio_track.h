// audio_track.h - the intro's sound, as its loop plays it, mixed offline frame by frame.
#ifndef CAPTURE_AUDIO_TRACK_H
#define CAPTURE_AUDIO_TRACK_H

namespace capture {

// Before the intro's start-up: sounds will play on the layer's virtual playhead.
void UseVirtualAudio();
// One loop pass: the intro's sound test, its frame, then the frame's sound.
// stereo receives SAMPLES_PER_FRAME interleaved stereo samples.
void RunCapturedFrame(float *stereo);

} // namespace capture

#endif
