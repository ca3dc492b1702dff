/*
 * Checks lang::Double::parse, which reads a float from text: the accepted forms, including lenient
 * partial ones, overflow to infinity, and the FormatException for broken number text.
 */
#include "lang/Double.h"
#include "lang/Throwable.h"

#include <gtest/gtest.h>

#include <cmath>

using lang::Double;

// Parsing stops at the first character that cannot continue a number ("12abc" and "1 2"). Empty
// text or a lone sign gives 0. 'd' or 'D' also marks an exponent ("4d2" is 400). An unfinished
// exponent such as "1e" or "1e+" is ignored.
TEST(Double, ParsesTheGrammar) {
    struct Case {
        const char* text;
        float expected;
    } cases[] = {
        {"1e5", 100000.0f},
        {".5", 0.5f},
        {".", 0.0f},
        {"1e+", 1.0f},
        {"1e", 1.0f},
        {"12abc", 12.0f},
        {"", 0.0f},
        {"   ", 0.0f},
        {"-", 0.0f},
        {"+", 0.0f},
        {"  -3.25", -3.25f},
        {"+7", 7.0f},
        {"2.5E-1", 0.25f},
        {"4d2", 400.0f},
        {"4D-2", 0.04f},
        {"0.1", 0.1f},
        {"-.5", -0.5f},
        {"5.", 5.0f},
        {"1 2", 1.0f},
        {"abc", 0.0f},
        {"3.1415926535897932384626", 3.14159265f},
        {"1e-45", 1e-45f},
        {"123456789", 123456789.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_FLOAT_EQ(Double::parse(c.text), c.expected);
    }
}

TEST(Double, OverflowGivesInfinity) {
    EXPECT_EQ(Double::parse("1e400"), HUGE_VALF);
    EXPECT_EQ(Double::parse("-1e400"), -HUGE_VALF);
    // 1e39 is above the largest float, about 3.4e38, so it becomes infinity even though a double
    // could hold it. 1e-400 becomes zero.
    EXPECT_EQ(Double::parse("1e39"), HUGE_VALF); // beyond single precision
    EXPECT_EQ(Double::parse("1e-400"), 0.0f);
}

TEST(Double, MalformedTextThrows) {
    for (const char* text : {".x", "1ex", "1e+x", "-.e", "2E-q"}) {
        SCOPED_TRACE(text);
        try {
            Double::parse(text);
            ADD_FAILURE() << "no exception";
        } catch (const lang::FormatException& e) {
            // The message quotes the input inside "Double::parse(...) failed".
            EXPECT_EQ(e.getMessage(), lang::String("Double::parse(") + text + ") failed");
        }
    }
}
