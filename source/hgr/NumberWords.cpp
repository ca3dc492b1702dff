/*
 * Splits NUL-terminated text into words at blanks and tabs and turns words into floats. Each word
 * is checked against the number form before Double::parse sees it, so trailing text or an empty
 * word is rejected.
 */
#include "hgr/NumberWords.h"

#include "lang/Double.h"
#include "lang/String.h"

namespace hgr {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Double::parse accepts a number followed by anything, and blank text as 0;
// a description value must be exactly a number.
bool isNumberWord(const char* p, const char* end) {
    if (p < end && (*p == '+' || *p == '-'))
        ++p;
    int digits = 0;
    while (p < end && isDigit(*p))
        ++p, ++digits;
    if (p < end && *p == '.') {
        ++p;
        while (p < end && isDigit(*p))
            ++p, ++digits;
    }
    // A sign or point with no digit fails, e.g. "-" or "."; "5." and ".5" pass.
    if (digits == 0)
        return false;
    if (p < end && (*p == 'e' || *p == 'E' || *p == 'd' || *p == 'D')) {
        ++p;
        if (p < end && (*p == '+' || *p == '-'))
            ++p;
        if (p == end || !isDigit(*p))
            return false;
        while (p < end && isDigit(*p))
            ++p;
    }
    return p == end;
}

} // namespace

bool nextWord(const char*& text, const char** begin, const char** end) {
    while (isBlank(*text))
        ++text;
    if (!*text)
        return false;
    *begin = text;
    while (*text && !isBlank(*text))
        ++text;
    *end = text;
    return true;
}

bool readNumbers(const char*& text, float* out, int count) {
    for (int i = 0; i < count; ++i) {
        const char* begin;
        const char* end;
        if (!nextWord(text, &begin, &end) || !isNumberWord(begin, end))
            return false;
        // Only the word's own characters are passed, so the next word cannot reach the parse. On
        // failure, earlier outputs stay written and text has moved past them.
        out[i] = lang::Double::parse(lang::String(begin, static_cast<int>(end - begin)));
    }
    return true;
}

} // namespace hgr
