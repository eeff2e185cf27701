// windows_support.h - the Windows build's programs (build-windows/, made by
// scripts/windows.sh) run under Wine from a test, on the test's own X display.
//
// Wine must be set up around the test run: scripts/with-wine.sh gives it its private
// prefix (WINEPREFIX) and WINEDEBUG=-all; scripts/test.sh runs the tests labelled
// "windows" that way.
#ifndef WINDOWS_SUPPORT_H
#define WINDOWS_SUPPORT_H

#include <string>
#include <vector>

#include "process.h"

namespace win {

// Why the Windows tests cannot run here, or empty when they can.
std::string NotReady();

// build-windows/PROGRAM.
std::string ProgramPath(const std::string &program);

// `wine build-windows/PROGRAM args...` in workingDir, with env applied.
test::ProcessOptions WineCommand(const std::string &program, const std::vector<std::string> &args,
                                 const std::string &workingDir, std::vector<test::EnvChange> env);

// A Windows program's standard output in lines, without their CR LF ends.
std::vector<std::string> Lines(const std::string &text);

// ALSA configurations for Wine's sound output (ALSA_CONFIG_PATH), written into dir:
// the null device; a file recording what is played, as a WAV whose header sizes stay 0;
// no device at all.
std::string AlsaNullDevice(const std::string &dir);
std::string AlsaRecorder(const std::string &dir, const std::string &wavPath);
std::string AlsaNoDevice(const std::string &dir);

} // namespace win

#endif
