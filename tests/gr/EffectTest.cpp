// Effect files: tokens, directives, techniques, passes, render states and
// every message of a malformed effect. Programs are compiled, so this runs
// with a real OpenGL context.
#include "gr/gl/GL_Context.h"
#include "gr/gl/GL_EffectParser.h"
#include "gr/gl/GL_Shader.h"
#include "gr/gl/GL_TextLoader.h"
#include "lang/Throwable.h"
#include "support/TempDir.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace {

// The smallest programs that compile and link. The vertex attribute is named DT_POSITION.
const char* const VERTEX = "attribute vec4 DT_POSITION;\nvoid main() { gl_Position = DT_POSITION; }\n";
const char* const FRAGMENT = "void main() { gl_FragColor = vec4(1.0); }\n";

// All tests share one hidden 16×16 SDL OpenGL window and one GL_Context, made once for the suite.
// Each test gets its own temporary directory that already holds v.vsh and f.fsh, so effects can
// name them by file name alone.
class EffectTest : public ::testing::Test {
protected:
    // An ASSERT failure here stops the set-up early. The remaining statements do not run, and the
    // tests that follow then fail.
    static void SetUpTestSuite() {
        ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
        s_window = SDL_CreateWindow("effect test", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(nullptr, s_window) << SDL_GetError();
        s_context = new gr::GL_Context(s_window);
    }
    // The context is released before the window is destroyed and SDL is shut down, so it never
    // outlives the window it was made on.
    static void TearDownTestSuite() {
        s_context = nullptr;
        SDL_DestroyWindow(s_window);
        SDL_Quit();
    }

    void SetUp() override {
        // The trailing slash lets file names be appended to dir directly.
        dir = (temp.path() + "/").c_str();
        write("v.vsh", VERTEX);
        write("f.fsh", FRAGMENT);
    }

    // Binary mode writes the text byte for byte, so line endings such as "\r\n" reach the parser
    // unchanged.
    void write(const char* name, const char* text) {
        std::ofstream out((dir + name).c_str(), std::ios::binary);
        out << text;
    }

    // Writes the effect to e.fx and loads it as shader "e". Parse, compile and link errors are
    // thrown from load() to the caller.
    lang::Ptr<gr::GL_Shader> load(const char* effect) {
        write("e.fx", effect);
        lang::Ptr<gr::GL_Shader> shader = new gr::GL_Shader(s_context.get(), "e", dir + "e.fx", 0);
        shader->load();
        return shader;
    }

    // The message after "Error in effect: <path>\n\n".
    lang::String failure(const char* effect) {
        try {
            load(effect);
        } catch (const lang::GraphicsException& e) {
            // Strips the "Error in effect: <path>\n\n" prefix so cases can compare just the
            // reason. When nothing is thrown, the test is failed and an empty string is returned.
            lang::String m = e.getMessage();
            lang::String prefix = lang::String("Error in effect: ") + dir + "e.fx\n\n";
            EXPECT_TRUE(m.startsWith(prefix)) << m.c_str();
            return m.substring(prefix.length());
        }
        ADD_FAILURE() << "no exception for: " << effect;
        return "";
    }

    static SDL_Window* s_window;
    static lang::Ptr<gr::GL_Context> s_context;
    tvhtest::TempDir temp{"effect"};
    lang::String dir;
};

SDL_Window* EffectTest::s_window = nullptr;
lang::Ptr<gr::GL_Context> EffectTest::s_context;

// One technique, one pass and the two programs: the least that loads.
const char* const MINIMAL = "technique T { pass P { VertexShader = v.vsh ; PixelShader = f.fsh ; } }";

TEST_F(EffectTest, Tokens) {
    lang::Array<gr::GL_EffectParser::Token> t = gr::GL_EffectParser::tokenize("a=b;\r\n\n  #x{c}\td");
    const char* texts[] = {"a", "=", "b", ";", "#", "x", "{", "c", "}", "d"};
    const int lines[] = {1, 1, 1, 1, 3, 3, 3, 3, 3, 3};
    ASSERT_EQ(10, t.size());
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(lang::String(texts[i]), t[i].text) << i;
        EXPECT_EQ(lines[i], t[i].line) << i;
    }
}

// Unset states fall back to back-face culling, depth test and depth write with GL_LESS, and
// blending off with ONE/ZERO. A nonzero program shows the pass linked, and technique 0 is current.
TEST_F(EffectTest, MinimalEffectHasDefaultRenderState) {
    lang::Ptr<gr::GL_Shader> s = load(MINIMAL);
    ASSERT_EQ(1, s->techniques().size());
    ASSERT_EQ(1, s->techniques()[0]->passes().size());
    const gr::GL_RenderState& r = s->techniques()[0]->passes()[0]->renderState();
    EXPECT_EQ(1, r.culling);
    EXPECT_EQ(GL_BACK, r.cullFace);
    EXPECT_EQ(1, r.depthTest);
    EXPECT_EQ(1, r.depthWrite);
    EXPECT_EQ(GL_LESS, r.depthFunc);
    EXPECT_EQ(0, r.blending);
    EXPECT_EQ(GL_ONE, r.blendSrc);
    EXPECT_EQ(GL_ZERO, r.blendDst);
    EXPECT_NE(0u, r.program);
    EXPECT_EQ(0, s->currentTechnique());
}

