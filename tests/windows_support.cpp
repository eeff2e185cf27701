// windows_support.cpp - see windows_support.h.
#include "windows_support.h"

#include <cstdlib>
#include <filesystem>

#include "test_support.h"

namespace win {

// Only joins the compile-time build folder and the name; whether the file is there is checked by
// NotReady, not here.
std::string ProgramPath(const std::string &program)
{
    return std::string(INTRO_WINDOWS_BUILD_DIR) + "/" + program;
}

std::string NotReady()
{
    // The prefix is checked before the programs, so a missing build is reported only once Wine is
    // set up; the first reason found is returned, and callers compare the result with "" to go on.
    if (!std::getenv("WINEPREFIX"))
        return "WINEPREFIX is not set: run the windows tests under scripts/with-wine.sh";
    // Both programs are required, even by a test that runs only one of them.
    for (const char *name : {"intro.exe", "intro-capture.exe"}) {
        if (!std::filesystem::exists(ProgramPath(name)))
            return ProgramPath(name) + " is missing: bash scripts/windows.sh --build-only";
    }
    return "";
}

test::ProcessOptions WineCommand(const std::string &program, const std::vector<std::string> &args,
                                 const std::string &workingDir, std::vector<test::EnvChange> env)
{
    test::ProcessOptions options;
    // wine comes first, then the program's full path, so every word of args reaches the Windows
    // program after it, in order.
    options.argv = {"wine", ProgramPath(program)};
    options.argv.insert(options.argv.end(), args.begin(), args.end());
    options.workingDir = workingDir;
    options.env = std::move(env);
    return options;
}

std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> lines = test::SplitLines(text);
    // A CR LF ending leaves a CR on each line once it is split; only that one trailing CR is
    // removed, and empty lines stay.
    for (std::string &line : lines)
        if (!line.empty() && line.back() == '\r') line.pop_back();
    return lines;
}

std::string AlsaNullDevice(const std::string &dir)
{
    const std::string path = dir + "/alsa-null.conf";
    // The "!" in pcm.!default replaces any default device ALSA already defines; the file is
    // rewritten on every call.
    test::WriteFileText(path, "pcm.!default { type null }\n");
    return path;
}

std::string AlsaRecorder(const std::string &dir, const std::string &wavPath)
{
    const std::string path = dir + "/alsa-recorder.conf";
    // The file plugin writes what is played to wavPath while its slave, the null device, discards
    // it, so nothing is heard.
    test::WriteFileText(path, "pcm.!default {\n"
                              "  type file\n"
                              "  slave.pcm \"silent\"\n"
                              "  file \"" +
                                  wavPath +
                                  "\"\n"
                                  "  format \"wav\"\n"
                                  "}\n"
                                  "pcm.silent { type null }\n");
    return path;
}

std::string AlsaNoDevice(const std::string &dir)
{
    const std::string path = dir + "/alsa-none.conf";
    // A configuration holding only a newline defines no device, so ALSA has no default to open.
    test::WriteFileText(path, "\n");
    return path;
}

} // namespace win
