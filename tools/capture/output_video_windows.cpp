// output_video_windows.cpp - MP4 and WebM in the Windows build: refused before the
// first frame. Video is encoded by ffmpeg through pipes (output_video.cpp), which this
// build does not run; PNG frames and a WAV hold the same pictures and sound.
#include "outputs.h"

namespace capture {
namespace {

class NoVideoOutput : public Output {
  public:
    explicit NoVideoOutput(const std::string &shown) : shownPath(shown) {}

    bool Open(std::string *error) override
    {
        *error = "'" + shownPath +
                 "': video is not written by the Windows build (it needs ffmpeg); "
                 "capture PNG frames and a WAV instead";
        return false;
    }
    bool PutFrame(int, const unsigned char *, int, int, std::string *) override { return false; }
    bool Finish(std::string *) override { return false; }
    void Abort() override {}

  private:
    std::string shownPath;
};

} // namespace

std::unique_ptr<Output> MakeVideoOutput(const std::string &, const std::string &shown,
                                        const Options &, OutputKind)
{
    return std::make_unique<NoVideoOutput>(shown);
}

} // namespace capture
