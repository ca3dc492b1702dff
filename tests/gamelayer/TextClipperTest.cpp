// clipText: the line rules with a font of 10-pixel characters, as a table,
// and the clippedText table the scripts get, with a real bitmap font.
#include "support/gamelayer/DrawingTestGame.h"

#include "game/IFont.h"
#include "gamelayer/drawing/TextClipper.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Every UTF-16 unit is 10 pixels wide; no tracking.
class TenPixelFont : public game::IFont {
public:
    int drawString(gr::Context*, const lang::String&, int, int, float, float, int, int) override { return 0; }
    lang::String filterString(const lang::String& text) override { return text; }
    int stringWidth(const lang::String& text, int first, int count) override {
        int units = unitCount(text);
        first = std::clamp(first, 0, units);
        count = std::clamp(count, 0, units - first);
        return count * 10;
    }
    int unitWidth(uint16_t) override { return 10; }
    int maxAscending() override { return 8; }
    int maxDescending() override { return 2; }
    int leading() override { return 0; }
    int tracking() override { return 0; }

private:
    static int unitCount(const lang::String& text) {
        int units = 0;
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text.c_str()); *p; ++p) {
            if ((*p & 0xC0) != 0x80)
                units += (*p >= 0xF0) ? 2 : 1;
        }
        return units;
    }
};

struct Case {
    const char* text;
    float width;
    std::vector<std::string> lines;
    int widest;
};

TEST(TextClipperTest, LinesFollowTheBreakRulesAndTheStrictFit) {
    const Case cases[] = {
        {"", 50, {}, 0},
        {"abc def", 65, {"abc", "def"}, 30},
        {"abc def", 80, {"abc def"}, 70},
        {"abc def", 70, {"abc", "def"}, 30},
        {"abcd-efghi", 55, {"abcd-", "efghi"}, 50},
        {"abcdefghij", 45, {"abcd", "efgh", "ij"}, 40},
        {"ab\n\ncd", 100, {"ab", "", "cd"}, 20},
        {"ab\n", 100, {"ab"}, 20},
        {"ab  \ncd", 100, {"ab  ", "cd"}, 40},
        {"abc   def", 45, {"abc", "def"}, 30},
        {"x\xE2\x80\x8By", 15, {"x", "y"}, 10},
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 25, {"\xE6\x97\xA5\xE6\x9C\xAC", "\xE8\xAA\x9E"}, 20},
        // A character outside the basic plane is two units and is never cut in
        // half.
        {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80", 15, {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"}, 20},
        // Past U+10FFFF: no unit holds it, so the font never sees it and
        // neither do the lines.
        {"\364\220\200\200ab cd", 25, {"ab", "cd"}, 20},
        // Not even one character fits: one character per line, and it ends.
        {"abc", 5, {"a", "b", "c"}, 10},
        {"a\nb", 0, {"a", "b"}, 10},
        {"ab", -3, {"a", "b"}, 10},
        {"\n", 0, {""}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\" at " + std::to_string(c.width));
        TenPixelFont font;
        ClippedText clipped = TextClipper::clip(&font, c.text, c.width);
        std::vector<std::string> lines;
        for (const lang::String& line : clipped.lines)
            lines.push_back(line.c_str());
        EXPECT_EQ(c.lines, lines);
        EXPECT_EQ(c.widest, clipped.widest);
    }
}

TEST(TextClipperTest, WithoutAFontOnlyAnEmptyTextClips) {
    EXPECT_EQ(0, TextClipper::clip(nullptr, "", 10).lines.size());
    try {
        TextClipper::clip(nullptr, "a", 10);
        FAIL() << "no exception";
    } catch (const lang::Exception& e) {
        EXPECT_EQ(lang::String("No font is set while trying to get string width"), e.getMessage());
    }
}

class ClipTextScriptTest : public drawing_test::DrawingTest {};

TEST_F(ClipTextScriptTest, ClippedTextHoldsTheLinesAndTheWidestLine) {
    run("clippedText.lines = { 'kept' } clippedText.widestLine = 7");
    std::string message = error("clipText('none', 'Two words', 100)");
    EXPECT_NE(std::string::npos, message.find("No font is set while trying to get string width")) << message;
    EXPECT_EQ("kept", eval("clippedText.lines[1]"));
    EXPECT_EQ("7", eval("clippedText.widestLine"));
    run("clipText('none', '', 100)");
    EXPECT_EQ("0", eval("#clippedText.lines"));
    EXPECT_EQ("0", eval("clippedText.widestLine"));

    std::string out;
    std::filesystem::create_directories(game.folder + "/fonts");
    ASSERT_EQ(0, game_test::runTool("font --size 16 " + game.folder + "/fonts/small.fnt", &out)) << out;
    run("res.createBitmapFont('fonts/small.fnt') res.useFont('small')");
    run("clipText('none', 'Two words', 1000)");
    EXPECT_EQ("1", eval("#clippedText.lines"));
    EXPECT_EQ("Two words", eval("clippedText.lines[1]"));
    EXPECT_EQ(eval("res.getStringWidth('Two words')"), eval("clippedText.widestLine"));
    // Narrower than the text, wider than either word: a line each.
    run("local w = res.getStringWidth('words') + 1 clipText('none', 'Two words', "
        "w)");
    EXPECT_EQ("2", eval("#clippedText.lines"));
    EXPECT_EQ("words", eval("clippedText.lines[2]"));
    EXPECT_EQ(eval("res.getStringWidth('words')"), eval("clippedText.widestLine"));
    // The font and the clipper count the same units, also around a character
    // no unit holds.
    run("local w = res.getStringWidth('words') + 1 clipText('none', '\\244\\144\\128\\128Two words', w)");
    EXPECT_EQ("2", eval("#clippedText.lines"));
    EXPECT_EQ("Two", eval("clippedText.lines[1]"));
    EXPECT_EQ(eval("res.getStringWidth('words')"), eval("clippedText.widestLine"));
}

} // namespace
