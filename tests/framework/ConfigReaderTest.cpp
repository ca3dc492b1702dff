/*
 * Tests ConfigReader, which runs a Lua configuration script and copies known keys from its globals
 * into a StartupConfig. readText takes the text, its length and a chunk name that shows up in
 * error positions, and readFile reads the text from a path. The tests cover defaults, conversion
 * between value types, clamping of out-of-range numbers, orientation and renderer mapping, the
 * script's isolated environment, and which exception each failure raises.
 */
#include "framework/ConfigReader.h"
#include "lang/Throwable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using framework::ConfigReader;
using framework::StartupConfig;

namespace {

// Each call starts from a fresh StartupConfig, so any field the script does not set keeps its
// constructor default.
StartupConfig read(const std::string& text) {
    StartupConfig c;
    ConfigReader::readText(text.data(), static_cast<int>(text.size()), "config.lua", c);
    return c;
}

// Copies the renderer container into a std::vector so that EXPECT_EQ can compare whole lists and
// print them on failure.
std::vector<int> renderers(const StartupConfig& c) {
    std::vector<int> out;
    for (int i = 0; i < c.renderers.size(); ++i)
        out.push_back(c.renderers[i]);
    return out;
}

} // namespace

TEST(ConfigReader, EmptyScriptKeepsDefaults) {
    StartupConfig c = read("");
    EXPECT_EQ(c.width, 800);
    EXPECT_EQ(c.height, 600);
    EXPECT_FALSE(c.fullscreen);
    EXPECT_TRUE(c.showCursor);
    EXPECT_FALSE(c.captureMouse);
    EXPECT_EQ(c.orientation, 0);
    EXPECT_EQ(c.frameRate, 0);
    EXPECT_FALSE(c.singleton);
    EXPECT_TRUE(c.vsync);
    EXPECT_TRUE(c.name.empty());
    EXPECT_TRUE(c.publisher.empty());
    EXPECT_EQ(c.renderers.size(), 0);
    EXPECT_TRUE(c.dataPath.empty());
}

TEST(ConfigReader, CopiesEveryKeyOfAcceptedType) {
    StartupConfig c = read(R"(
        name = "Demo"; width = 1024; height = 768.9; fullscreen = true; showCursor = false
        orientation = 90; framerate = 30; publisher = "Pub"; product = "Prod"; singleton = true
        datapath = "data/"; imagePath = "img"; fontPath = "fonts"; audioPath = "snd"
        localizationPath = "loc"; levelPath = "lvl"; scriptPath = "scr"; deviceModel = "pc"; vsync = false
    )");
    EXPECT_EQ(c.name, "Demo");
    EXPECT_FALSE(c.vsync);
    EXPECT_EQ(c.width, 1024);
    // 768.9 truncates to 768.
    EXPECT_EQ(c.height, 768);
    EXPECT_TRUE(c.fullscreen);
    EXPECT_FALSE(c.showCursor);
    // The degree value 90 is stored as index 1, not as 90.
    EXPECT_EQ(c.orientation, 1);
    EXPECT_EQ(c.frameRate, 30);
    EXPECT_EQ(c.publisher, "Pub");
    EXPECT_EQ(c.product, "Prod");
    EXPECT_TRUE(c.singleton);
    EXPECT_EQ(c.dataPath, "data/");
    EXPECT_EQ(c.imagePath, "img");
    EXPECT_EQ(c.fontPath, "fonts");
    EXPECT_EQ(c.audioPath, "snd");
    EXPECT_EQ(c.localizationPath, "loc");
    EXPECT_EQ(c.levelPath, "lvl");
    EXPECT_EQ(c.scriptPath, "scr");
    EXPECT_EQ(c.deviceModel, "pc");
}

TEST(ConfigReader, ConvertsAndIgnoresByType) {
    // Numeric strings count as numbers, numbers as strings; booleans only as booleans.
    StartupConfig c = read(R"(
        width = "1024"; height = "abc"; framerate = -2.7; name = 12
        fullscreen = 1; showCursor = "false"; singleton = 0; product = true; publisher = {}; vsync = 0
    )");
    // vsync = 0 is a number, not a boolean, so the default true stays.
    EXPECT_TRUE(c.vsync);
    EXPECT_EQ(c.width, 1024);
    // "abc" is not a numeric string, so the default height of 600 stays.
    EXPECT_EQ(c.height, 600);
    // -2.7 becomes -2, so the conversion truncates toward zero rather than flooring to -3.
    EXPECT_EQ(c.frameRate, -2);
    EXPECT_EQ(c.name, "12");
    EXPECT_FALSE(c.fullscreen);
    EXPECT_TRUE(c.showCursor);
    EXPECT_FALSE(c.singleton);
    EXPECT_TRUE(c.product.empty());
    EXPECT_TRUE(c.publisher.empty());
}

