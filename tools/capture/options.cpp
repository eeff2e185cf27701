// options.cpp - parsing the capture tool's command line (getopt_long, so short
// options combine, long ones take "=value" or the next word, and "--" ends them).
#include "options.h"

#include <getopt.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace capture {
namespace {

// Codes from 1000 up lie above every character code a short option returns, so long-only options
// cannot clash with a letter, and OptionName can tell them apart by code < 256.
enum LongOnly { OPT_SEED = 1000, OPT_GIF_STEP, OPT_GIF_SHRINK, OPT_SCALE, OPT_VERSION };

// A long option with a letter shares that letter's code, so both spellings reach the same case;
// getopt_long needs the all-zero entry to find the table's end.
const option kLongOptions[] = {
    {"frames", required_argument, nullptr, 'n'},
    {"seconds", required_argument, nullptr, 't'},
    {"start", required_argument, nullptr, 's'},
    {"seed", required_argument, nullptr, OPT_SEED},
    {"gif-step", required_argument, nullptr, OPT_GIF_STEP},
    {"gif-shrink", required_argument, nullptr, OPT_GIF_SHRINK},
    {"scale", required_argument, nullptr, OPT_SCALE},
    {"assets", required_argument, nullptr, 'C'},
    {"force", no_argument, nullptr, 'f'},
    {"quiet", no_argument, nullptr, 'q'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, OPT_VERSION},
    {nullptr, 0, nullptr, 0},
};
// The leading ':' makes getopt_long return ':' rather than '?' when a value is missing; each
// letter followed by ':' takes a value, while f, q and h take none.
const char kShortOptions[] = ":n:t:s:C:fqh";

// Only s is lower-cased, so the suffix must be given in lower case: "Out.GIF" matches ".gif".
bool EndsWith(const std::string &s, const char *suffix)
{
    std::string t(suffix);
    if (s.size() < t.size()) return false;
    for (size_t i = 0; i < t.size(); i++) {
        char c = s[s.size() - t.size() + i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != t[i]) return false;
    }
    return true;
}

// A whole decimal number in [low, high], with nothing around it.
bool ParseWhole(const char *text, long long low, long long high, long long *out)
{
    // Text must start with a digit because strtoll would accept "-1", "+1" or " 1"; errno is
    // cleared so ERANGE can only come from this call, and *end must be the terminator, which
    // rejects "12x".
    if (!text || *text < '0' || *text > '9') return false;
    errno = 0;
    char *end = nullptr;
    long long value = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0' || value < low || value > high) return false;
    *out = value;
    return true;
}

// The name the user typed for the option that failed, for messages.
std::string OptionName(int code)
{
    // Starts as the bare short form; a table entry with the same code replaces it: 'n' gives
    // "-n/--frames", OPT_SEED gives "--seed".
    char name[64];
    std::snprintf(name, sizeof name, "-%c", char(code));
    for (const option &o : kLongOptions) {
        if (o.name && o.val == code) {
            if (code < 256) {
                std::snprintf(name, sizeof name, "-%c/--%s", char(code), o.name);
            } else {
                std::snprintf(name, sizeof name, "--%s", o.name);
            }
        }
    }
    return name;
}

// Returns false so callers can write return Fail(...).
bool Fail(std::string *error, const std::string &text)
{
    *error = text;
    return false;
}

// Applies one option's value to o; sawLength is shared by -n and -t, which both set frames, so
// only one of them, given once, is accepted.
bool TakeValue(int code, const char *value, Options *o, bool *sawLength, std::string *error)
{
    long long n = 0;
    const std::string name = OptionName(code);
    const std::string quoted = std::string("'") + value + "'";
    switch (code) {
    case 'n':
        // A second -n is refused just as -n after -t is.
        if (*sawLength) return Fail(error, "give either --frames or --seconds, once");
        if (!ParseWhole(value, 1, MAX_FRAMES, &n))
            return Fail(error, name + ": " + quoted + " is not a whole number from 1 to " +
                                   std::to_string(MAX_FRAMES));
        o->frames = int(n);
        *sawLength = true;
        return true;
    case 't': {
        if (*sawLength) return Fail(error, "give either --frames or --seconds, once");
        errno = 0;
        char *end = nullptr;
        // strtod takes fractions and exponents, and the result is rounded to whole frames: 2.5 s
        // gives 150, 0.01 s gives round(0.6) = 1 and is kept, 0.005 s gives 0 and is refused;
        // !(frames >= 1) also refuses NaN and negative values.
        double seconds = std::strtod(value, &end);
        const double frames = std::round(seconds * FRAMES_PER_SECOND);
        if (errno != 0 || end == value || *end != '\0' || !(frames >= 1) || frames > MAX_FRAMES)
            return Fail(error, name + ": " + quoted + " is not a duration from 1/60 s to " +
                                   std::to_string(MAX_FRAMES / FRAMES_PER_SECOND) + " s");
        o->frames = int(frames);
        *sawLength = true;
        return true;
    }
    case 's':
        // Whether the start plus the length still fits is checked only after parsing, since the
        // two options can come in either order.
        if (!ParseWhole(value, 0, MAX_FRAMES, &n))
            return Fail(error, name + ": " + quoted + " is not a frame number from 0 to " +
                                   std::to_string(MAX_FRAMES));
        o->first = int(n);
        return true;
    case OPT_SEED:
        // The whole unsigned 32-bit range; the cast to unsigned keeps every value in it.
        if (!ParseWhole(value, 0, 4294967295ll, &n))
            return Fail(error,
                        name + ": " + quoted + " is not a whole number from 0 to 4294967295");
        o->seed = unsigned(n);
        return true;
    case OPT_GIF_STEP:
        if (!ParseWhole(value, 1, 60, &n))
            return Fail(error, name + ": " + quoted + " is not a whole number from 1 to 60");
        o->gifStep = int(n);
        return true;
    case OPT_GIF_SHRINK:
        if (!ParseWhole(value, 1, 8, &n))
            return Fail(error, name + ": " + quoted + " is not a whole number from 1 to 8");
        o->gifShrink = int(n);
        return true;
    case OPT_SCALE:
        if (!ParseWhole(value, 1, kMaxScale, &n))
            return Fail(error, name + ": " + quoted + " is not a whole number from 1 to " +
                                   std::to_string(kMaxScale));
        o->scale = int(n);
        return true;
    case 'C':
        // Only an empty name is refused here; whether the folder can be used shows when main
        // changes into it.
        if (!*value) return Fail(error, name + ": the folder name is empty");
        o->assetsDir = value;
        return true;
    }
    // Reached only by a code with no case above.
    return Fail(error, "unexpected option " + name);
}

} // namespace

