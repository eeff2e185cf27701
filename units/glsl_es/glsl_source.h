// glsl_source.h - a GLSL source read as code, for the rewrites of glsl_es.h: its
// comments blanked out, its words, its version line, its global outputs and main().
#ifndef UNIT_GLSL_ES_GLSL_SOURCE_H
#define UNIT_GLSL_ES_GLSL_SOURCE_H

#include <string>
#include <vector>

namespace rl::glsl {

// The source with each comment turned into blanks (its newlines kept), so that a
// position in it is the same position in the source.
std::string CodeOnly(const std::string &source);

// A name, keyword or number of the code.
struct Word {
    size_t at = 0;
    size_t size = 0;
    bool global = false; // outside every brace and parenthesis
    bool startsStatement =
        false;              // the first word of a statement, or the first after its layout(...)
    size_t statementAt = 0; // where that statement starts (at its layout, if any)
    bool directive = false; // on a preprocessor line
};
std::vector<Word> Words(const std::string &code);

bool IsNameChar(char c);
// The first position from `at` on that is not a blank.
size_t SkipBlanks(const std::string &text, size_t at);
// true when word is `text`.
bool Is(const std::string &code, const Word &word, const char *text);

// The [start, end) of the "#version 330" line (without its newline), when that is
// the code's first line that is not blank.
bool FindVersion330(const std::string &code, size_t *start, size_t *end);

// A global `out vec4 NAME;` (a layout and a precision allowed): [start, end) through
// its semicolon, and NAME.
struct Output {
    size_t start = 0, end = 0;
    std::string name;
};
std::vector<Output> Outputs(const std::string &code, const std::vector<Word> &words);

// The position of the name of the global `void main(`, or npos.
size_t FindMain(const std::string &code, const std::vector<Word> &words);

// Replacements of spans of a text, made all at once; the spans must not overlap.
class Edits {
  public:
    void Replace(size_t at, size_t size, std::string text);
    std::string ApplyTo(const std::string &text) const;

  private:
    struct Edit {
        size_t at, size;
        std::string text;
    };
    std::vector<Edit> edits;
};

} // namespace rl::glsl

#endif
