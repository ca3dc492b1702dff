/*
 * Checks lang::Format, which fills {index} and {index,pattern} placeholders from stored arguments:
 * rendered output, error messages with positions, writing into a caller's buffer, long results and
 * copies.
 */
#include "lang/Format.h"
#include "lang/Throwable.h"

#include <gtest/gtest.h>

#include <string>

using lang::Format;
using lang::FormatException;
using lang::String;

TEST(Format, RendersPlaceholdersAndPatterns) {
    struct Case {
        Format format;
        // Patterns in these rows: "#.##" gives two decimals, x and X give hex, d and i truncate
        // toward zero (-7.9 gives -7), and "#" rounds (7.6 gives 8). A backslash escapes '{' or
        // '\', a '{' at the end of the text stays literal, and an empty Formattable renders as
        // nothing.
        const char* expected;
    } cases[] = {
        {Format("{0}", 2.5), "2.5"},
        {Format("{0,#.##}", 2.5), "2.50"},
        {Format("{0,00.0}", 3.14159), "3.1"},
        {Format("{0,000.0}", 3.14159), "3.1"},
        {Format("{0,00000.00}", 3.14159), "03.14"}, // printf width counts the whole field
        {Format("{0,x}", 255), "ff"},
        {Format("{0,X}", 255), "FF"},
        {Format("{0,d}", -7.9), "-7"},
        {Format("{0,i}", 7.9), "7"},
        {Format("{0,#}", 7.6), "8"},
        {Format("a{", 1), "a{"},
        {Format("\\{0}", 1), "{0}"},
        {Format("a\\\\b"), "a\\b"},
        {Format("{1} and {0}", "x", "y"), "y and x"},
        {Format("{12}", "first", 2.25), "2.25"},
        {Format("[{0}]", lang::Formattable()), "[]"},
        {Format("{0}/{1}/{2}/{3}", 1, 2, 3, 4), "1/2/3/4"},
        {Format("{0}", 100000), "100000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format.text().c_str());
        EXPECT_STREQ(c.format.toString().c_str(), c.expected);
    }
}

TEST(Format, ErrorMessages) {
    struct Case {
        const char* text;
        // Positions are zero-based offsets into the text. "{0}" with no arguments fails at 1, its
        // digit, and "ab{}" fails at 3, the '}' where a digit was due.
        const char* message;
    } cases[] = {
        {"{0}", "Failed to format \"{0}\", invalid argument index at 1"},
        {"ab{}", "Failed to format \"ab{}\", argument index not found at 3"},
        {"{x}", "Failed to format \"{x}\", digit expected at 1"},
        {"{\xC3\xA9}", "Failed to format \"{\xC3\xA9}\", digit expected at 1"},
        {"{0", "Failed to format \"{0\", '}' not found after 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            Format(c.text).toString();
            ADD_FAILURE() << "no exception";
        } catch (const FormatException& e) {
            EXPECT_STREQ(e.getMessage().c_str(), c.message);
        }
    }
}

TEST(Format, CountsBeyondTheBufferAndTerminates) {
    Format f("abc{0}def", "XYZ");
    char buf[5] = {'#', '#', '#', '#', '#'};
    // The result is the size the whole output needs, here 9 characters plus the terminator. A
    // 5-byte buffer receives the first 4 characters and a terminator.
    EXPECT_EQ(f.format(buf, sizeof(buf)), 10);
    EXPECT_STREQ(buf, "abcX");
    // A null buffer of size 0 only counts.
    EXPECT_EQ(f.format(nullptr, 0), 10);

    char exact[10];
    EXPECT_EQ(f.format(exact, sizeof(exact)), 10);
    EXPECT_STREQ(exact, "abcXYZdef");
}

TEST(Format, LongResultsUseASecondBuffer) {
    std::string big(600, 'q');
    String s = Format("<{0}>", big.c_str()).toString();
    EXPECT_EQ(s.length(), 602);
    EXPECT_EQ(std::string(s.c_str()), "<" + big + ">");

    // Just below and at the stack buffer's limit.
    std::string t510(510, 'r'), t511(511, 's');
    EXPECT_EQ(Format(t510.c_str()).toString().length(), 510);
    EXPECT_EQ(Format(t511.c_str()).toString().length(), 511);
}

TEST(Format, CopiesKeepArguments) {
    Format a("{0}-{1}", "left", 3);
    // b must hold its own arguments, since a is reassigned before b renders.
    Format b = a;
    a = Format("other");
    EXPECT_STREQ(b.toString().c_str(), "left-3");
}
