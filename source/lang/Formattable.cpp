/*
 * Renders one argument into a caller's buffer. Strings are copied, numbers go through snprintf
 * with a format built from the placeholder pattern, and any other kind renders as empty. Every
 * path returns the untruncated length, which Format uses to size a second pass.
 */
#include "lang/Formattable.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace lang {

namespace {

// Copies text (full length n) into buffer of room bytes, truncating and
// zero-terminating; returns n.
int store(char* buffer, int room, const char* text, int n) {
    if (buffer && room > 0) {
        // With room 5 and text "hello", it copies "hell" plus the terminator and returns 5.
        int k = n < room - 1 ? n : room - 1;
        std::memcpy(buffer, text, static_cast<size_t>(k));
        buffer[k] = 0;
    }
    return n;
}

int printNumber(char* buffer, int room, const char* printfFormat, double value, bool integer, char letter) {
    char tmp[512];
    int n;
    int iv = 0;
    if (integer) {
        double t = std::trunc(value);
        if (std::isnan(t))
            t = 0;
        // Integer forms truncate toward zero and clamp to the int range, with NaN becoming 0 and
        // 3e10 becoming INT_MAX.
        iv = t >= static_cast<double>(INT_MAX)   ? INT_MAX
             : t <= static_cast<double>(INT_MIN) ? INT_MIN
                                                 : static_cast<int>(t);
    }
    auto render = [&](char* out, size_t size) {
        if (!integer)
            return std::snprintf(out, size, printfFormat, value);
        if (letter == 'x' || letter == 'X')
            return std::snprintf(out, size, printfFormat, static_cast<unsigned>(iv));
        return std::snprintf(out, size, printfFormat, iv);
    };
    n = render(tmp, sizeof(tmp));
    if (n < 0)
        n = 0;
    // Output longer than 511 characters is rendered again into a heap string of exactly the needed
    // size.
    if (n < static_cast<int>(sizeof(tmp)))
        return store(buffer, room, tmp, n);
    std::string big(static_cast<size_t>(n) + 1, '\0');
    render(big.data(), big.size());
    return store(buffer, room, big.data(), n);
}

} // namespace

int Formattable::format(char* buffer, int room, const char* pattern) const {
    if (m_kind == STRING)
        return store(buffer, room, m_text.c_str(), m_text.length());
    if (m_kind != NUMBER) {
        if (buffer && room > 0)
            buffer[0] = 0;
        return 0;
    }

    int width = 0;
    int decimals = 0;
    bool afterDot = false;
    bool digitsBefore = false;
    // The first x, X, d or i in the pattern ends the scan and picks an integer form.
    for (const char* p = pattern; p && *p && *p != '}'; ++p) {
        char c = *p;
        if (c == 'x' || c == 'X' || c == 'd' || c == 'i') {
            char fmt[3] = {'%', c, 0};
            return printNumber(buffer, room, fmt, m_number, true, c);
        }
        if (c == '.') {
            afterDot = true;
        } else if (c == '0' || c == '#') {
            if (afterDot) {
                ++decimals;
            } else {
                digitsBefore = true;
                if (c == '0')
                    ++width;
            }
        }
    }

    char fmt[32];
    // For example, "00.0" gives width 2 and 1 decimal, so "%02.1f"; "#.##" gives "%.2f"; an empty
    // pattern gives "%g".
    if (decimals == 0 && !digitsBefore)
        std::snprintf(fmt, sizeof(fmt), "%%g");
    else if (width > 0)
        std::snprintf(fmt, sizeof(fmt), "%%0%d.%df", width, decimals);
    else
        std::snprintf(fmt, sizeof(fmt), "%%.%df", decimals);
    return printNumber(buffer, room, fmt, m_number, false, 'f');
}

} // namespace lang
