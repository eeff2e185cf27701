// intro_checks.h - what a run of the real intro is checked for, whichever build runs
// it (Linux, or Windows under Wine): its window, the first and last lines of its log,
// the two ways a user ends it, and the WARNING line that names a file.
#ifndef TEST_INTRO_CHECKS_H
#define TEST_INTRO_CHECKS_H

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "process.h"

namespace test {

extern const char *const kIntroTitle;
extern const char *const kIntroFirstLine; // "INFO: Initializing raylib 3.5"
extern const char *const kIntroLastLine;  // "INFO: Window closed successfully"

// Titled, 720 x 480, shown, and centred on the (only) monitor; without a window
// manager there is no frame around it.
void ExpectIntroWindow(const WindowInfo &info);

// The log of a run that ended cleanly: its first and last lines, and no ERROR or
// FATAL line.
void ExpectCleanLog(const std::vector<std::string> &lines);

// True when a WARNING line names path.
bool WarnsAbout(const std::vector<std::string> &lines, const std::string &path);

// True when a line is pattern, each * of which stands for one or more characters: the
// words of a context's refusal, say, which are the driver's own
// ("INFO: GL: Context OpenGL ES 3.0, passed over OpenGL 3.3 core (*)").
bool HasLineLike(const std::vector<std::string> &lines, const std::string &pattern);

// The ways a user ends the intro: Escape, and the close button.
struct CloseCase {
    const char *name;
    std::function<bool(WindowId)> close;
};
std::vector<CloseCase> CloseCases();
std::string CloseCaseName(const ::testing::TestParamInfo<CloseCase> &param);

// intro-capture's name for frame k in a folder of PNG frames.
std::string FrameFileName(int frame);

} // namespace test

#endif