// The checks run in order and ignore case, so "clip.MP4" is MP4; any other name, one with no
// extension included, becomes a PNG folder.
OutputKind KindOfPath(const std::string &path)
{
    if (EndsWith(path, ".gif")) return OutputKind::GIF;
    if (EndsWith(path, ".wav")) return OutputKind::WAV;
    if (EndsWith(path, ".mp4")) return OutputKind::MP4;
    if (EndsWith(path, ".webm")) return OutputKind::WEBM;
    return OutputKind::PNG_FOLDER;
}

const char *KindName(OutputKind kind)
{
    switch (kind) {
    case OutputKind::PNG_FOLDER:
        return "PNG frames";
    case OutputKind::GIF:
        return "animated GIF";
    case OutputKind::WAV:
        return "WAV sound track";
    case OutputKind::MP4:
        return "MP4 video";
    case OutputKind::WEBM:
        return "WebM video";
    }
    // Reached only by a value outside the enumeration.
    return "output";
}

ParseResult ParseOptions(int argc, char **argv, Options *options, std::string *error)
{
    // Parsing goes into a local copy that reaches *options only when RUN is returned, so help,
    // version and errors leave the caller's options unchanged.
    Options o;
    bool sawLength = false;
    // With GNU-style getopt_long, 0 rather than 1 also clears its memory of a half-read group of
    // short options.
    optind = 0; // a full restart of getopt, so the parser can run more than once
    // getopt_long prints nothing itself; every error reaches the caller through *error in this
    // program's wording.
    opterr = 0;
    for (;;) {
        int index = -1;
        int code = getopt_long(argc, argv, kShortOptions, kLongOptions, &index);
        if (code == -1) break;
        switch (code) {
        case 'f':
            o.force = true;
            break;
        case 'q':
            o.quiet = true;
            break;
        case 'h':
            // Help and version return at once, so words after them are never checked.
            return ParseResult::HELP;
        case OPT_VERSION:
            return ParseResult::VERSION;
        case ':': {
            // optopt is 0 for a long option missing its value; then the word typed, such as
            // "--frames", is taken from argv.
            std::string name = optopt ? OptionName(optopt) : std::string(argv[optind - 1]);
            *error = "option " + name + " needs a value";
            return ParseResult::ERROR;
        }
        case '?': {
            // An unknown letter is shown as "-x"; for an unknown long option optopt is 0 and the
            // whole word typed, such as "--frame=5", is shown.
            char letter[3] = {'-', char(optopt), '\0'};
            std::string name = optopt ? std::string(letter) : std::string(argv[optind - 1]);
            *error = "unknown option '" + name + "'";
            return ParseResult::ERROR;
        }
        default:
            // Every option that takes a value goes through TakeValue; the first bad value ends
            // parsing.
            if (!TakeValue(code, optarg, &o, &sawLength, error)) return ParseResult::ERROR;
        }
    }

    std::set<std::string> seen;
    // GNU-style getopt_long moves words that are not options behind the options, so from optind on
    // only output names remain, wherever they were typed.
    for (int i = optind; i < argc; i++) {
        std::string path = argv[i];
        if (path.empty()) {
            *error = "an output name is empty";
            return ParseResult::ERROR;
        }
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        if (!seen.insert(path).second) {
            *error = "'" + path + "' is given twice";
            return ParseResult::ERROR;
        }
        // The kind comes from the trimmed name.
        o.outputs.push_back({KindOfPath(path), path});
    }
    if (o.outputs.empty()) {
        *error = "no output given: name a folder for PNG frames, or a .gif, .wav, .mp4 or "
                 ".webm file";
        return ParseResult::ERROR;
    }
    for (const OutputRequest &request : o.outputs) {
        // A GIF is sized by --gif-shrink alone: an enlarged one would be many times
        // the size for no more detail.
        if (o.scale > 1 && request.kind == OutputKind::GIF) {
            *error = "--scale enlarges PNG frames and videos, not the GIF '" + request.path + "'";
            return ParseResult::ERROR;
        }
    }
    // This also counts the default length when neither --frames nor --seconds is given, so a
    // --start near the limit fails on its own.
    if (o.first + o.frames > MAX_FRAMES) {
        *error = "--start plus the frames captured must stay within " + std::to_string(MAX_FRAMES) +
                 " frames (one hour)";
        return ParseResult::ERROR;
    }
    *options = o;
    return ParseResult::RUN;
}

