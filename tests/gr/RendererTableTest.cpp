// The renderer table on a real window: which context each configured list
// gives, and how the "gl1" context starts.
#include "gr/CreateContext.h"
#include "gr/Texture.h"
#include "gr/gl1/GL1_Context.h"
#include "lang/Throwable.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

constexpr int W = 40;
constexpr int H = 30;

class RendererTableTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // An assertion failing here only leaves this function, so SetUp checks the window again to
        // stop each test before it can use a null window.
        ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
        // Called before the window is created, because it takes the window attributes in effect
        // when SDL_CreateWindow makes the GL window.
        gr::setWindowAttributes();
        // The 40 by 30 size is what the orientation and capture checks compare against.
        s_window = SDL_CreateWindow("renderer table", 0, 0, W, H, SDL_WINDOW_OPENGL);
        ASSERT_NE(nullptr, s_window) << SDL_GetError();
    }
    static void TearDownTestSuite() {
        SDL_DestroyWindow(s_window);
        SDL_Quit();
    }
    // Stops every test early when suite setup failed to make the window.
    void SetUp() override { ASSERT_NE(nullptr, s_window); }

    // Turns a brace list into the lang::Array<int> that createContext takes as its ordered list of
    // renderer kinds.
    static lang::Array<int> kinds(std::initializer_list<int> list) {
        lang::Array<int> a;
        for (int k : list)
            a.add(k);
        return a;
    }

    static SDL_Window* s_window;
};

// Out-of-class definition of the static window pointer that the whole suite shares.
SDL_Window* RendererTableTest::s_window = nullptr;

TEST_F(RendererTableTest, EachListGivesItsRenderer) {
    struct Case {
        std::initializer_list<int> list;
        gr::RendererType made;
    } cases[] = {
        {{}, gr::RENDERER_GL2},
        {{gr::RENDERER_GL1}, gr::RENDERER_GL1},
        {{gr::RENDERER_DX, gr::RENDERER_GL2}, gr::RENDERER_GL2},
        {{gr::RENDERER_GL1, gr::RENDERER_GL2}, gr::RENDERER_GL1},
    };
    // Each case pins a rule: an empty list still yields GL2; the first kind that can start wins,
    // so GL1 before GL2 gives GL1; a kind that does not start, here DX, is passed over for the
    // next one.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::vector<int>(c.list)));
        // The last argument is the orientation; 0 is used throughout this table.
        lang::Ptr<gr::Context> context = gr::createContext(kinds(c.list), s_window, 0);
        ASSERT_TRUE(context);
        EXPECT_EQ(c.made, context->rendererType());
    }
}

// When no listed kind can start, createContext throws a GraphicsException that names the
// renderer's long name and the reason, instead of returning an empty pointer.
TEST_F(RendererTableTest, NoRendererOfTheListExists) {
    try {
        gr::createContext(kinds({gr::RENDERER_SW}), s_window, 0);
        FAIL() << "a context was made";
    } catch (const lang::GraphicsException& e) {
        EXPECT_EQ(lang::String("Software Renderer renderer not supported! Reason:\nNot supported\n\n"), e.getMessage());
    }
}

TEST_F(RendererTableTest, Gl1StartsInTheConfiguredOrientationAndClearsFrames) {
    // Orientation 1 reports width and height swapped: width() is H (30) and height() is W (40),
    // while the captured frame below keeps the window's own 40 by 30 size.
    lang::Ptr<gr::Context> context = gr::createContext(kinds({gr::RENDERER_GL1}), s_window, 1);
    ASSERT_TRUE(context);
    EXPECT_EQ(1, context->orientation());
    EXPECT_EQ(H, context->width());
    EXPECT_EQ(W, context->height());

    context->setFrameCapture(true);
    for (uint32_t colour : {0xFF2040C0u, 0xFF00FF00u}) {
        SCOPED_TRACE(colour);
        context->clear(colour);
        context->present();
        int w = 0, h = 0;
        const std::vector<uint8_t>& frame = context->capturedFrame(&w, &h);
        ASSERT_EQ(W, w);
        ASSERT_EQ(H, h);
        // Samples the first pixel, the middle and the last pixel of a 4-byte-per-pixel frame; with
        // 40 by 30 that is 4800 bytes, so the offsets are 0, 2400 and 4796, each the start of a
        // pixel.
        for (size_t i : {size_t(0), frame.size() / 2, frame.size() - 4}) {
            // The colour is packed as 0xAARRGGBB and the frame holds red, green, blue in that
            // order, so 0xFF2040C0 must give bytes 0x20, 0x40, 0xC0.
            EXPECT_EQ((colour >> 16) & 0xFF, frame[i]);
            EXPECT_EQ((colour >> 8) & 0xFF, frame[i + 1]);
            EXPECT_EQ(colour & 0xFF, frame[i + 2]);
        }
    }
}

TEST_F(RendererTableTest, OldDriverIsReportedUnderTheLongName) {
    // The creator stands in for a device whose GL_VERSION names 1.2.
    auto oldDriver = [](gr::RendererType) -> lang::Ptr<gr::Context> {
        gr::GL1_requireVersion("1.2.1 Fake Driver");
        return nullptr;
    };
    try {
        // This overload takes a creator in place of a window, so the version check runs without a
        // real driver; the exception thrown inside the creator reaches the caller under the GL1
        // kind's long name.
        gr::createContext(kinds({gr::RENDERER_GL1}), oldDriver);
        FAIL() << "a context was made";
    } catch (const lang::GraphicsException& e) {
        EXPECT_EQ(lang::String("OpenGL 1.4 renderer not supported! Reason:\nOpenGL 1.3 is not supported\n\n"),
                  e.getMessage());
    }
}

} // namespace
