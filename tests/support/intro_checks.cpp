// intro_checks.cpp - see intro_checks.h.
#include "intro_checks.h"

#include <cstdio>

namespace test {

const char *const kIntroTitle = "KOB Community Challenge 2021 Invitation";
const char *const kIntroFirstLine = "INFO: Initializing raylib 3.5";
const char *const kIntroLastLine = "INFO: Window closed successfully";

void ExpectIntroWindow(const WindowInfo &info)
{
    EXPECT_EQ(info.title, kIntroTitle);
    EXPECT_EQ(info.width, 720);
    EXPECT_EQ(info.height, 480);
    EXPECT_TRUE(info.viewable);
    // The expected position is the screen's size less the window's, halved with integer division:
    // on a 1920 x 1080 screen x must be 600 and y 300.
    EXPECT_EQ(info.x, (info.screenWidth - 720) / 2);
    EXPECT_EQ(info.y, (info.screenHeight - 480) / 2);
}

void ExpectCleanLog(const std::vector<std::string> &lines)
{
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), kIntroFirstLine);
    EXPECT_EQ(lines.back(), kIntroLastLine);
    for (const std::string &line : lines) {
        // rfind with a start of 0 can only find the prefix at position 0, so a result of 0 means
        // the line begins with "ERROR: ". Each such line fails on its own and is printed.
        EXPECT_NE(line.rfind("ERROR: ", 0), 0u) << line;
        EXPECT_NE(line.rfind("FATAL: ", 0), 0u) << line;
    }
}

bool WarnsAbout(const std::vector<std::string> &lines, const std::string &path)
{
    for (const std::string &line : lines)
        if (line.rfind("WARNING: ", 0) == 0 && line.find(path) != std::string::npos) return true;
    return false;
}

namespace {

// A recursive match of line against pattern, in which each * consumes one or more characters and
// every other character must be equal.
bool Like(const char *line, const char *pattern)
{
    if (*pattern == '\0') return *line == '\0';
    if (*pattern == '*') {
        // rest starts one character past line, so * never matches nothing. The loop stops after
        // trying the position just past the terminator. Tracing "ab" against "*": "b" fails
        // against the empty pattern, then "" matches it.
        for (const char *rest = line + 1; rest[-1] != '\0'; rest++)
            if (Like(rest, pattern + 1)) return true;
        return false;
    }
    // At the end of line, *line is '\0' and cannot equal a pattern character still left, so the
    // recursion never reads past the terminator.
    return *pattern == *line && Like(line + 1, pattern + 1);
}

} // namespace

bool HasLineLike(const std::vector<std::string> &lines, const std::string &pattern)
{
    for (const std::string &line : lines)
        if (Like(line.c_str(), pattern.c_str())) return true;
    return false;
}

std::vector<CloseCase> CloseCases()
{
    // Each case's close function returns whatever its sending helper reports.
    return {CloseCase{"EscapeKey", [](WindowId w) { return SendKeys(w, "Escape"); }},
            CloseCase{"CloseButton", [](WindowId w) { return SendCloseRequest(w); }}};
}

std::string CloseCaseName(const ::testing::TestParamInfo<CloseCase> &param)
{
    return param.param.name;
}

std::string FrameFileName(int frame)
{
    char name[32];
    // %06d pads to six digits, so frame 42 is "frame_000042.png". The 32-byte buffer holds any
    // int.
    std::snprintf(name, sizeof name, "frame_%06d.png", frame);
    return name;
}

} // namespace test
