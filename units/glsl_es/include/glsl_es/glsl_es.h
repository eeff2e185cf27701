// glsl_es.h - GLSL 3.30 sources as GLSL ES 3.00 for the browser, made to give
// llvmpipe's pixels there (glsl_es.cpp).
#ifndef UNIT_GLSL_ES_GLSL_ES_H
#define UNIT_GLSL_ES_GLSL_ES_H

#include <string>

namespace rl {

// A "#version 330" source as GLSL ES 3.00 with a default precision. A fragment
// shader's main() is wrapped so its colour leaves premultiplied, rounded as Mesa's
// blending rounds (the browser build blends premultiplied colour). Sources of any
// other version come back unchanged. The browser build compiles every stage
// through it; the desktop build only tests it.
std::string ToGlslEs(const std::string &source, bool fragment);

} // namespace rl

#endif
