// What only the fixed-function renderer has: its version check, its shader
// templates, texture stages and blend factors, and its matrix cache. What it
// shares with the OpenGL 2.0 renderer is covered by GLContextTest.
#include "gr/Image.h"
#include "gr/Primitive.h"
#include "gr/Shader.h"
#include "gr/Texture.h"
#include "gr/gl1/GL1_Context.h"
#include "gr/gl1/GL1_Shader_Default.h"
#include "lang/Throwable.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int W = 64;
constexpr int H = 48;

TEST(GL1VersionTest, OpenGL13OrLaterIsRequired) {
    const struct {
        const char* version;
        bool accepted;
    } cases[] = {
        {"1.2", false},
        {"1.2.1 Fake Driver", false},
        {"1.1.0", false},
        {"0.9", false},
        {"", false},
        {"OpenGL ES 2.0", false},
        {"1.", false},
        {"1.3", true},
        {"1.4.0 Vendor", true},
        {"2.1 Mesa 22.3.6", true},
        {"4.6 (Compatibility Profile) Mesa", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        if (c.accepted) {
            EXPECT_NO_THROW(gr::GL1_requireVersion(c.version));
            continue;
        }
        try {
            gr::GL1_requireVersion(c.version);
            ADD_FAILURE() << "accepted";
        } catch (const lang::GraphicsException& e) {
            EXPECT_EQ(lang::String("OpenGL 1.3 is not supported"), e.getMessage());
        }
    }
}

class GL1ContextTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
        gr::GL_setWindowAttributes();
        s_window = SDL_CreateWindow("gl1 test", 0, 0, W, H, SDL_WINDOW_OPENGL);
        ASSERT_NE(nullptr, s_window) << SDL_GetError();
    }
    static void TearDownTestSuite() {
        SDL_DestroyWindow(s_window);
        SDL_Quit();
    }
    void SetUp() override {
        ASSERT_NE(nullptr, s_window);
        lang::Ptr<gr::Context> made = gr::GL1_createContext(s_window, 0);
        context = static_cast<gr::GL1_Context*>(made.get());
        context->setShaderPath("shaders/");
    }
    void TearDown() override { context = nullptr; }

    void grab() {
        context->setFrameCapture(true);
        context->present();
        int w = 0, h = 0;
        frame = context->capturedFrame(&w, &h);
        ASSERT_EQ(W, w);
    }
    uint32_t pixel(int x, int y) const {
        const uint8_t* p = &frame[(size_t(y) * W + x) * 4];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }

    // A texture whose left half is one A8R8G8B8 colour and right half another.
    // Filtering mixes the two (and, as textures repeat, the two edges) only
    // near x = 0, W / 2 and W - 1: the tests look at x = 12 and W - 12.
    lang::Ptr<gr::Texture> halves(uint32_t left, uint32_t right) {
        gr::SurfaceFormat f = gr::SurfaceFormat::SURFACE_A8R8G8B8;
        lang::Ptr<gr::Texture> t = context->createTexture(8, 4, 0, &f, nullptr, 0);
        uint32_t pixels[32];
        for (int i = 0; i < 32; ++i)
            pixels[i] = (i % 8) < 4 ? left : right;
        t->blt(0, 0, pixels, 32, 0, 8, 4, gr::SurfaceFormat::SURFACE_A8R8G8B8, nullptr, gr::SurfaceFormat());
        return t;
    }

    // Two clockwise triangles over the whole window with one or two texture
    // coordinate sets running 0 to 1 from left to right.
    void drawScreenQuad(gr::Shader* shader, int textureSets) {
        gr::VertexFormat f;
        f.addPosition();
        for (int i = 0; i < textureSets; ++i)
            f.addTextureCoordinate(gr::DF_V2_32);
        lang::Ptr<gr::Primitive> p = context->createPrimitive(gr::PRIM_TRI, f, 6, 0, 0);
        const float pos[24] = {-1, 1, 0, 1, 1, 1, 0, 1, -1, -1, 0, 1, -1, -1, 0, 1, 1, 1, 0, 1, 1, -1, 0, 1};
        const float uv[24] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0};
        p->setVertexPositions(0, pos, 6);
        for (int i = 0; i < textureSets; ++i)
            p->setVertexTextureCoordinates(0, i, uv, 6);
        p->setVertexRangeBegin(0);
        p->setVertexRangeEnd(6);
        p->setShader(shader);
        int passes = shader->begin();
        for (int i = 0; i < passes; ++i) {
            shader->beginPass(i);
            p->render();
            shader->endPass();
        }
        shader->end();
    }

    // A quad over the whole window at depth z (-1 near, 1 far), drawn
    // clockwise (front-facing) or counter-clockwise, with one texture set.
    void drawQuadAt(gr::Shader* shader, float z, bool clockwise) {
        gr::VertexFormat f;
        f.addPosition().addTextureCoordinate(gr::DF_V2_32);
        lang::Ptr<gr::Primitive> p = context->createPrimitive(gr::PRIM_TRI, f, 6, 0, 0);
        const float l = -1, r = 1, t = 1, b = -1;
        const float cw[24] = {l, t, z, 1, r, t, z, 1, l, b, z, 1, l, b, z, 1, r, t, z, 1, r, b, z, 1};
        const float ccw[24] = {l, t, z, 1, l, b, z, 1, r, t, z, 1, l, b, z, 1, r, b, z, 1, r, t, z, 1};
        const float uv[24] = {};
        p->setVertexPositions(0, clockwise ? cw : ccw, 6);
        p->setVertexTextureCoordinates(0, 0, uv, 6);
        p->setVertexRangeBegin(0);
        p->setVertexRangeEnd(6);
        p->setShader(shader);
        shader->begin();
        shader->beginPass(0);
        p->render();
        shader->endPass();
        shader->end();
    }

    static SDL_Window* s_window;
    lang::Ptr<gr::GL1_Context> context;
    std::vector<uint8_t> frame;
};

