// options.h - the capture tool's command line.
#ifndef CAPTURE_OPTIONS_H
#define CAPTURE_OPTIONS_H

#include <string>
#include <vector>

namespace capture {

constexpr int FRAMES_PER_SECOND = 60;
constexpr int DEFAULT_FRAMES = 600;      // 10 s
constexpr int MAX_FRAMES = 60 * 60 * 60; // one hour, in frames captured or skipped
constexpr unsigned DEFAULT_SEED = 1;
constexpr int DEFAULT_GIF_STEP = 2; // 30 fps: GIF delays are whole 1/100 s
constexpr int kMaxScale = 8;        // 5760 x 3840, within H.264's largest level

enum class OutputKind { PNG_FOLDER, GIF, WAV, MP4, WEBM };

struct OutputRequest {
    OutputKind kind = OutputKind::PNG_FOLDER;
    std::string path; // as given on the command line
};

struct Options {
    int frames = DEFAULT_FRAMES; // frames written
    int first = 0;               // frames run before the first written one
    unsigned seed = DEFAULT_SEED;
    int gifStep = DEFAULT_GIF_STEP;
    int gifShrink = 1;     // GIF at 1/gifShrink of the window's size
    int scale = 1;         // PNG frames and videos at scale x the window's size
    std::string assetsDir; // empty: the working directory
    bool force = false;
    bool quiet = false;
    std::vector<OutputRequest> outputs;
};

enum class ParseResult { RUN, HELP, VERSION, ERROR };

// Reads argv into *options. On ERROR *error holds a one-line reason.
ParseResult ParseOptions(int argc, char **argv, Options *options, std::string *error);

// The kind of output a path names: by its extension, a PNG folder otherwise.
OutputKind KindOfPath(const std::string &path);
const char *KindName(OutputKind kind);

const char *UsageText();

} // namespace capture

#endif
