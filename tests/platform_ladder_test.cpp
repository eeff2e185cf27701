// platform_ladder_test.cpp - the climb down the ladder of contexts (the gl_dialect
// unit) on a pretend platform whose rungs are made or refused as each case says: the
// order tried, the rung kept, and the words of the INFO, ERROR and WARNING lines.
// The real platforms' climbs are platform_ladder_process_test's.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "gl_dialect/gl_dialect.h"

namespace {

using rl::GlDialect;

const std::vector<GlDialect> kAll = {GlDialect::Gl33Core, GlDialect::Es30, GlDialect::Gl21,
                                     GlDialect::Es20};

// One case: what the platform offers, what INTRO_GL_CONTEXT holds, which rungs the pretend
// platform refuses, and the exact climb, outcome and log words that must follow from them.
struct LadderCase {
    const char *name;
    std::vector<GlDialect> offered;
    const char *asked;                      // INTRO_GL_CONTEXT, or null
    // A rung absent from this map is made, because the callback returns an empty string for it; a
    // rung present is refused with the mapped reason.
    std::map<GlDialect, std::string> fails; // the rungs refused, and why
    // Empty when the asked rung is not offered, as in AskedRungNotOffered, where the callback is
    // never called at all.
    std::vector<GlDialect> tried;           // in this order
    // When true, the rung kept must be the last entry of tried.
    bool made;
    const char *line;    // the INFO or ERROR line's words
    // Non-empty only for an INTRO_GL_CONTEXT value that names no rung, such as "gles2".
    const char *warning; // "" for none
};

// Each test instance takes one LadderCase and keeps no state of its own.
class Ladder : public ::testing::TestWithParam<LadderCase> {};

// The lambda stands in for the platform: it records each rung it is asked to make and refuses
// those listed in c.fails, so the test can check both the order of the climb and the lines built
// from the refusal reasons.
TEST_P(Ladder, ClimbsInOrderAndSaysWhy)
{
    const LadderCase &c = GetParam();
    std::vector<GlDialect> tried;
    const rl::LadderOutcome outcome =
        rl::ClimbGlLadder(c.offered, c.asked, [&](GlDialect dialect) -> std::string {
            // Recorded before answering, so a refused rung still shows up in tried.
            tried.push_back(dialect);
            const auto fail = c.fails.find(dialect);
            // An empty string means the rung was made; any other string is the reason, which the
            // description quotes in parentheses, for example "a" becomes "OpenGL 3.3 core (a)".
            return fail == c.fails.end() ? "" : fail->second;
        });
    // Compared whole and in order, so a rung tried twice, skipped or tried after one was made
    // fails the case.
    EXPECT_EQ(tried, c.tried);
    EXPECT_EQ(outcome.made, c.made);
    if (c.made) {
        // The climb stops at the first rung made, so the kept dialect is the last one tried.
        EXPECT_EQ(outcome.dialect, c.tried.back());
    }
    // The INFO line on success or the ERROR line on failure, compared word for word.
    EXPECT_EQ(rl::DescribeLadderOutcome(outcome), c.line);
    EXPECT_EQ(rl::DescribeUnknownAsked(outcome), c.warning);
}

// Shared by two cases; its text appears verbatim inside the parentheses of their expected lines.
const char *const kNoCore = "GLX: Failed to create context: GLXBadFBConfig";

// The last argument names each generated test after its case's name field.
INSTANTIATE_TEST_SUITE_P(
    Cases, Ladder,
    ::testing::Values(
        LadderCase{"FirstRungWins",
                   kAll,
                   nullptr,
                   {},
                   {GlDialect::Gl33Core},
                   true,
                   "Context OpenGL 3.3 core",
                   ""},
        LadderCase{"RaspberryPiTakesEs30",
                   kAll,
                   nullptr,
                   {{GlDialect::Gl33Core, kNoCore}},
                   {GlDialect::Gl33Core, GlDialect::Es30},
                   true,
                   "Context OpenGL ES 3.0, passed over OpenGL 3.3 core (GLX: Failed to create "
                   "context: GLXBadFBConfig)",
                   ""},
        LadderCase{"LastRungNamesAllPassedOver",
                   kAll,
                   nullptr,
                   {{GlDialect::Gl33Core, kNoCore},
                    {GlDialect::Es30, "a"},
                    {GlDialect::Gl21, "the context offers OpenGL 2.1 with GLSL 1.10"}},
                   kAll,
                   true,
                   "Context OpenGL ES 2.0, passed over OpenGL 3.3 core (GLX: Failed to create "
                   "context: GLXBadFBConfig); OpenGL ES 3.0 (a); OpenGL 2.1 (the context offers "
                   "OpenGL 2.1 with GLSL 1.10)",
                   ""},
        LadderCase{"NoneMadeNamesEachRung",
                   kAll,
                   nullptr,
                   {{GlDialect::Gl33Core, "a"},
                    {GlDialect::Es30, "b"},
                    {GlDialect::Gl21, "c"},
                    {GlDialect::Es20, "d"}},
                   kAll,
                   false,
                   "No OpenGL context could be made: OpenGL 3.3 core (a); OpenGL ES 3.0 (b); "
                   "OpenGL 2.1 (c); OpenGL ES 2.0 (d)",
                   ""},
        // Asked for, a rung is tried alone, even below rungs that would be made.
        LadderCase{"AskedRungAlone",
                   kAll,
                   "gl21",
                   {},
                   {GlDialect::Gl21},
                   true,
                   "Context OpenGL 2.1, as INTRO_GL_CONTEXT=gl21 asks",
                   ""},
        LadderCase{"AskedRungRefused",
                   kAll,
                   "es20",
                   {{GlDialect::Es20, "d"}},
                   {GlDialect::Es20},
                   false,
                   "No OpenGL context could be made: OpenGL ES 2.0 (d), the one "
                   "INTRO_GL_CONTEXT=es20 asks for",
                   ""},
        LadderCase{"EmptyAskIsNoAsk",
                   kAll,
                   "",
                   {},
                   {GlDialect::Gl33Core},
                   true,
                   "Context OpenGL 3.3 core",
                   ""},
        LadderCase{"UnknownAskClimbsTheWholeLadder",
                   kAll,
                   "gles2",
                   {{GlDialect::Gl33Core, "a"}},
                   {GlDialect::Gl33Core, GlDialect::Es30},
                   true,
                   "Context OpenGL ES 3.0, passed over OpenGL 3.3 core (a)",
                   "INTRO_GL_CONTEXT=gles2 names no context (gl33, es30, gl21 or es20): each is "
                   "tried in turn"},
        // A browser offers fewer rungs: the others are neither tried nor named.
        LadderCase{"OfferedRungsAlone",
                   {GlDialect::Es30},
                   nullptr,
                   {{GlDialect::Es30, "the browser offers no WebGL 2"}},
                   {GlDialect::Es30},
                   false,
                   "No OpenGL context could be made: OpenGL ES 3.0 (the browser offers no WebGL 2)",
                   ""},
        LadderCase{"AskedRungNotOffered",
                   {GlDialect::Es30},
                   "gl33",
                   {},
                   {},
                   false,
                   "No OpenGL context could be made: OpenGL 3.3 core (not offered here), the one "
                   "INTRO_GL_CONTEXT=gl33 asks for",
                   ""}),
    [](const auto &p) { return std::string(p.param.name); });

} // namespace