SDL_Window* GL1ContextTest::s_window = nullptr;

TEST_F(GL1ContextTest, EveryRequestIsAFreshCloneOfTheTemplate) {
    lang::Ptr<gr::Shader> a = context->createShader("shaders/sprite-alpha");
    ASSERT_TRUE(a);
    EXPECT_EQ(lang::String("sprite-alpha"), a->name());
    gr::GL1_Shader_Default* made = static_cast<gr::GL1_Shader_Default*>(a.get());
    EXPECT_EQ(0x1C000, made->flags());
    EXPECT_EQ(GLenum(GL_ONE), made->blendSource());
    EXPECT_EQ(GLenum(GL_ONE_MINUS_SRC_ALPHA), made->blendDestination());

    // What the first holder sets is its own: neither the template nor a later
    // request for the same name, under any path, sees it.
    lang::Ptr<gr::Texture> t = halves(0xFFFFFFFF, 0xFFFFFFFF);
    const float scaleBias[4] = {0.5f, 0.25f, 0.25f, 0};
    a->setTexture("BASEMAP", t.get());
    a->setTexture("BASEMAP1", t.get());
    a->setFloat("ALPHA_FACTOR", 0.25f);
    a->setVector("SCALEBIAS", scaleBias);
    for (const lang::Ptr<gr::GL1_Shader_Default>& tpl : context->templates())
        EXPECT_EQ(nullptr, tpl->getTexture("BASEMAP")) << tpl->name().c_str();
    for (const char* name : {"shaders/sprite-alpha", "other/place/sprite-alpha"}) {
        SCOPED_TRACE(name);
        lang::Ptr<gr::Shader> b = context->createShader(name);
        EXPECT_NE(a.get(), b.get());
        EXPECT_EQ(nullptr, b->getTexture("BASEMAP"));
        EXPECT_EQ(nullptr, b->getTexture("BASEMAP1"));
        EXPECT_EQ(1.0f, b->getFloat("ALPHA_FACTOR"));
        float v[4];
        b->getVector(v, "SCALEBIAS");
        EXPECT_EQ(1.0f, v[0]);
        EXPECT_EQ(0.0f, v[1]);
        EXPECT_TRUE(b->hasTechnique("anything"));
        EXPECT_EQ(1, b->begin());
    }
    EXPECT_EQ(3, context->shaders().size());
}

