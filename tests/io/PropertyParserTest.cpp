/*
 * Checks io::PropertyParser, which turns "key = value" text for a named property set into a sorted
 * list of entries and answers typed lookups. entries() flattens that list, in stored order, so one
 * string comparison shows sorting, key case folding, duplicates and comments. Failures go through
 * messageOf, and every message names the key or value and the set name passed to the constructor.
 */
#include "io/IOException.h"
#include "io/PropertyParser.h"
#include "support/MessageOf.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using io::PropertyParser;

namespace {

// Only IOException counts; any other exception fails the test.
const auto messageOf = &tvhtest::messageOf<io::IOException>;

// Walks by index through size, keyAt and valueAt, ending each entry with '|', so a parser with no
// entries yields "".
std::string entries(const PropertyParser& p) {
    std::string s;
    for (int i = 0; i < p.size(); ++i)
        s += std::string(p.keyAt(i).c_str()) + "=" + p.valueAt(i).c_str() + "|";
    return s;
}

} // namespace

TEST(PropertyParser, ParsesSortsAndFoldsKeys) {
    // Keys are lower-cased while parsing ("Size" becomes "size"), values keep their case, and
    // trailing spaces after "2.5" are dropped.
    PropertyParser p("-- particle system\nSize = 4\nRate=2.5   \n", "smoke");
    EXPECT_EQ("rate=2.5|size=4|", entries(p));
    EXPECT_EQ(4, p.getInteger("size"));
    EXPECT_FLOAT_EQ(2.5f, p.getNumber("rate"));
    // Lookup does not fold case, so "Size" misses even though the text had it. The message names
    // the key as it was asked for.
    EXPECT_EQ("Failed to parse number, no key Size in \"smoke\"", messageOf([&] { p.getInteger("Size"); }));
    EXPECT_EQ("Failed to parse number, no key x in \"smoke\"", messageOf([&] { p.getNumber("x"); }));
    lang::String value;
    // find reports presence through its result and fills value only on a hit; "RATE" misses like
    // "Size" above.
    EXPECT_TRUE(p.find("rate", value));
    EXPECT_STREQ("2.5", value.c_str());
    EXPECT_FALSE(p.find("RATE", value));
}

TEST(PropertyParser, SemicolonsCommentsAndDuplicates) {
    // A ';' ends the value "1", but it stays as the first character of the next key, ";b". ';'
    // sorts before 'a' by character code.
    EXPECT_EQ(";b=2|a=1|", entries(PropertyParser("a = 1;b = 2", "s")));
    // A "--" comment after a value is cut off with the spaces before it, and blank lines are
    // skipped.
    EXPECT_EQ("a=x|b=2|", entries(PropertyParser("a = x -- why\n\n  b = 2 -- end", "s")));
    // Both duplicates are kept in input order after sorting, and getInteger returns the first, 1.
    PropertyParser dup("a = 1\nb = 0\na = 2\n", "s");
    EXPECT_EQ(1, dup.getInteger("a"));
    EXPECT_EQ("a=1|a=2|b=0|", entries(dup));
    EXPECT_EQ("", entries(PropertyParser("  \n-- only a comment\n", "s")));
}

// Files edited on Windows: the carriage return must end up neither in a value
// nor in the line count.
TEST(PropertyParser, CrlfLineEndsParseLikeLf) {
    PropertyParser p("-- smoke\r\nSize = 4\r\nRate=2.5 -- per second\r\n\r\nLoop = Yes\r\n", "crlf");
    EXPECT_EQ("loop=Yes|rate=2.5|size=4|", entries(p));
    EXPECT_EQ(4, p.getInteger("size"));
    EXPECT_FLOAT_EQ(2.5f, p.getNumber("rate"));
    EXPECT_TRUE(p.getBoolean("loop"));
    // The line count is 3, and the quoted text keeps the "\r" characters as given.
    EXPECT_EQ("Missing \"enabled=<value>\" on line 3 of property set \"ps\":\na = 1\r\nb = 2\r\nenabled true\r\n",
              messageOf([&] { PropertyParser bad("a = 1\r\nb = 2\r\nenabled true\r\n", "ps"); }));
}

TEST(PropertyParser, MissingEqualsNamesKeyAndLine) {
    const struct {
        const char* text;
        std::string message;
    } cases[] = {
        {"a = 1\nb = 2\nenabled true\n",
         "Missing \"enabled=<value>\" on line 3 of property set \"ps\":\na = 1\nb = 2\nenabled true\n"},
        {"a = 1; b = 2", "Missing \";=<value>\" on line 1 of property set \"ps\":\na = 1; b = 2"},
        // Blank lines after a comment still count.
        {"-- head\n\n\nkey", "Missing \"key=<value>\" on line 4 of property set \"ps\":\n\n\n\nkey"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.message, messageOf([&] { PropertyParser p(c.text, "ps"); }));
    }
}

TEST(PropertyParser, Booleans) {
    // Values are matched without regard to case: YES and 1 are true, Disabled and no are false.
    PropertyParser p("a=YES\nb=Disabled\nc=1\nd=no\ne=maybe", "b");
    EXPECT_TRUE(p.getBoolean("a"));
    EXPECT_FALSE(p.getBoolean("b"));
    EXPECT_TRUE(p.getBoolean("c"));
    EXPECT_FALSE(p.getBoolean("d"));
    // A value that is neither quotes the value, while a missing key gets the "no key" wording.
    EXPECT_EQ("Failed to parse boolean maybe from \"b\"", messageOf([&] { p.getBoolean("e"); }));
    EXPECT_EQ("Failed to parse boolean, no key f in \"b\"", messageOf([&] { p.getBoolean("f"); }));
}

TEST(PropertyParser, Numbers) {
    // getInteger parses a number and then requires it to be whole: "3.0" gives 3, "3.5" is
    // rejected with a reason. "1e+" reads as 1 because the unfinished exponent is ignored.
    PropertyParser p("i=3.0\nf=3.5\nbad=.x\nhuge=1e20\nneg=-7\nexp=1e+", "n");
    EXPECT_EQ(3, p.getInteger("i"));
    EXPECT_EQ(-7, p.getInteger("neg"));
    EXPECT_EQ(1, p.getInteger("exp"));
    EXPECT_EQ("Failed to parse integer 3.5 from \"n\" (number is not integer)", messageOf([&] { p.getInteger("f"); }));
    EXPECT_EQ("Failed to parse integer .x from \"n\"", messageOf([&] { p.getInteger("bad"); }));
    EXPECT_EQ("Failed to parse number .x from \"n\"", messageOf([&] { p.getNumber("bad"); }));
    // Beyond the int range: an error, not an undefined conversion.
    EXPECT_EQ("Failed to parse integer 1e20 from \"n\"", messageOf([&] { p.getInteger("huge"); }));
    // The same 1e20 that getInteger rejects is a valid float for getNumber.
    EXPECT_FLOAT_EQ(1e20f, p.getNumber("huge"));
}
