// fragment_reads.cpp - whether a fragment shader reads its texture only at the
// interpolated texture coordinate, from a plain tokenisation of its source.
#include "raylib_tools.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace rl {

// Works in two passes: the source is split into tokens, then every occurrence of texture0 and
// fragTexCoord is checked against its neighbouring tokens; any occurrence that fits neither
// pattern ends the check with false.
bool FragmentSourceSamplesAtTexCoord(const char *source)
{
    // Tokens of the source without comments: identifiers, numbers and single
    // punctuation characters.
    std::vector<std::string> tokens;
    for (const char *p = source; *p;) {
        if (p[0] == '/' && p[1] == '/') {
            while (*p && *p != '\n') p++;
        } else if (p[0] == '/' && p[1] == '*') {
            const char *end = std::strstr(p + 2, "*/");
            // An unterminated block comment leaves the rest unreadable, so the answer is false.
            if (!end) return false;
            p = end + 2;
        } else if (std::isalnum((unsigned char)*p) || *p == '_') {
            const char *start = p;
            while (std::isalnum((unsigned char)*p) || *p == '_') p++;
            tokens.emplace_back(start, p);
        } else if (std::isspace((unsigned char)*p)) {
            p++;
        } else {
            // Any '#' other than a leading "#version" could bring in a macro that renames the
            // tokens checked below, so it ends the check.
            if (*p == '#' && std::strncmp(p, "#version", 8) != 0) return false; // macros
            tokens.emplace_back(p, p + 1);
            p++;
        }
    }
    auto at = [&](size_t i, const char *text) { return i < tokens.size() && tokens[i] == text; };
    // The samplers count includes texture0's own sampler2D. For example, a second "uniform
    // sampler2D mask;" makes it 2, and the result is false.
    int samplers = 0, reads = 0;
    for (size_t i = 0; i < tokens.size(); i++) {
        const std::string &t = tokens[i];
        if (t.rfind("sampler", 0) == 0 || t.rfind("isampler", 0) == 0 ||
            t.rfind("usampler", 0) == 0)
            samplers++;
        if (t == "texture0") {
            // The declaration must be exactly "uniform sampler2D texture0 ;". A qualifier between
            // uniform and sampler2D fails this, and the result is false.
            const bool declared = i >= 2 && tokens[i - 2] == "uniform" &&
                                  tokens[i - 1] == "sampler2D" && at(i + 1, ";");
            const bool read = i >= 2 && tokens[i - 2] == "texture" && tokens[i - 1] == "(" &&
                              at(i + 1, ",") && at(i + 2, "fragTexCoord") && at(i + 3, ")");
            if (read) reads++;
            if (!declared && !read) return false;
        }
        if (t == "fragTexCoord") {
            const bool declared =
                i >= 2 && tokens[i - 2] == "in" && tokens[i - 1] == "vec2" && at(i + 1, ";");
            // Checks for "texture ( texture0 ," just before fragTexCoord; the closing parenthesis
            // is checked at texture0.
            const bool read = i >= 4 && tokens[i - 4] == "texture" && tokens[i - 2] == "texture0";
            if (!declared && !read) return false;
        }
    }
    // A shader that never samples texture0 gives false as well.
    return samplers == 1 && reads > 0;
}

} // namespace rl
