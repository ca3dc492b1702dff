/*
 * Parses decimal text in a fixed order: leading whitespace, sign, integer digits, fraction, then
 * exponent. It stops at the first character that fits none of these and narrows the double result
 * to float.
 */
#include "lang/Double.h"

#include "lang/Throwable.h"

#include <cmath>

namespace lang {

namespace {

// Largest finite double; reaching it while accumulating digits returns infinity at once.
const double LIMIT = 1.7976931348623157e308;

const double NEGATIVE_POWERS[19] = {1e0,   1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,  1e-8, 1e-9,
                                    1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15, 1e-16, 1e-17, 1e-18};

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

} // namespace

float Double::parse(const String& text) {
    const char* s = text.c_str();
    auto fail = [&text]() { throw FormatException(Format("Double::parse({0}) failed", text)); };

    while (isSpace(*s))
        ++s;
    if (!*s)
        return 0.0f;

    double sign = 1.0;
    if (*s == '+' || *s == '-') {
        if (*s == '-')
            sign = -1.0;
        ++s;
        if (!*s)
            return 0.0f;
    }

    double value = 0.0;
    bool digitsBefore = false;
    while (isDigit(*s)) {
        if (value * 10.0 >= LIMIT)
            return static_cast<float>(sign * HUGE_VAL);
        value = value * 10.0 + (*s - '0');
        digitsBefore = true;
        ++s;
    }

    if (*s == '.') {
        ++s;
        // A lone "." or "-." yields 0, while "." followed by a non-digit throws.
        if (!digitsBefore && !isDigit(*s)) {
            if (!*s)
                return 0.0f;
            fail();
        }
        // Fraction digit k is weighted by 10^-k from the table up to digit 18 and by repeated
        // multiplication by 0.1 after that; "1.25" becomes 1 + 2*0.1 + 5*0.01.
        int k = 1;
        double power = 0.1;
        while (isDigit(*s)) {
            if (k <= 18)
                power = NEGATIVE_POWERS[k];
            else
                power *= 0.1;
            value += (*s - '0') * power;
            ++k;
            ++s;
        }
    }

    double exponent = 0.0;
    if (*s == 'e' || *s == 'E' || *s == 'd' || *s == 'D') {
        ++s;
        double expSign = 1.0;
        if (*s == '+' || *s == '-') {
            if (*s == '-')
                expSign = -1.0;
            ++s;
        }
        // An exponent marker at the end of the text gives exponent 0, so "1e" is 1, but "1ex"
        // throws.
        if (*s && !isDigit(*s))
            fail();
        while (isDigit(*s)) {
            if (exponent * 10.0 >= LIMIT)
                return static_cast<float>(sign * HUGE_VAL);
            exponent = exponent * 10.0 + (*s - '0');
            ++s;
        }
        exponent *= expSign;
    }

    // For example, "-1.5e2" gives sign -1, value 1.5 and exponent 2, so the result is -150.
    double result = sign * value * std::pow(10.0, exponent);
    if (result >= LIMIT)
        return static_cast<float>(HUGE_VAL);
    if (result <= -LIMIT)
        return static_cast<float>(-HUGE_VAL);
    return static_cast<float>(result);
}

} // namespace lang
