// context_ladder.cpp - the climb (context_ladder.h): the ladder's order and words are
// the gl_dialect unit's; the renderer says whether it can serve a context.
#include "platform/context_ladder.h"

#include <cstdlib>

#include "gfx/gl_context.h"
#include "raylib.h"

namespace rl {

std::span<const GlDialect> AllRungs()
{
    // Offered in this order, so ClimbGlLadder tries a 3.3 core context first and ES 2.0 last.
    static const GlDialect rungs[] = {GlDialect::Gl33Core, GlDialect::Es30, GlDialect::Gl21,
                                      GlDialect::Es20};
    return rungs;
}

bool ClimbContextLadder(ContextMaker &maker, std::span<const GlDialect> offered,
                        std::string *failure)
{
    const LadderOutcome outcome =
        ClimbGlLadder(offered, std::getenv(kGlContextVariable), [&](GlDialect dialect) {
            std::string why;
            if (!maker.MakeContext(dialect, &why)) return why.empty() ? "unknown reason" : why;
            why = gl::ContextRefusal(dialect);
            // A context the renderer refuses is dropped at once, so the next rung starts with none
            // current.
            if (!why.empty()) maker.DropContext();
            return why;
        });
    const std::string unknown = DescribeUnknownAsked(outcome);
    if (!unknown.empty()) TraceLog(LOG_WARNING, "GL: %s", unknown.c_str());
    if (!outcome.made) {
        *failure = DescribeLadderOutcome(outcome);
        return false;
    }
    // The renderer switches dialect only once a rung has been kept.
    gl::UseContext(outcome.dialect);
    TraceLog(LOG_INFO, "GL: %s", DescribeLadderOutcome(outcome).c_str());
    return true;
}

void LeaveContext()
{
    gl::ForgetContext();
}

} // namespace rl