const char *UsageText()
{
    // The preprocessor picks the video lines while the literals are joined, so the Windows build's
    // text says no ffmpeg is run.
    return "Usage: intro-capture [OPTION]... OUTPUT...\n"
           "Renders the intro frame by frame at exactly 60 frames per second, without a\n"
           "display and without waiting, and writes every OUTPUT. The kind of each OUTPUT\n"
           "comes from its name:\n"
           "  NAME.gif             an animated GIF\n"
           "  NAME.wav             the sound track: 16-bit stereo, 44100 Hz, 735 samples\n"
           "                       per frame\n"
#if defined(_WIN32)
           "  NAME.mp4, NAME.webm  a video with its sound: not in the Windows build,\n"
           "                       which runs no ffmpeg (capture PNG frames and a WAV)\n"
#else
           "  NAME.mp4, NAME.webm  a video with its sound (needs ffmpeg)\n"
#endif
           "  anything else        a folder of PNG frames, frame_000000.png and on,\n"
           "                       numbered from the intro's first frame\n"
           "\n"
           "Options:\n"
           "  -n, --frames=N      capture N frames (default 600, that is 10 s)\n"
           "  -t, --seconds=S     capture S seconds instead (S x 60 frames, rounded)\n"
           "  -s, --start=K       start with frame K: the frames before it run but are\n"
           "                      not written (default 0)\n"
           "      --seed=N        seed of the random walkers (default 1); the same seed\n"
           "                      gives the same pictures, byte for byte\n"
           "      --gif-step=N    put every Nth frame into a GIF (default 2: 30 fps)\n"
           "      --gif-shrink=N  make a GIF at 1/N of the window's size (default 1)\n"
           "      --scale=N       write PNG frames and videos at N times the window's\n"
           "                      size (1 to 8, default 1), each pixel an N x N block\n"
           "  -C, --assets=DIR    read gfx/ and sfx/ from DIR (default: the working\n"
           "                      directory)\n"
           "  -f, --force         replace outputs that exist\n"
           "  -q, --quiet         show no progress\n"
           "  -h, --help          show this text\n"
           "      --version       show the version\n"
           "\n"
           "Files are written under a temporary name and renamed when complete. Progress\n"
           "goes to standard error when it is a terminal; the layer's log goes to standard\n"
           "output. With SOURCE_DATE_EPOCH set, a video is the same file on any machine\n"
           "with the same ffmpeg: a fixed number of encoder threads, no ffmpeg version.\n"
           "Exit status: 0 on success, 1 when the capture fails, 2 for a bad command\n"
           "line.\n";
}

} // namespace capture
