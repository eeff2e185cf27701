// progress.h - the capture's progress on a terminal: a bar, the percentage, frames
// per second and the time left, redrawn in place on standard error.
#ifndef CAPTURE_PROGRESS_H
#define CAPTURE_PROGRESS_H

namespace capture {

struct ProgressState {
    int total = 0;      // frames to run, skipped ones included
    int done = 0;       // frames run so far
    double elapsed = 0; // seconds since the first frame
};

// The progress line for a state, without line end, at most width columns:
// "[#######.............]  35%  210/600 frames  48.2 fps  0:08 left".
void FormatProgress(const ProgressState &state, int width, char *out, int outSize);

// Shown only when enabled and standard error is a terminal; redrawn at most ten
// times a second.
void StartProgress(int totalFrames, bool enabled);
void UpdateProgress(int framesDone);
// Clears the line; the caller prints its summary after it.
void EndProgress();
// Seconds since StartProgress, by the steady clock.
double ProgressSeconds();

} // namespace capture

#endif