// Out-of-range values clamp: 1e12 becomes INT_MAX and -1e12 becomes INT_MIN. 0/0 is NaN and
// becomes 0.
TEST(ConfigReader, HugeNumbersAreClampedNotUndefined) {
    StartupConfig c = read("width = 1e12; height = -1e12; framerate = 0/0");
    EXPECT_EQ(c.width, 2147483647);
    EXPECT_EQ(c.height, -2147483647 - 1);
    EXPECT_EQ(c.frameRate, 0);
}

// Only 0, 90, 180 and 270 map, to 0 through 3. 45, 360, -90 and a boolean give 0, the string "270"
// converts, and 90.5 maps as 90.
TEST(ConfigReader, Orientation) {
    struct Case {
        const char* value;
        int expected;
    } cases[] = {
        {"0", 0},   {"90", 1},  {"180", 2},     {"270", 3},  {"45", 0},
        {"360", 0}, {"-90", 0}, {"\"270\"", 3}, {"90.5", 1}, {"true", 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.value);
        EXPECT_EQ(read(std::string("orientation = ") + k.value).orientation, k.expected);
    }
}

// Shown mappings are dx 0, egl 1, psp 2, sw 3, n3d 4, gles2 5, gl1 6 and gl2 7. Unknown names such
// as "vulkan" or "GL2" are skipped. A number is skipped without ending the list. A non-table
// value, or a table with no entry at index 1, gives an empty list.
TEST(ConfigReader, RendererList) {
    struct Case {
        const char* value;
        std::vector<int> expected;
    } cases[] = {
        {"{ \"dx\", \"gl1\" }", {0, 6}},
        {"{ \"gl2\", \"vulkan\", \"gl1\" }", {7, 6}},
        {"{ \"egl\", \"psp\", \"sw\", \"n3d\", \"gles2\" }", {1, 2, 3, 4, 5}},
        // The list ends at the first entry that is neither string nor number.
        {"{ \"gl2\", true, \"gl1\" }", {7}},
        {"{ \"gl1\", 7, \"gl2\" }", {6, 7}},
        {"{ [2] = \"gl1\" }", {}},
        {"\"gl2\"", {}},
        {"{ \"GL2\" }", {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.value);
        EXPECT_EQ(renderers(read(std::string("renderer = ") + k.value)), k.expected);
    }
}

TEST(ConfigReader, ScriptSeesOnlyItsOwnTable) {
    // The environment is an empty table: no library is reachable.
    EXPECT_THROW(read("name = tostring(5)"), lang::LuaException);
    // The script reads width back from its own table: 640 / 2 gives 320.
    StartupConfig c = read("width = 640; height = width / 2");
    EXPECT_EQ(c.height, 320);
}

TEST(ConfigReader, BrokenScriptsThrowLuaException) {
    try {
        read("width = = 3");
        FAIL() << "no exception";
    } catch (const lang::LuaException& e) {
        // The chunk name given to readText and the failing line appear together in the message,
        // here "config.lua:1".
        EXPECT_NE(std::string(e.getMessage().c_str()).find("config.lua:1"), std::string::npos)
            << e.getMessage().c_str();
    }
    EXPECT_THROW(read("error('boom')"), lang::LuaException);
}

TEST(ConfigReader, MissingFileThrowsIOException) {
    StartupConfig c;
    try {
        // Opening the file fails, and the IOException message is "Failed to open " followed by the
        // path.
        ConfigReader::readFile("/nonexistent/config.lua", c);
        FAIL() << "no exception";
    } catch (const lang::IOException& e) {
        EXPECT_STREQ(e.getMessage().c_str(), "Failed to open /nonexistent/config.lua");
    }
}

TEST(ConfigReader, ReadsFile) {
    // The file is written in binary mode to the test temp directory, read back, and removed at the
    // end.
    std::string path = testing::TempDir() + "config_reader_test.lua";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fputs("name = \"From file\"\nwidth = 320\n", f);
    std::fclose(f);
    StartupConfig c;
    ConfigReader::readFile(path.c_str(), c);
    EXPECT_EQ(c.name, "From file");
    EXPECT_EQ(c.width, 320);
    std::remove(path.c_str());
}