// Priority and sort are file-level properties. Setting blending leaves the blend equation at
// GL_FUNC_ADD and culling on.
TEST_F(EffectTest, BlendingStatesAndProperties) {
    lang::Ptr<gr::GL_Shader> s =
        load("priority = 7 ; sort = backtofront ;\n"
             "technique T { pass P { VertexShader = v.vsh ; PixelShader = f.fsh ;\n"
             "EnableBlending = TRUE ; BlendFuncSrc = SRC_ALPHA ; BlendFuncDst = ONE_MINUS_SRC_ALPHA ; } }");
    const gr::GL_RenderState& r = s->techniques()[0]->passes()[0]->renderState();
    EXPECT_EQ(1, r.blending);
    EXPECT_EQ(GL_SRC_ALPHA, r.blendSrc);
    EXPECT_EQ(GL_ONE_MINUS_SRC_ALPHA, r.blendDst);
    EXPECT_EQ(GL_FUNC_ADD, r.blendEquation);
    EXPECT_EQ(1, r.culling);
    EXPECT_EQ(7, s->priority());
    EXPECT_EQ(gr::Shader::SORT_BACKTOFRONT, s->sortMode());
}

// Unknown keys, values, properties and sort modes are reported without a line number, while
// token-level errors carry one. A value of several tokens fails at its second token, since ';' is
// expected there.
TEST_F(EffectTest, MessagesOfMalformedEffects) {
    const char* const pass = "technique T { pass P { VertexShader = v.vsh ; PixelShader = f.fsh ; ";
    struct Case {
        std::string effect;
        const char* message;
    } cases[] = {
        {std::string(pass) + "EnableBlending = MAYBE ; } }", "Unsupported value \"MAYBE\""},
        {std::string(pass) + "BlendEquation = FUNC REVERSE SUBTRACT ; } }",
         "Line 1: Malformed property! Expecting ';' instead of REVERSE"},
        {std::string(pass) + "Colour = RED ; } }", "Unsupported key \"Colour\""},
        {"technique T { pass P { VertexShader = v.vsh ; } }", "Line 1: Pass missing pixel shader!"},
        {"technique T { pass P { PixelShader = f.fsh ; } }", "Line 1: Pass missing vertex shader!"},
        {"\n\n\n\n}", "Line 5: Unexpected '}' encountered"},
        {"technique", "Line 1: Unexpected EOF while parsing 'technique'"},
        {"technique = {", "Line 1: Malformed or missing name '=' for 'technique'"},
        {"technique T x", "Line 1: Expected '{' instead of: x"},
        {"technique T { pass", "Line 1: Unexpected EOF while parsing 'pass'"},
        {"technique T { pass ; {", "Line 1: Malformed or missing name ';' for 'pass'"},
        {"technique T { blah", "Line 1: Unexpected token 'blah', expecting 'pass'"},
        {"technique T { pass P {", "Unexpected EOF while parsing file"},
        {"technique T { pass P { x =", "Line 1: Unexpected EOF while parsing pass property"},
        {"priority", "Line 1: Unexpected EOF while parsing property"},
        {"priority x", "Line 1: Malformed property! Expecting '=' instead of x"},
        {"priority = ;", "Line 1: Malformed value ';' for property!"},
        {"colour = red ;", "Unknown property for shader: colour"},
        {"sort = sideways ;", "Unknown sort mode sideways"},
        {"#", "Line 1: Unexpected EOF while parsing pre-prosessor directive"},
        {"#define", "Line 1: Unexpected EOF while parsing pre-prosessor directive"},
        {"#undef X", "Line 1: Unsupported pre-prosessor directive undef"},
        {"technique T { pass P { VertexShader = missing.vsh ; } }", nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.effect);
        lang::String m = failure(k.effect.c_str());
        // A null message accepts any non-empty reason, because here the exact text depends on
        // which check runs first.
        if (k.message)
            EXPECT_EQ(lang::String(k.message), m);
        else
            EXPECT_FALSE(m.empty());
    }
}

// Only the fixed head naming the failed file is checked, since the rest of the message comes from
// the driver.
TEST_F(EffectTest, CompileAndLinkFailuresNameTheFile) {
    write("bad.vsh", "void main() { this is not glsl }\n");
    lang::String m = failure("technique T { pass P { VertexShader = bad.vsh ; PixelShader = f.fsh ; } }");
    lang::String expected = lang::String("Failed to compile vertex shader: ") + dir + "bad.vsh\n\n";
    EXPECT_TRUE(m.startsWith(expected)) << m.c_str();
}

