// gl_dialect.cpp - the dialects' table and the climb down the ladder (gl_dialect.h).
#include "gl_dialect/gl_dialect.h"

#include <cstring>

namespace rl {

// The order here is the ladder: ClimbGlLadder tries rungs in it, and DescribeUnknownAsked lists
// the keys in it.
const GlDialectInfo kGlLadder[4] = {
    {GlDialect::Gl33Core, "OpenGL 3.3 core", "gl33", false, 3, 3, GlslTarget::Glsl330, true, true},
    {GlDialect::Es30, "OpenGL ES 3.0", "es30", true, 3, 0, GlslTarget::GlslEs300, true, true},
    {GlDialect::Gl21, "OpenGL 2.1", "gl21", false, 2, 1, GlslTarget::Glsl120, false, true},
    {GlDialect::Es20, "OpenGL ES 2.0", "es20", true, 2, 0, GlslTarget::GlslEs100, false, false},
};

// An unknown dialect falls back to the first row, OpenGL 3.3 core.
const GlDialectInfo &DescribeGlDialect(GlDialect dialect)
{
    for (const GlDialectInfo &info : kGlLadder)
        if (info.dialect == dialect) return info;
    return kGlLadder[0];
}

LadderOutcome ClimbGlLadder(std::span<const GlDialect> offered, const char *asked,
                            const TryRung &tryRung)
{
    LadderOutcome outcome;
    const GlDialectInfo *only = nullptr;
    // Both null and "" mean that no rung is asked for.
    if (asked && *asked) {
        for (const GlDialectInfo &info : kGlLadder)
            if (std::strcmp(info.key, asked) == 0) only = &info;
        if (only)
            outcome.asked = asked;
        else
            outcome.unknownAsked = asked;
    }
    for (const GlDialectInfo &info : kGlLadder) {
        // With a known ask, only that rung is considered. If it is not offered, the outcome has
        // one refusal and made stays false.
        if (only && only != &info) continue;
        bool isOffered = false;
        for (GlDialect dialect : offered) isOffered = isOffered || dialect == info.dialect;
        if (!isOffered) {
            // Only a rung asked for is named: the others are simply not on this ladder.
            if (only) outcome.refused.push_back({info.dialect, "not offered here"});
            continue;
        }
        // An empty reason means the rung succeeded. The first success returns at once, and later
        // rungs are never tried.
        std::string why = tryRung(info.dialect);
        if (why.empty()) {
            outcome.made = true;
            outcome.dialect = info.dialect;
            return outcome;
        }
        outcome.refused.push_back({info.dialect, why});
    }
    return outcome;
}

namespace {

std::string Refusals(const std::vector<LadderRefusal> &refused)
{
    std::string text;
    for (const LadderRefusal &refusal : refused) {
        if (!text.empty()) text += "; ";
        text += std::string(DescribeGlDialect(refusal.dialect).name) + " (" + refusal.why + ")";
    }
    return text;
}

} // namespace

std::string DescribeLadderOutcome(const LadderOutcome &outcome)
{
    // This is built even when asked is empty, but it is used only when asked is not.
    const std::string variable = std::string(kGlContextVariable) + "=" + outcome.asked;
    if (outcome.made) {
        std::string text = std::string("Context ") + DescribeGlDialect(outcome.dialect).name;
        // With a rung asked and made, nothing was passed over, since only one rung was tried.
        if (!outcome.asked.empty()) return text + ", as " + variable + " asks";
        if (!outcome.refused.empty()) text += ", passed over " + Refusals(outcome.refused);
        return text;
    }
    // For example: "No OpenGL context could be made: OpenGL 3.3 core (why); OpenGL ES 3.0 (why)".
    std::string text = "No OpenGL context could be made: " + Refusals(outcome.refused);
    if (!outcome.asked.empty()) text += ", the one " + variable + " asks for";
    return text;
}

std::string DescribeUnknownAsked(const LadderOutcome &outcome)
{
    if (outcome.unknownAsked.empty()) return "";
    std::string keys;
    for (const GlDialectInfo &info : kGlLadder) {
        // es20 is last in the table, so it gets " or ": "gl33, es30, gl21 or es20".
        if (!keys.empty()) keys += info.dialect == GlDialect::Es20 ? " or " : ", ";
        keys += info.key;
    }
    return std::string(kGlContextVariable) + "=" + outcome.unknownAsked + " names no context (" +
           keys + "): each is tried in turn";
}

} // namespace rl
