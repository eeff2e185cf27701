// gl_dialect.h - the OpenGLs the layer speaks, and the ladder it climbs down to find
// one the machine gives.
//
// The platform makes a context for the first rung that both the driver can make and
// the renderer can serve, in this order:
//   1. OpenGL 3.3 core: the show's own;
//   2. OpenGL ES 3.0: the Raspberry Pi 4 and 5 (whose desktop GL stops at 3.1), and
//      the browsers' WebGL 2;
//   3. OpenGL 2.1: GPUs from before about 2010, and many virtual machines;
//   4. OpenGL ES 2.0: what is left (and WebGL 1).
// ES 3.0 comes before 2.1 because it has what 2.1 lacks (vertex arrays, sized texture
// formats, framebuffer objects without an extension) and is the Raspberry Pi's own
// API; 2.1 comes before ES 2.0 because its GLSL always has highp. Every rung draws the
// same pixels; what the renderer does differently on each is its row of the table
// (gl_dialect.cpp), and the shading language its GLSL 3.30 sources become
// (glsl_es.h).
//
// INTRO_GL_CONTEXT=gl33, es30, gl21 or es20 asks for that rung alone (docs/layer.md).
#ifndef UNIT_GL_DIALECT_GL_DIALECT_H
#define UNIT_GL_DIALECT_GL_DIALECT_H

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "glsl_es/glsl_es.h"

namespace rl {

enum class GlDialect { Gl33Core, Es30, Gl21, Es20 };

struct GlDialectInfo {
    GlDialect dialect;
    const char *name; // as the log names it: "OpenGL 3.3 core"
    const char *key;  // as INTRO_GL_CONTEXT names it: "gl33"
    bool es;          // an OpenGL ES context
    int major, minor; // the version asked for, and the least accepted
    GlslTarget glsl;  // the language the shaders are compiled in
    // Vertex array objects: a core context draws with one bound, ES 3.0 has them, the
    // others draw from the context's own vertex state.
    bool vertexArrays;
    // GL_TEXTURE_BASE_LEVEL and GL_TEXTURE_MAX_LEVEL.
    bool textureLevels;
};

// Every dialect, in the ladder's order.
extern const GlDialectInfo kGlLadder[4];
const GlDialectInfo &DescribeGlDialect(GlDialect dialect);

// The environment variable that asks for one rung alone.
constexpr const char *kGlContextVariable = "INTRO_GL_CONTEXT";

// One rung's attempt: "" when its context is made and current and the renderer can
// serve it, else why not (the context is gone again).
using TryRung = std::function<std::string(GlDialect)>;

struct LadderRefusal {
    GlDialect dialect;
    std::string why;
};

struct LadderOutcome {
    bool made = false;
    GlDialect dialect = GlDialect::Gl33Core; // when made
    std::vector<LadderRefusal> refused;      // the rungs passed over, in order
    std::string asked;                       // the rung INTRO_GL_CONTEXT named, or ""
    std::string unknownAsked;                // a value of it that names no rung, or ""
};

// Tries the rungs a platform offers, in the ladder's order, until one is made; only
// the one `asked` names (INTRO_GL_CONTEXT's value; null or "" for none), when it
// names one of them.
LadderOutcome ClimbGlLadder(std::span<const GlDialect> offered, const char *asked,
                            const TryRung &tryRung);

// The log's words for the outcome: made, the INFO line's ("Context OpenGL ES 3.0,
// passed over OpenGL 3.3 core (why)"); otherwise the ERROR's ("No OpenGL context
// could be made: OpenGL 3.3 core (why); ..."). And the WARNING's for a value of
// INTRO_GL_CONTEXT that names no rung ("" when there is none).
std::string DescribeLadderOutcome(const LadderOutcome &outcome);
std::string DescribeUnknownAsked(const LadderOutcome &outcome);

} // namespace rl

#endif