// C is undefined, so its branch is skipped, including the nested #ifdef A/#else/#endif, whose
// #else must not switch parsing back on. B is defined inside the pass before use, so the #else
// branch sets culling off and skips the nested C. A then chooses GEQUAL.
TEST_F(EffectTest, IfdefElseEndifNesting) {
    // A and B defined; C not. Only the defined branches may set states: a
    // skipped branch holds an unsupported key that would fail if parsed.
    lang::Ptr<gr::GL_Shader> s = load("#define A\n"
                                      "technique T { pass P { VertexShader = v.vsh ; PixelShader = f.fsh ;\n"
                                      "#define B\n"
                                      "#ifdef C\n"
                                      "  Broken = YES ;\n"
                                      "  #ifdef A\n Broken = YES ;\n #else\n Broken = YES ;\n #endif\n"
                                      "#else\n"
                                      "  #ifdef B\n"
                                      "    EnableCulling = FALSE ;\n"
                                      "    #ifdef C\n Broken = YES ;\n #endif\n"
                                      "  #else\n"
                                      "    Broken = YES ;\n"
                                      "  #endif\n"
                                      "#endif\n"
                                      "#ifdef A\n DepthFunc = GEQUAL ;\n #else\n Broken = YES ;\n #endif\n"
                                      "} }");
    const gr::GL_RenderState& r = s->techniques()[0]->passes()[0]->renderState();
    EXPECT_EQ(0, r.culling);
    EXPECT_EQ(GL_GEQUAL, r.depthFunc);
}

// The file-level "#version 120" and "#define ENABLE_MOVEUV" are placed ahead of the program text.
// GLSL requires #version first, and d.vsh's #error fires unless the define comes before its
// #ifndef.
TEST_F(EffectTest, DefinesReachProgramsAndMoveUv) {
    // The program only compiles when the define arrives on its first lines.
    write("d.vsh", "#ifndef ENABLE_MOVEUV\n#error missing define\n#endif\n"
                   "attribute vec4 DT_POSITION;\nvoid main() { gl_Position = DT_POSITION; }\n");
    lang::Ptr<gr::GL_Shader> s = load("#version 120\n#define ENABLE_MOVEUV\n"
                                      "technique T { pass P { VertexShader = d.vsh ; PixelShader = f.fsh ; } }");
    float v[4] = {9, 9, 9, 9};
    // ENABLE_MOVEUV gives the shader a TEX0_OFFSET vector that starts at zero, so the 9 is
    // overwritten with 0.
    s->getVector(v, "TEX0_OFFSET");
    EXPECT_EQ(0, v[0]);
    // GL_TextLoader::load writes each given line, followed by a line feed, ahead of the file's own
    // text.
    lang::Array<lang::String> lines;
    lines.add("#version 120");
    lines.add("#define ENABLE_MOVEUV");
    EXPECT_TRUE(
        gr::GL_TextLoader::load(lines, dir + "d.vsh").startsWith("#version 120\n#define ENABLE_MOVEUV\n#ifndef"));
}

// Includes are resolved against the including file's directory. inc1 expands to "// one\n//
// two\n", and main's include line adds its own "\n" before "void main() {}".
TEST_F(EffectTest, IncludesAndTheirFailures) {
    write("inc1.glsl", "// one\n#include \"inc2.glsl\"\n");
    write("inc2.glsl", "// two");
    write("main.vsh", "#include \"inc1.glsl\"\nvoid main() {}\n");
    lang::String text = gr::GL_TextLoader::load(lang::Array<lang::String>(), dir + "main.vsh");
    // The include line goes, its line feed stays.
    EXPECT_STREQ("// one\n// two\n\nvoid main() {}\n", text.c_str());

    // Including a file a second time counts as cyclic, whether it is repeated directly or already
    // pulled in through inc1. An unquoted name, or a quote that closes on the next line, is
    // malformed.
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"#include \"inc2.glsl\"\n#include \"inc2.glsl\"\n", "contains cyclic dependencies (inc2.glsl)"},
        {"#include \"inc1.glsl\"\n#include \"inc2.glsl\"\n", "contains cyclic dependencies (inc2.glsl)"},
        {"#include inc2.glsl\n", "Malformed #include!"},
        {"#include \"inc2.glsl\n\"", "Malformed #include!"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        write("x.vsh", k.text);
        try {
            gr::GL_TextLoader::load(lang::Array<lang::String>(), dir + "x.vsh");
            ADD_FAILURE() << "no exception";
        } catch (const lang::GraphicsException& e) {
            EXPECT_GE(e.getMessage().indexOf(k.message), 0) << e.getMessage().c_str();
            // The message begins with the path of the file that was loaded, even when the fault is
            // in an included file.
            EXPECT_TRUE(e.getMessage().startsWith(lang::String("File ") + dir + "x.vsh")) << e.getMessage().c_str();
        }
    }
    // A file including itself.
    write("self.vsh", "#include \"self.vsh\"\n");
    // A file that includes itself is reported as a GraphicsException, the same as any other cycle.
    EXPECT_THROW(gr::GL_TextLoader::load(lang::Array<lang::String>(), dir + "self.vsh"), lang::GraphicsException);
}

} // namespace