// The game's masked images ask for the template alpha images draw with and
// set the sprite sheet as the second texture at every draw. Images drawn
// after that must not be cut out by the sheet.
TEST_F(GL1ContextTest, AMaskedDrawLeavesLaterAlphaImagesAlone) {
    lang::Ptr<gr::Texture> colour = halves(0xFF0000FF, 0xFF0000FF);
    lang::Ptr<gr::Texture> sheet = halves(0x00000000, 0x00000000);
    lang::Ptr<gr::Shader> masked = context->createShader("shaders/sprite-straightalpha");
    masked->setTexture("BASEMAP", colour.get());
    masked->setTexture("BASEMAP1", sheet.get());
    context->clear(0xFF000000);
    drawScreenQuad(masked.get(), 2);

    lang::Ptr<gr::Image> red = context->createImage(4, 4, 0, gr::SurfaceFormat::SURFACE_A8R8G8B8, nullptr);
    std::vector<uint32_t> pixels(16, 0xFFFF0000);
    red->blt(0, 0, pixels.data(), 16, 0, 4, 4, gr::SurfaceFormat::SURFACE_A8R8G8B8, nullptr, gr::SurfaceFormat());
    red->drawRegion(context.get(), 0, 0, 0, 0, 4, 4, float(W), float(H));
    grab();
    EXPECT_EQ(0xFF0000u, pixel(12, 20));
    EXPECT_EQ(0xFF0000u, pixel(W - 12, H - 12));
}

TEST_F(GL1ContextTest, UnknownTemplateIsRefused) {
    // The effects of the shader renderer are not templates here.
    for (const char* name : {"shaders/2d-sprite-alpha-masked", "shaders/sprite-alpha2"}) {
        SCOPED_TRACE(name);
        try {
            context->createShader(name);
            ADD_FAILURE() << "a shader was made";
        } catch (const lang::GraphicsException& e) {
            EXPECT_EQ(lang::String("Shader template ") + name + " not found", e.getMessage());
        }
    }
    EXPECT_EQ(0, context->shaders().size());
}

