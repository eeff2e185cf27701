// glsl_source.cpp - reading GLSL as code (glsl_source.h).
#include "glsl_source.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace rl::glsl {

bool IsNameChar(char c)
{
    // The cast to unsigned char keeps a negative char from reaching std::isalnum, where it would
    // be undefined.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

size_t SkipBlanks(const std::string &text, size_t at)
{
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) at++;
    return at;
}

bool Is(const std::string &code, const Word &word, const char *text)
{
    // A length mismatch is rejected first, so "out" never matches a longer word such as
    // "outColor".
    return word.size == std::strlen(text) && code.compare(word.at, word.size, text) == 0;
}

std::string CodeOnly(const std::string &source)
{
    std::string code = source;
    // i + 1 < size lets code[i + 1] be read; a '/' as the last character stays as it is.
    for (size_t i = 0; i + 1 < code.size(); i++) {
        if (code[i] != '/') continue;
        if (code[i + 1] == '/') {
            while (i < code.size() && code[i] != '\n') code[i++] = ' ';
        } else if (code[i + 1] == '*') {
            const size_t end = code.find("*/", i + 2);
            // An unclosed block comment blanks everything to the end of the text.
            const size_t stop = end == std::string::npos ? code.size() : end + 2;
            for (; i < stop; i++)
                if (code[i] != '\n') code[i] = ' ';
            i--;
        }
    }
    return code;
}

std::vector<Word> Words(const std::string &code)
{
    std::vector<Word> words;
    // Both counts are clamped at zero below, so a stray ')' or '}' cannot make them negative.
    int braces = 0, parens = 0;
    bool statementStart = true; // the next word starts a statement
    bool inLayout = false;      // within the parentheses of a statement's layout(...)
    size_t statementAt = 0;
    bool lineStart = true;
    for (size_t i = 0; i < code.size();) {
        const char c = code[i];
        // lineStart survives blanks, so an indented '#' also starts a directive.
        if (lineStart && c == '#') {
            // A preprocessor line, continued past backslash-newlines: its words count,
            // the statements around it go on as if it were not there.
            size_t end = i;
            while (end < code.size() && !(code[end] == '\n' && code[end - 1] != '\\')) end++;
            // Directive words are only marked: they leave braces, parens and the statement flags
            // untouched.
            for (size_t j = i; j < end;) {
                if (!IsNameChar(code[j])) {
                    j++;
                    continue;
                }
                size_t k = j;
                while (k < end && IsNameChar(code[k])) k++;
                Word word;
                word.at = j;
                word.size = k - j;
                word.directive = true;
                words.push_back(word);
                j = k;
            }
            i = end;
            continue;
        }
        if (c == '\n') {
            lineStart = true;
            i++;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            i++;
            continue;
        }
        lineStart = false;
        if (IsNameChar(c)) {
            size_t end = i;
            while (end < code.size() && IsNameChar(code[end])) end++;
            Word word;
            word.at = i;
            word.size = end - i;
            word.global = braces == 0 && parens == 0;
            // Words inside parentheses never start a statement, such as the "location" of a
            // layout(...).
            word.startsStatement = statementStart && parens == 0;
            // Within a layout statement, statementAt stays at "layout": in "layout(location = 0)
            // out vec4 c;" the word "out" starts the statement but points back at "layout".
            if (word.startsStatement && !inLayout) statementAt = i;
            word.statementAt = statementAt;
            if (word.startsStatement) {
                statementStart = false;
                // An exact match only, since compare also checks the length.
                inLayout = code.compare(i, end - i, "layout") == 0;
            }
            words.push_back(word);
            i = end;
            continue;
        }
        switch (c) {
        case '(':
            parens++;
            break;
        case ')':
            parens = std::max(parens - 1, 0);
            // After layout(...) the statement goes on with its first qualifier.
            if (inLayout && parens == 0) statementStart = true;
            break;
        case '{':
            braces++;
            statementStart = true;
            inLayout = false;
            break;
        case '}':
            braces = std::max(braces - 1, 0);
            statementStart = true;
            inLayout = false;
            break;
        case ';':
            // Semicolons inside parentheses, as in a for header, do not end a statement.
            if (parens == 0) statementStart = true;
            inLayout = false;
            break;
        default:
            // Punctuation at statement level, outside a layout's parentheses, means no later word
            // of this statement counts as its start.
            if (parens == 0 && !inLayout) statementStart = false;
            break;
        }
        i++;
    }
    return words;
}

bool FindVersion330(const std::string &code, size_t *start, size_t *end)
{
    const size_t at = SkipBlanks(code, 0);
    if (code.compare(at, 12, "#version 330") != 0) return false;
    if (at + 12 < code.size() && IsNameChar(code[at + 12])) return false; // "#version 3300"
    // The line starts at the '#': blanks before it on its line are kept.
    *start = at;
    *end = std::min(code.find('\n', at), code.size());
    return true;
}

std::vector<Output> Outputs(const std::string &code, const std::vector<Word> &words)
{
    std::vector<Output> outputs;
    for (size_t i = 0; i < words.size(); i++) {
        const Word &out = words[i];
        // "out" must be a global, statement-starting word, which it also is right after a
        // layout(...).
        if (out.directive || !out.global || !out.startsStatement || !Is(code, out, "out")) continue;
        size_t next = i + 1;
        if (next < words.size() &&
            (Is(code, words[next], "lowp") || Is(code, words[next], "mediump") ||
             Is(code, words[next], "highp")))
            next++;
        if (next + 1 >= words.size() || !Is(code, words[next], "vec4")) continue;
        const Word &name = words[next + 1];
        // Only a single name followed by ';' counts: "out vec4 a, b;" or "out vec4 a[2];" are
        // skipped.
        const size_t semicolon = SkipBlanks(code, name.at + name.size);
        if (semicolon >= code.size() || code[semicolon] != ';') continue;
        // The span starts at the statement, so a layout before "out" is part of it.
        outputs.push_back(Output{out.statementAt, semicolon + 1, code.substr(name.at, name.size)});
    }
    return outputs;
}

size_t FindMain(const std::string &code, const std::vector<Word> &words)
{
    // The loop starts at 1 because each candidate needs the word before it to be "void".
    for (size_t i = 1; i < words.size(); i++) {
        const Word &word = words[i];
        if (word.directive || !word.global || !Is(code, word, "main") ||
            !Is(code, words[i - 1], "void"))
            continue;
        const size_t open = SkipBlanks(code, word.at + word.size);
        // Only a global "main" directly followed by '(' (blanks allowed) is the definition.
        if (open < code.size() && code[open] == '(') return word.at;
    }
    return std::string::npos;
}

void Edits::Replace(size_t at, size_t size, std::string text)
{
    // Positions refer to the text before any edit; they are not checked here.
    edits.push_back(Edit{at, size, std::move(text)});
}

std::string Edits::ApplyTo(const std::string &text) const
{
    std::vector<Edit> sorted = edits;
    // Applying from the highest position down keeps earlier positions valid. For "abcdef" with
    // (1,1,"XY") and (4,1,"Z"): first "abcdZf", then "aXYcdZf". In ascending order, the second
    // edit would hit 'd'.
    std::sort(sorted.begin(), sorted.end(),
              [](const Edit &a, const Edit &b) { return a.at > b.at; });
    std::string out = text;
    for (const Edit &edit : sorted) out.replace(edit.at, edit.size, edit.text);
    return out;
}

} // namespace rl::glsl
