/*
 * Checks how the renderer factory walks a list of renderer codes. It asks an injected creator for
 * a context per code and returns the first one that succeeds. When every code fails, it throws one
 * GraphicsException whose message joins a labelled reason for each failed code. The Creator stub
 * records each code it is asked for in a vector owned by the test, so each test can check both the
 * chosen renderer and the order of attempts. An empty preference list falls back to code 7 and
 * then 6.
 */
#include "framework/RendererFactory.h"
#include "lang/Throwable.h"

#include "framework/FakeContext.h"

#include <gtest/gtest.h>

#include <vector>

using framework::RendererFactory;
using framework_test::FakeContext;

namespace {

// Copies the codes in order into the lang::Array that create takes; an empty initializer list
// gives an empty array.
lang::Array<int> list(std::initializer_list<int> codes)
{
    lang::Array<int> a;
    for (int c : codes) a.add(c);
    return a;
}

// Builds contexts for the codes in `working`, fails the others as the real
// creator does, and records every attempt.
struct Creator {
    std::vector<int> working;
    // Points at a vector owned by the test, which must outlive every create call made through this
    // creator.
    std::vector<int>* tried;

    lang::Ptr<gr::Context> operator()(int code) const
    {
        tried->push_back(code);
        for (int w : working)
            if (w == code)
                return new FakeContext(static_cast<gr::RendererType>(code));
        // The GL2 code fails with its own reason, so the tests can tell its text apart from the
        // generic one.
        if (code == gr::RENDERER_GL2)
            throw lang::GraphicsException("OpenGL 2.0 is not available");
        throw lang::GraphicsException("Not supported");
    }
};

// Returns the message of the GraphicsException that create throws, or a marker string when create
// succeeds, so a test can compare the whole combined text.
std::string failureText(const RendererFactory& f, const lang::Array<int>& prefs)
{
    try {
        f.create(prefs);
    } catch (const lang::GraphicsException& e) {
        return e.getMessage().c_str();
    }
    return "(no exception)";
}

} // namespace

TEST(RendererFactory, TakesFirstWorkingRenderer)
{
    std::vector<int> tried;
    RendererFactory f(Creator{{6}, &tried});
    lang::Ptr<gr::Context> c = f.create(list({0, 6}));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->rendererType(), gr::RENDERER_GL1);
    EXPECT_EQ(tried, (std::vector<int>{0, 6}));
}

TEST(RendererFactory, EmptyListTriesGl2ThenGl1)
{
    std::vector<int> tried;
    RendererFactory f(Creator{{6}, &tried});
    EXPECT_EQ(f.create(list({}))->rendererType(), gr::RENDERER_GL1);
    // Only code 6 works here, so both fallback codes are tried, 7 first.
    EXPECT_EQ(tried, (std::vector<int>{7, 6}));

    tried.clear();
    RendererFactory both(Creator{{6, 7}, &tried});
    EXPECT_EQ(both.create(list({}))->rendererType(), gr::RENDERER_GL2);
    // With 7 working, the fallback stops at the first code and never tries 6.
    EXPECT_EQ(tried, (std::vector<int>{7}));
}

TEST(RendererFactory, CollectsEveryFailure)
{
    std::vector<int> tried;
    RendererFactory f(Creator{{}, &tried});
    EXPECT_EQ(failureText(f, list({0})), "DirectX renderer not supported! Reason:\nNot supported\n\n");
    EXPECT_EQ(failureText(f, list({})),
              "OpenGL 2.0 renderer not supported! Reason:\nOpenGL 2.0 is not available\n\n"
              "OpenGL 1.4 renderer not supported! Reason:\nNot supported\n\n");
}

TEST(RendererFactory, ReasonsWithBracesOrBackslashesStayLiteral)
{
    RendererFactory f([](int) -> lang::Ptr<gr::Context> {
        throw lang::GraphicsException(lang::Format("{0}", "driver said {0} \\n"));
    });
    // The reason holds a literal {0} and a backslash followed by n, and the expected message keeps
    // them verbatim, so the factory must not run reasons through formatting.
    EXPECT_EQ(failureText(f, list({7})), "OpenGL 2.0 renderer not supported! Reason:\ndriver said {0} \\n\n\n");
}

TEST(RendererFactory, StandardExceptionsCountAsFailures)
{
    RendererFactory f([](int code) -> lang::Ptr<gr::Context> {
        if (code == 7) throw std::runtime_error("bad driver");
        return new FakeContext(gr::RENDERER_GL1);
    });
    // The runtime_error thrown for code 7 counts as an ordinary failure, and code 6 is tried next.
    EXPECT_EQ(f.create(list({7, 6}))->rendererType(), gr::RENDERER_GL1);
}