TEST_F(GL1ContextTest, ImagesBlendByTheirAlpha) {
    const struct {
        gr::SurfaceFormat::SurfaceFormatType format;
        bool blends;
    } cases[] = {{gr::SurfaceFormat::SURFACE_A8R8G8B8, true}, {gr::SurfaceFormat::SURFACE_R8G8B8, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        lang::Ptr<gr::Image> image = context->createImage(4, 4, 0, c.format, nullptr);
        image->drawRegion(context.get(), 2, 2, 0, 0, 4, 4, 4, 4);
        context->flush2D();
        EXPECT_EQ(c.blends, glIsEnabled(GL_BLEND) == GL_TRUE);
        if (!c.blends)
            continue;
        GLint src = 0, dst = 0;
        glGetIntegerv(GL_BLEND_SRC_RGB, &src);
        glGetIntegerv(GL_BLEND_DST_RGB, &dst);
        // The textures hold straight colours, as their files do.
        EXPECT_EQ(GL_SRC_ALPHA, src);
        EXPECT_EQ(GL_ONE_MINUS_SRC_ALPHA, dst);
    }
}

TEST_F(GL1ContextTest, ScaleBiasMovesTheTextureCoordinates) {
    lang::Ptr<gr::Texture> t = halves(0xFFFF0000, 0xFF00FF00);
    lang::Ptr<gr::Shader> shader = context->createShader("shaders/unlit-tex");
    shader->setTexture("BASEMAP", t.get());
    context->clear(0xFF000000);
    drawScreenQuad(shader.get(), 1);
    grab();
    EXPECT_EQ(0xFF0000u, pixel(12, 20));
    EXPECT_EQ(0x00FF00u, pixel(W - 12, 20));

    // Half the texture from its middle: green throughout.
    const float scaleBias[4] = {0.5f, 0.5f, 0, 0};
    shader->setVector("SCALEBIAS", scaleBias);
    context->clear(0xFF000000);
    drawScreenQuad(shader.get(), 1);
    grab();
    EXPECT_EQ(0x00FF00u, pixel(12, 20));
    EXPECT_EQ(0x00FF00u, pixel(W - 12, 20));

    // The next shader without one draws the texture as it is again.
    lang::Ptr<gr::Shader> plain = context->createShader("shaders/unlit-tex");
    plain->setTexture("BASEMAP", t.get());
    context->clear(0xFF000000);
    drawScreenQuad(plain.get(), 1);
    grab();
    EXPECT_EQ(0xFF0000u, pixel(12, 20));
    EXPECT_EQ(0x00FF00u, pixel(W - 12, 20));
}

// The 3D templates test and write depth and cull back faces; the 2D ones
// draw over whatever is there, from either side. Checked by drawing: a red
// quad near the eye, then a green one behind it (with the template itself,
// and with a depth-testing template, to see whether it wrote depth), and a
// red quad facing away.
TEST_F(GL1ContextTest, TemplatesTestDepthAndCullAsTheirKindNeeds) {
    const struct {
        const char* name;
        bool depth;
        bool culls;
    } cases[] = {
        {"unlit-plain", true, true},
        {"unlit-tex", true, true},
        {"unlit-tex-alpha", false, true},
        {"diff-plain", true, true},
        {"diff-tex", true, true},
        {"diff-tex-alpha", false, true},
        {"sprite", false, false},
        {"sprite-alpha", false, false},
        {"sprite-straightalpha", false, false},
        {"sprite-plain", false, false},
        {"sprite-alphaplain", false, false},
        {"lines-debug", false, true},
    };
    const float RED[4] = {1, 0, 0, 1}, GREEN[4] = {0, 1, 0, 1};
    lang::Ptr<gr::Texture> redTexture = halves(0xFFFF0000, 0xFFFF0000);
    lang::Ptr<gr::Texture> greenTexture = halves(0xFF00FF00, 0xFF00FF00);
    auto make = [&](const char* name, bool red) {
        lang::Ptr<gr::Shader> shader = context->createShader(lang::String("shaders/") + name);
        static_cast<gr::GL1_Shader_Default*>(shader.get())->setColour(red ? RED : GREEN);
        shader->setTexture("BASEMAP", (red ? redTexture : greenTexture).get());
        return shader;
    };
    // Which of the two showed: red or green dominates, whatever the lighting.
    auto redWon = [&] {
        grab();
        const uint32_t p = pixel(W / 2, H / 2);
        return (p >> 16 & 0xFF) > (p >> 8 & 0xFF);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        context->clear(0xFF000000);
        drawQuadAt(make(c.name, true).get(), 0, true);
        drawQuadAt(make(c.name, false).get(), 0.5f, true);
        EXPECT_EQ(c.depth, redWon()) << "depth test";

        context->clear(0xFF000000);
        drawQuadAt(make(c.name, true).get(), 0, true);
        drawQuadAt(make("unlit-plain", false).get(), 0.5f, true);
        EXPECT_EQ(c.depth, redWon()) << "depth writes";

        context->clear(0xFF000000);
        drawQuadAt(make(c.name, true).get(), 0, false);
        grab();
        EXPECT_EQ(c.culls, pixel(W / 2, H / 2) == 0u) << "culling";
    }
}

TEST_F(GL1ContextTest, SecondTextureCutsOutByItsAlpha) {
    // The masked image stage: colour from the first texture, alpha from both.
    lang::Ptr<gr::Texture> colour = halves(0xFF0000FF, 0xFF0000FF);
    lang::Ptr<gr::Texture> mask = halves(0x00FF0000, 0xFFFF0000);
    lang::Ptr<gr::Shader> shader = context->createShader("shaders/sprite-straightalpha");
    shader->setTexture("BASEMAP", colour.get());
    shader->setTexture("BASEMAP1", mask.get());
    context->clear(0xFF000000);
    drawScreenQuad(shader.get(), 2);
    grab();
    EXPECT_EQ(0u, pixel(12, 20));
    EXPECT_EQ(0x0000FFu, pixel(W - 12, 20));

    // A fade reaches the masked stage too.
    shader->setFloat("ALPHA_FACTOR", 0.5f);
    context->clear(0xFF000000);
    drawScreenQuad(shader.get(), 2);
    grab();
    EXPECT_NEAR(128, int(pixel(W - 12, 20) & 0xFF), 3);
}

TEST_F(GL1ContextTest, LitTemplatesShadeByTheNormal) {
    // Light 0 shines along +z; the left triangle faces it, the right one faces away.
    lang::Ptr<gr::Shader> shader = context->createShader("shaders/diff-plain");
    const float light[4] = {0, 0, 1, 0}, red[4] = {1, 0, 0, 1}, blue[4] = {0, 0, 0.5f, 1};
    shader->setVector("LIGHTP0", light);
    shader->setVector("DIFFUSEC", red);
    shader->setVector("AMBIENTC", blue);
    gr::VertexFormat f;
    f.addPosition().addNormal();
    lang::Ptr<gr::Primitive> p = context->createPrimitive(gr::PRIM_TRI, f, 6, 0, 0);
    // Two clockwise triangles: the left and the right half of the window.
    const float pos[24] = {-1, 1, 0, 1, 0, 1, 0, 1, -1, -1, 0, 1, 0, 1, 0, 1, 1, 1, 0, 1, 0, -1, 0, 1};
    const float normals[24] = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0};
    p->setVertexPositions(0, pos, 6);
    p->setVertexNormals(0, normals, 6);
    p->setVertexRangeBegin(0);
    p->setVertexRangeEnd(6);
    p->setShader(shader.get());
    context->clear(0xFF000000);
    shader->begin();
    shader->beginPass(0);
    p->render();
    shader->endPass();
    shader->end();
    grab();
    // Global ambient 0.2 everywhere, light 0's ambient adds blue, its diffuse
    // colour only where the face looks at the light.
    const uint32_t lit = pixel(6, 6), unlit = pixel(40, 6);
    EXPECT_EQ(255u, lit >> 16);
    EXPECT_NEAR(51, int(unlit >> 16), 3);
    EXPECT_NEAR(51, int((lit >> 8) & 0xFF), 3);
    EXPECT_NEAR(178, int(lit & 0xFF), 3);
    EXPECT_NEAR(178, int(unlit & 0xFF), 3);
}

TEST_F(GL1ContextTest, UnchangedMatrixIsNotLoadedAgain) {
    gr::GL1_StateCache& fixed = context->fixedState();
    math::float4x4 m = math::float4x4::identity();
    m.m[0][3] = 0.25f;
    fixed.resetCounters();
    fixed.loadMatrix(gr::GL1_StateCache::MATRIX_MODELVIEW, m);
    const int first = fixed.deviceCalls();
    EXPECT_GE(first, 1);
    fixed.loadMatrix(gr::GL1_StateCache::MATRIX_MODELVIEW, m);
    EXPECT_EQ(first, fixed.deviceCalls());
    // Row-major in, the device's column-major out.
    GLfloat device[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, device);
    EXPECT_EQ(0.25f, device[12]);
    m.m[0][3] = 0.5f;
    fixed.loadMatrix(gr::GL1_StateCache::MATRIX_MODELVIEW, m);
    EXPECT_GT(fixed.deviceCalls(), first);
}

} // namespace
