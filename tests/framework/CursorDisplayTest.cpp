// Cursors made from image files need a display; this program runs under Xvfb.
#include "framework/sdl/OSSdl.h"
#include "img/PngWriter.h"
#include "lang/Throwable.h"
#include "support/TempDir.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace framework;

namespace {

struct CursorFiles : testing::Test {
    tvhtest::TempDir dir{"cursor"};
    lang::Array<lang::String> args;

    void SetUp() override { ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
    void TearDown() override { SDL_Quit(); }
    std::string file(const char* name) const { return dir.file(name); }
};

TEST_F(CursorFiles, ImageFilesBecomeCursorsAndStayInTheTable) {
    // A 16 x 16 arrow-ish cursor: opaque white triangle on transparency.
    std::vector<uint8_t> rgba(16 * 16 * 4, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x <= y; ++x)
            for (int c = 0; c < 4; ++c)
                rgba[(y * 16 + x) * 4 + c] = 255;
    std::string png = file("arrow.png");
    img::writePng(png.c_str(), rgba, 16, 16);

    OSSdl os(args);
    os.initCursors(true);
    SDL_Cursor* arrow = SDL_GetCursor();
    EXPECT_EQ(os.setCursor(png.c_str()), "DEFAULT");
    SDL_Cursor* fromFile = SDL_GetCursor();
    EXPECT_NE(fromFile, arrow);
    // The second time the table answers; the file is not read again.
    std::filesystem::remove(png);
    EXPECT_EQ(os.setCursor("DEFAULT"), png.c_str());
    EXPECT_EQ(os.setCursor(png.c_str()), "DEFAULT");
    EXPECT_EQ(SDL_GetCursor(), fromFile);
}

TEST_F(CursorFiles, UnreadableImageThrowsWithTheReadersMessageAsCode) {
    std::string bad = file("broken.png");
    std::ofstream(bad, std::ios::binary) << "\x89PNG\r\n\x1a\n not really";
    OSSdl os(args);
    os.initCursors(true);
    try {
        os.setCursor(bad.c_str());
        FAIL() << "no exception";
    } catch (const lang::Exception& e) {
        std::string text = e.getMessage().c_str();
        std::string head = "Setting cursor \"" + bad + "\" failed! Code: ";
        EXPECT_EQ(text.compare(0, head.size(), head), 0) << text;
        // The code names the file, as the image reader's messages do.
        EXPECT_NE(text.find(bad, head.size()), std::string::npos) << text;
    }
    EXPECT_EQ(os.setCursor("EMPTY"), "DEFAULT");
}

} // namespace
