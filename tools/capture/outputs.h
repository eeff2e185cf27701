// outputs.h - what a capture writes: PNG frames, an animated GIF, a WAV sound track
// or a video. Each output sees every captured frame and its 735 stereo samples in
// order, and is published whole at the end or leaves nothing behind.
#ifndef CAPTURE_OUTPUTS_H
#define CAPTURE_OUTPUTS_H

#include <memory>
#include <string>

#include "options.h"

namespace capture {

constexpr int AUDIO_RATE = 44100;
constexpr int SAMPLES_PER_FRAME = AUDIO_RATE / FRAMES_PER_SECOND; // 735

class Output {
  public:
    virtual ~Output() = default;
    // Before the first frame: refuses a name that exists (unless --force) or cannot
    // be written, and creates the temporary files. false with *error set.
    virtual bool Open(std::string *error) = 0;
    // frame: the intro's frame number; rgba: width x height pixels, rows from the top.
    virtual bool PutFrame(int frame, const unsigned char *rgba, int width, int height,
                          std::string *error) = 0;
    // The frame's sound, after its pixels: SAMPLES_PER_FRAME interleaved stereo floats.
    virtual bool PutAudio(const float *stereo, int frames, std::string *error)
    {
        (void)stereo, (void)frames, (void)error;
        return true;
    }
    // false for an output that takes the sound alone; when no output wants
    // pictures, the frames run without drawing anything.
    virtual bool WantsPictures() const { return true; }
    // After the last frame: completes the output and moves it into place.
    virtual bool Finish(std::string *error) = 0;
    // Removes everything this capture has written so far.
    virtual void Abort() = 0;
};

// path: where to write, already absolute; shown: the name the user gave, for messages.
std::unique_ptr<Output> MakePngFolderOutput(const std::string &path, const std::string &shown,
                                            const Options &options);
std::unique_ptr<Output> MakeGifOutput(const std::string &path, const std::string &shown,
                                      const Options &options);
std::unique_ptr<Output> MakeWavOutput(const std::string &path, const std::string &shown,
                                      const Options &options);
std::unique_ptr<Output> MakeVideoOutput(const std::string &path, const std::string &shown,
                                        const Options &options, OutputKind kind);

// The checks every single-file output makes before it starts: a folder is refused,
// an existing file only with force. false with *error set.
bool CheckFileTarget(const std::string &path, const std::string &shown, bool force,
                     std::string *error);

} // namespace capture

#endif
