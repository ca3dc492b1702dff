// Both OpenGL renderers drawn under a virtual X server and read back: every
// case runs on each, with the same fixture and the same expected pixels.
#include "gr/Batch2D.h"
#include "gr/Image.h"
#include "gr/Primitive.h"
#include "gr/Shader.h"
#include "gr/Texture.h"
#include "gr/gl/GL_Context.h"
#include "gr/gl/GL_StateCache.h"
#include "gr/gl/GL_Texture.h"
#include "gr/gl1/GL1_Context.h"
#include "lang/Debug.h"
#include "lang/Throwable.h"
#include "lang/math/Constants.h"
#include "support/TempDir.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Every expected pixel in these cases is worked out against this 64 x 48 window, and SetUp asserts
// that the context reports the same size.
constexpr int W = 64;
constexpr int H = 48;

// Shader paths are built from this directory, so when TVH_SOURCE_DIR is unset the tests must run
// from the source root for "./game/shaders/" to resolve.
lang::String sourceDir() {
    const char* s = std::getenv("TVH_SOURCE_DIR");
    return s ? lang::String(s) : lang::String(".");
}

// Parameterised by renderer type, so each TEST_P body runs once for every value passed to
// INSTANTIATE_TEST_SUITE_P below.
class GLContextTest : public ::testing::TestWithParam<gr::RendererType> {
protected:
    // One window serves the whole suite. GL_setWindowAttributes is called before SDL_CreateWindow
    // so that whatever attributes it sets apply to the window made here.
    static void SetUpTestSuite() {
        ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
        gr::GL_setWindowAttributes();
        s_window = SDL_CreateWindow("gr test", 0, 0, W, H, SDL_WINDOW_OPENGL);
        ASSERT_NE(nullptr, s_window) << SDL_GetError();
    }
    static void TearDownTestSuite() {
        SDL_DestroyWindow(s_window);
        SDL_Quit();
    }

    // A fresh context is made for every case. The GL1 branch goes through its factory and casts to
    // GL_Context, so the shared cases reach both renderers through one pointer type.
    void SetUp() override {
        ASSERT_NE(nullptr, s_window);
        if (GetParam() == gr::RENDERER_GL1) {
            lang::Ptr<gr::Context> made = gr::GL1_createContext(s_window, 0);
            context = static_cast<gr::GL_Context*>(made.get());
        } else {
            context = new gr::GL_Context(s_window);
        }
        context->setShaderPath(sourceDir() + "/game/shaders/");
        // Width and height are checked before any orientation is set, so they are the window's own
        // 64 x 48.
        ASSERT_EQ(W, context->width());
        ASSERT_EQ(H, context->height());
    }
    // Dropping the reference here keeps one test's context from still being held when the next
    // SetUp makes another on the same window.
    void TearDown() override { context = nullptr; }

    // The renderer's shader name for what the effect of that name draws.
    const char* shaderName(const char* effect) const {
        // Only under GL1 is an effect name swapped for a template name, for example "2d-sprite"
        // becomes "sprite". Names not in the table, and every name under GL2, pass through
        // unchanged.
        static const char* const FIXED[][2] = {{"2d-sprite", "sprite"}, {"2d-vertexcolor", "sprite-plain"}};
        const char* name = effect;
        for (const auto& pair : FIXED) {
            if (GetParam() == gr::RENDERER_GL1 && std::string(effect) == pair[0])
                name = pair[1];
        }
        return name;
    }
    lang::String shaderFor(const char* effect) const { return sourceDir() + "/game/shaders/" + shaderName(effect); }

    // The frame as the screenshot path reads it: R, G, B, A rows, top first.
    void grab() {
        // Capture is switched on before present() so that this present fills capturedFrame. The
        // size is then checked against the back buffer, and frameWidth keeps the row length that
        // pixel() indexes with.
        context->setFrameCapture(true);
        context->present();
        int w = 0, h = 0;
        frame = context->capturedFrame(&w, &h);
        ASSERT_EQ(context->backBufferWidth(), w);
        ASSERT_EQ(context->backBufferHeight(), h);
        frameWidth = w;
    }
    // Packs R, G and B into 0xRRGGBB and drops alpha. Bytes 255, 0, 0, any give 0xFF0000, and an
    // opaque black clear reads back as 0.
    uint32_t pixel(int x, int y) const {
        const uint8_t* p = &frame[(size_t(y) * frameWidth + x) * 4];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }

    // The source is always A8R8G8B8 at a pitch of w * 4 bytes, whatever format the image is stored
    // in, so the image's format decides what survives, for example alpha under R8G8B8.
    lang::Ptr<gr::Image> makeImage(int w, int h, uint32_t argb, gr::SurfaceFormat format) {
        lang::Ptr<gr::Image> image = context->createImage(w, h, 0, format, nullptr);
        std::vector<uint32_t> pixels(size_t(w) * h, argb);
        image->blt(0, 0, pixels.data(), w * 4, 0, w, h, gr::SurfaceFormat::SURFACE_A8R8G8B8, nullptr,
                   gr::SurfaceFormat());
        return image;
    }

    static SDL_Window* s_window;
    lang::Ptr<gr::GL_Context> context;
    std::vector<uint8_t> frame;
    int frameWidth = 0;
};

SDL_Window* GLContextTest::s_window = nullptr;

// Opaque black; pixel() ignores its alpha byte, so a cleared pixel compares equal to 0.
const uint32_t BLACK = 0xFF000000;

TEST_P(GLContextTest, FilledRectangleForEachOrientation) {
    // A logical rectangle at (4, 6) of 10 x 8: where it lands on the back
    // buffer (x, y from the top) for each quarter turn.
    for (int o = 0; o < 4; ++o) {
        SCOPED_TRACE(o);
        // Orientations 0 to 3 are quarter turns. The back buffer stays 64 x 48, so the expected
        // positions below swap and mirror the logical coordinates.
        context->setOrientation(o);
        context->clear(BLACK);
        context->fillRect2D(0xFFFF0000, 4, 6, 10, 8);
        grab();
        const int lw = context->width(), lh = context->height();
        // Centre of the rectangle in logical pixels: (9, 10).
        int cx = 9, cy = 10, px = 0, py = 0;
        switch (o) {
        case 0:
            px = cx;
            py = cy;
            break;
        case 1:
            px = W - 1 - cy;
            py = cx;
            break; // logical x runs down the right edge
        case 2:
            px = lw - 1 - cx;
            py = lh - 1 - cy;
            break;
        case 3:
            px = cy;
            py = H - 1 - cx;
            break;
        }
        EXPECT_EQ(0xFF0000u, pixel(px, py));
        // The far corner pixel inside the rectangle, and just outside it.
        int ix = 4, iy = 6;
        int ox = 3, oy = 6;
        // The same mapping as the switch above, for any logical point. For example, under o = 1
        // the outside point (3, 6) maps to (57, 3).
        auto map = [&](int x, int y, int& mx, int& my) {
            switch (o) {
            case 0:
                mx = x;
                my = y;
                break;
            case 1:
                mx = W - 1 - y;
                my = x;
                break;
            case 2:
                mx = lw - 1 - x;
                my = lh - 1 - y;
                break;
            default:
                mx = y;
                my = H - 1 - x;
                break;
            }
        };
        int mx, my;
        map(ix, iy, mx, my);
        EXPECT_EQ(0xFF0000u, pixel(mx, my));
        map(ox, oy, mx, my);
        EXPECT_EQ(0u, pixel(mx, my));
    }
}

TEST_P(GLContextTest, ImageQuadWithAndWithoutAlpha) {
    context->clear(0xFF0000FF); // blue background
    // The image is filled with alpha 0x80, but the R8G8B8 image keeps no alpha, so it draws fully
    // green.
    lang::Ptr<gr::Image> opaque = makeImage(8, 8, 0x8000FF00, gr::SurfaceFormat::SURFACE_R8G8B8);
    lang::Ptr<gr::Image> alpha = makeImage(8, 8, 0x80FF0000, gr::SurfaceFormat::SURFACE_A8R8G8B8);
    EXPECT_EQ(8, opaque->texture()->width());
    opaque->drawRegion(context.get(), 2, 2, 0, 0, 8, 8, 16, 16);
    // Each 8 x 8 image is drawn at 16 x 16: the first covers x 2 to 17 and the second x 30 to 45.
    // Sample points (10, 10) and (38, 10) fall inside them, and (20, 30) falls in neither.
    alpha->drawRegion(context.get(), 30, 2, 0, 0, 8, 8, 16, 16);
    grab();
    // R8G8B8 drops the alpha: pure green.
    EXPECT_EQ(0x00FF00u, pixel(10, 10));
    // Half-transparent red over blue.
    uint32_t mixed = pixel(38, 10);
    // An alpha of 0x80 is 128 / 255, so red comes to about 128 and the blue background keeps about
    // 255 * 127 / 255 = 127.
    EXPECT_NEAR(128, int(mixed >> 16), 3);
    EXPECT_EQ(0, int((mixed >> 8) & 0xFF));
    EXPECT_NEAR(127, int(mixed & 0xFF), 3);
    EXPECT_EQ(0x0000FFu, pixel(20, 30));
}

TEST_P(GLContextTest, RotationAboutPivot) {
    context->clear(BLACK);
    gr::DrawState2D s;
    // With the pivot at the bar's origin, a quarter turn sends the bar's length (x) down the
    // screen and its 4-pixel height to the left, giving x 26 to 30 and y 10 to 30. The sample (28,
    // 25) lies inside that.
    s.setRotation(math::PI / 2);
    s.pivot[0] = 0;
    s.pivot[1] = 0;
    context->set2DState(&s);
    // A 20 x 4 bar from (30, 10) turned a quarter about its origin hangs
    // straight down from (30, 10), to the left of x = 30.
    context->fillRect2D(0xFF00FF00, 30, 10, 20, 4);
    grab();
    EXPECT_EQ(0x00FF00u, pixel(28, 25));
    EXPECT_EQ(0u, pixel(40, 11)); // where the unturned bar would be
    EXPECT_EQ(0u, pixel(28, 5));
}

TEST_P(GLContextTest, ClipRectangleScissors) {
    context->clear(BLACK);
    gr::DrawState2D s;
    // The samples show the four values acting as left, top, right and bottom, with right and
    // bottom exclusive: (10, 10) is filled, while (20, 15) and (15, 9) are not.
    s.clip[0] = 10;
    s.clip[1] = 10;
    s.clip[2] = 20;
    s.clip[3] = 20;
    context->set2DState(&s);
    context->fillRect2D(0xFFFFFFFF, 0, 0, W, H);
    gr::DrawState2D open;
    // The open state is set before grab(), and the fill still shows clipped, so the clip applied
    // when the rectangle was drawn, not when the frame was presented.
    context->set2DState(&open);
    grab();
    EXPECT_EQ(0xFFFFFFu, pixel(15, 15));
    EXPECT_EQ(0xFFFFFFu, pixel(10, 10));
    EXPECT_EQ(0u, pixel(20, 15));
    EXPECT_EQ(0u, pixel(15, 9));
    EXPECT_EQ(0u, pixel(5, 5));
}

TEST_P(GLContextTest, AlphaFactorFadesEverything) {
    context->clear(BLACK);
    gr::DrawState2D s;
    s.alphaFactor = 0.5f;
    context->set2DState(&s);
    // Both a plain fill and an image are drawn under the same state, so both white-over-black and
    // red-over-black are expected to come out near 128.
    context->fillRect2D(0xFFFFFFFF, 0, 0, 20, 20);
    lang::Ptr<gr::Image> red = makeImage(4, 4, 0xFFFF0000, gr::SurfaceFormat::SURFACE_A8R8G8B8);
    red->drawRegion(context.get(), 30, 0, 0, 0, 4, 4, 16, 16);
    grab();
    EXPECT_NEAR(128, int(pixel(10, 10) & 0xFF), 3);
    EXPECT_NEAR(128, int(pixel(38, 8) >> 16), 3);
}

TEST_P(GLContextTest, RenderTargetReadBack) {
    gr::SurfaceFormat f = gr::SurfaceFormat::SURFACE_A8R8G8B8;
    // The format is passed in and out: A8R8G8B8 is asked for and A8B8G8R8 is reported back. The
    // target's viewport then spans its 32 pixels.
    lang::Ptr<gr::Texture> target = context->createTexture(32, 16, 0, &f, nullptr, gr::Texture::USAGE_RENDER_TARGET);
    EXPECT_EQ(gr::SurfaceFormat(gr::SurfaceFormat::SURFACE_A8B8G8R8), f);
    context->setRenderTarget(target.get());
    EXPECT_EQ(32, context->getViewport()[2]);
    int w = 0, h = 0;
    std::vector<uint8_t> fresh = context->readPixels(&w, &h);
    ASSERT_EQ(32 * 16 * 4, int(fresh.size()));
    // Bytes are read R, G, B, A, so 255, 0, 255 in the first pixel is magenta.
    EXPECT_EQ(255, fresh[0]); // a new target is magenta
    EXPECT_EQ(0, fresh[1]);
    EXPECT_EQ(255, fresh[2]);
    // 2D positions still map the logical screen (64 x 48) onto the target,
    // top row first: this rectangle covers the target's top-left 8 x 8.
    context->clear(BLACK);
    // The logical 64 x 48 screen scales onto 32 x 16, halving x and dividing y by 3. A 16 x 24
    // rectangle therefore covers 8 x 8. The green byte of pixel (1, 1) is inside it, and that of
    // pixel (20, 10) is outside.
    context->fillRect2D(0xFF00FF00, 0, 0, 16, 24);
    std::vector<uint8_t> pixels = context->readPixels(&w, &h);
    EXPECT_EQ(32, w);
    EXPECT_EQ(16, h);
    EXPECT_EQ(255, pixels[(1 * 32 + 1) * 4 + 1]);
    EXPECT_EQ(0, pixels[(10 * 32 + 20) * 4 + 1]);
    context->setRenderTarget(nullptr);
    EXPECT_EQ(W, context->getViewport()[2]);
    // The window is untouched by the target's drawing.
    context->clear(0xFF0000FF);
    grab();
    EXPECT_EQ(0x0000FFu, pixel(1, 1));
}

TEST_P(GLContextTest, RefusedRenderTargetLeavesTheWindowTarget) {
    gr::SurfaceFormat f = gr::SurfaceFormat::SURFACE_A8R8G8B8;
    // This texture is made without USAGE_RENDER_TARGET, so setRenderTarget refuses it.
    lang::Ptr<gr::Texture> plain = context->createTexture(16, 8, 0, &f, nullptr, 0);
    EXPECT_THROW(context->setRenderTarget(plain.get()), lang::GraphicsException);
    EXPECT_EQ(nullptr, context->renderTarget());
    // Rectangles still map onto the window, not onto the refused texture.
    context->clear(BLACK);
    context->fillRect2D(0xFFFF0000, 0, 0, 4, 4);
    grab();
    EXPECT_EQ(0xFF0000u, pixel(1, 1));
    // A 4 x 4 rectangle at the logical top left shows only at the top of the window, so no scaling
    // or flipping for the refused texture took hold.
    EXPECT_EQ(0u, pixel(1, H - 2));
}

TEST_P(GLContextTest, OneDrawCallPerBatch) {
    context->clear(BLACK);
    lang::Ptr<gr::Image> a = makeImage(4, 4, 0xFFFFFFFF, gr::SurfaceFormat::SURFACE_A8R8G8B8);
    lang::Ptr<gr::Image> b = makeImage(4, 4, 0xFFFFFFFF, gr::SurfaceFormat::SURFACE_A8R8G8B8);
    context->stats().reset();
    // Positions i % 60 and i % 40 keep every 4 x 4 sprite inside the window: at most 59 + 4 = 63 <
    // 64 across and 39 + 4 = 43 < 48 down. None are dropped, so all 1000 go into one batch.
    for (int i = 0; i < 1000; ++i)
        a->drawRegion(context.get(), float(i % 60), float(i % 40), 0, 0, 4, 4, 4, 4);
    context->flush2D();
    EXPECT_EQ(1, context->stats().drawCalls);
    EXPECT_EQ(1, context->stats().imageBatches);
    // Four vertices and two triangles for each sprite.
    EXPECT_EQ(4000, context->stats().vertices);
    EXPECT_EQ(2000, context->stats().primitives);

    // Changing image or state flushes; a line between sprites splits in three.
    context->stats().reset();
    // Expected draws: a, then b (the image changed), then b faded (the state changed), then the
    // line, then b again. That makes five draws, four of them image batches.
    a->drawRegion(context.get(), 1, 1, 0, 0, 4, 4, 4, 4);
    b->drawRegion(context.get(), 1, 1, 0, 0, 4, 4, 4, 4);
    gr::DrawState2D faded;
    faded.alphaFactor = 0.5f;
    context->set2DState(&faded);
    b->drawRegion(context.get(), 1, 1, 0, 0, 4, 4, 4, 4);
    context->drawLine2D(0xFFFFFFFF, 0, 0, 10, 10, 1);
    b->drawRegion(context.get(), 1, 1, 0, 0, 4, 4, 4, 4);
    // present() moves the counts into lastFrameStats and starts stats() over from zero.
    context->present();
    EXPECT_EQ(5, context->lastFrameStats().drawCalls);
    EXPECT_EQ(4, context->lastFrameStats().imageBatches);
    EXPECT_EQ(0, context->stats().drawCalls);
    // A sprite wholly off screen adds nothing.
    a->drawRegion(context.get(), -100, 1, 0, 0, 4, 4, 4, 4);
    context->present();
    EXPECT_EQ(0, context->lastFrameStats().drawCalls);
}

// Sprites drawn through the batch's shared index list (in several draws once
// they pass what 16-bit indices reach) cover exactly the pixels the same
// quads cover as separate triangles.
TEST_P(GLContextTest, IndexedSpritesDrawTheSamePixelsAsSeparateTriangles) {
    lang::Ptr<gr::Image> image = context->createImage(4, 4, 0, gr::SurfaceFormat::SURFACE_A8R8G8B8, nullptr);
    std::vector<uint32_t> texels(16);
    for (int i = 0; i < 16; ++i)
        texels[i] = 0x90000000u | uint32_t(i * 16) << 16 | uint32_t(255 - i * 16) << 8 | uint32_t(i * 5);
    image->blt(0, 0, texels.data(), 16, 0, 4, 4, gr::SurfaceFormat::SURFACE_A8R8G8B8, nullptr, gr::SurfaceFormat());
    const float uv[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    // Spread past every edge: some sprites lie partly, some wholly off screen.
    const int sprites = gr::Batch2D::MAX_QUADS * 2;
    // Placement depends only on i, so the second loop can rebuild exactly the same sprites. x runs
    // from -6 to 69 and y from -4 to 51, past the 64 x 48 window. Sizes run from 3 to 6.
    auto place = [](int i, gr::DrawState2D& s, float* x, float* y, float* size) {
        s.setRotation(i * 0.37f);
        s.pivot[0] = s.pivot[1] = float(i % 3);
        *x = float((i * 37) % 76) - 6;
        *y = float((i * 53) % 56) - 4;
        *size = float(3 + i % 4);
    };

    context->clear(BLACK);
    context->stats().reset();
    gr::DrawState2D s;
    for (int i = 0; i < sprites; ++i) {
        float x, y, size;
        place(i, s, &x, &y, &size);
        context->set2DState(&s);
        image->drawRegion(context.get(), x, y, 0, 0, 4, 4, size, size);
    }
    context->flush2D();
    // Two triangles per sprite. Sprites wholly off screen are dropped, so the count must fall
    // between one batch's worth and the number submitted.
    const int drawn = context->stats().primitives / 2;
    EXPECT_GT(drawn, gr::Batch2D::MAX_QUADS);
    EXPECT_LT(drawn, sprites);
    // Two batches; the fixed-function renderer's primitives hold fewer
    // indices, so it draws each batch in parts of 10,922 quads.
    auto parts = [&](int quads) { return GetParam() == gr::RENDERER_GL1 ? (quads + 10921) / 10922 : 1; };
    EXPECT_EQ(parts(gr::Batch2D::MAX_QUADS) + parts(drawn - gr::Batch2D::MAX_QUADS), context->stats().drawCalls);
    grab();
    // The indexed frame is kept as a copy because the next grab() overwrites frame.
    const std::vector<uint8_t> indexed = frame;

    // The same corners as two triangles each, six vertices, no indices.
    std::vector<float> positions, coordinates;
    for (int i = 0; i < sprites; ++i) {
        float x, y, size, q[8];
        place(i, s, &x, &y, &size);
        // Sprites the batch would drop are skipped here too, so both frames hold the same set. The
        // four corners come back as x, y pairs.
        if (!context->batch().transformQuad(s, x, y, size, size, q))
            continue;
        // Corners 0, 1, 2 and 2, 1, 3 form the quad's two triangles. uv uses the same corner
        // order, so each position keeps its texture coordinate.
        for (int c : {0, 1, 2, 2, 1, 3}) {
            positions.insert(positions.end(), {q[c * 2], q[c * 2 + 1], gr::Batch2D::DEPTH, 1});
            coordinates.insert(coordinates.end(), {uv[c * 2], uv[c * 2 + 1], 0, 0});
        }
    }
    const int vertices = int(positions.size() / 4);
    ASSERT_EQ(drawn * 6, vertices);
    gr::VertexFormat f;
    f.addPosition(gr::DF_V3_32).addTextureCoordinate(gr::DF_V2_32);
    lang::Ptr<gr::Primitive> p = context->createPrimitive(gr::PRIM_TRI, f, vertices, 0, 0);
    p->setVertexPositions(0, positions.data(), vertices);
    p->setVertexTextureCoordinates(0, 0, coordinates.data(), vertices);
    gr::Shader* shader = image->shader();
    // The batch would otherwise supply the alpha factor and texture. They are set by hand so the
    // separate triangles draw with the same inputs.
    shader->setFloat("ALPHA_FACTOR", 1);
    shader->setTexture("BASEMAP", image->texture());
    p->setShader(shader);
    context->clear(BLACK);
    int passes = shader->begin();
    // An identity projection is used because transformQuad's corners are the positions the batch
    // draws with.
    shader->setMatrix(gr::PARAM_PROJTM, math::float4x4::identity());
    for (int i = 0; i < passes; ++i) {
        shader->beginPass(i);
        p->render();
        shader->endPass();
    }
    shader->end();
    grab();
    int differing = 0;
    // Every byte is compared, alpha included, so even a one-level difference in any channel
    // counts.
    for (size_t i = 0; i < frame.size(); ++i)
        differing += frame[i] != indexed[i];
    EXPECT_EQ(0, differing);
    // Not a blank frame on both sides.
    EXPECT_NE(0u, pixel(W / 2, H / 2));
}

// The depth a draw sees after a clear is the cleared one, whether or not the
// clear waited; a clipped clear reaches only into its rectangle.
TEST_P(GLContextTest, DepthClearIsDoneBeforeDepthIsUsed) {
    gr::GL_StateCache& cache = gr::GL_StateCache::instance();
    auto depthAt = [](int x, int y) {
        // The value starts at -1 so that a read that writes nothing cannot pass for a cleared
        // depth.
        float d = -1;
        glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &d);
        return d;
    };
    // Depth 0.25 everywhere, written past the cache as a foreign draw would.
    auto fillDepth = [&] {
        // The pending clear is finished first so it cannot land later and wipe out the 0.25. The
        // cache is then told its clear and mask records are stale, because raw GL calls changed
        // them behind it.
        cache.finishPendingClear();
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glClearDepth(0.25);
        glClear(GL_DEPTH_BUFFER_BIT);
        glClearDepth(1.0);
        cache.invalidateClearAndMasks();
    };
    fillDepth();
    context->clear(BLACK);
    // The colour clear goes out at once, while depth and stencil are left pending. Enabling the
    // depth test is what makes the pending clear happen.
    EXPECT_EQ(GLbitfield(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT), cache.pendingClear());
    cache.setDepthTest(true);
    EXPECT_EQ(0u, cache.pendingClear());
    EXPECT_FLOAT_EQ(1.0f, depthAt(5, 5));
    cache.setDepthTest(false);

    // Clipped to the left half (logical y down, device y up).
    fillDepth();
    gr::DrawState2D s;
    s.clip[0] = 0;
    s.clip[1] = 0;
    s.clip[2] = W / 2;
    s.clip[3] = H;
    context->set2DState(&s);
    context->clear(BLACK);
    cache.setDepthMask(true);
    // glReadPixels counts y from the bottom, so device (2, 2) lies in the cleared left half and (W
    // - 3, 2) in the right half, which keeps the 0.25.
    EXPECT_FLOAT_EQ(1.0f, depthAt(2, 2));
    EXPECT_FLOAT_EQ(0.25f, depthAt(W - 3, 2));
    cache.setDepthMask(false);
    // The scissor of the moment is back: a draw on the right half shows.
    const gr::DrawState2D plain;
    context->set2DState(&plain);
    context->fillRect2D(0xFFFFFFFF, W - 8, 0, 8, 8);
    context->flush2D();
    uint8_t rgba[4] = {};
    // Logical (W - 8, 0) is the top right, which is device y near H. White there shows the clipped
    // clear did not leave its scissor on.
    glReadPixels(W - 3, H - 3, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    EXPECT_EQ(255, rgba[0]);

    // A frame buffer switch finishes the clear of the one left.
    fillDepth();
    context->clear(BLACK);
    gr::SurfaceFormat f = gr::SurfaceFormat::SURFACE_A8R8G8B8;
    // Making a render-target texture switches the frame buffer, and that finishes the window's
    // pending depth clear.
    lang::Ptr<gr::Texture> target = context->createTexture(16, 16, 0, &f, nullptr, gr::Texture::USAGE_RENDER_TARGET);
    EXPECT_EQ(0u, cache.pendingClear());
    EXPECT_FLOAT_EQ(1.0f, depthAt(W - 3, 2));
}

TEST_P(GLContextTest, LineIsDrawn) {
    context->clear(BLACK);
    context->drawLine2D(0xFFFFFF00, 0, 20, W, 20, 1);
    grab();
    // A 1-pixel line at y = 20 may rasterise onto row 19 or row 20, so either row is accepted.
    bool found = pixel(30, 20) == 0xFFFF00u || pixel(30, 19) == 0xFFFF00u;
    EXPECT_TRUE(found);
    EXPECT_EQ(0u, pixel(30, 30));
}

TEST_P(GLContextTest, SameViewportTwiceIsOneDeviceCall) {
    gr::GL_StateCache& cache = gr::GL_StateCache::instance();
    const int rect[4] = {1, 2, 30, 40};
    // The counters are zeroed so that viewport calls made earlier by SetUp are not counted.
    cache.resetCounters();
    context->setViewport(rect);
    context->setViewport(rect);
    EXPECT_EQ(1, cache.viewportCalls());
    const int other[4] = {0, 0, 30, 40};
    context->setViewport(other);
    EXPECT_EQ(2, cache.viewportCalls());
}

TEST_P(GLContextTest, ImageTexturesArePowersOfTwo) {
    lang::Ptr<gr::Image> image = context->createImage(300, 20, 0, gr::SurfaceFormat::SURFACE_A8R8G8B8, nullptr);
    EXPECT_EQ(300, image->width());
    // Image textures round up to a power of two: 300 becomes 512 and 20 becomes 32. The memory
    // count follows the texture, 512 * 32 * 4 = 65,536 bytes, not the 300 x 20 image.
    EXPECT_EQ(512, image->texture()->width());
    EXPECT_EQ(32, image->texture()->height());
    EXPECT_EQ(1, context->stats().imageCount);
    EXPECT_EQ(512 * 32 * 4, context->stats().imageMemory);
    gr::SurfaceFormat f = gr::SurfaceFormat::SURFACE_R8G8B8;
    // A plain texture keeps its 300 width, and an R8G8B8 request is reported back as B8G8R8.
    lang::Ptr<gr::Texture> t = context->createTexture(300, 20, 0, &f, nullptr, 0);
    EXPECT_EQ(300, t->width());
    EXPECT_EQ(gr::SurfaceFormat(gr::SurfaceFormat::SURFACE_B8G8R8), f);
}

// A 2 x 2 BMP of 24 bits: red, green on the top row; blue, white below.
void writeBmp24(const std::string& path) {
    // Each row holds two 3-byte pixels, 6 bytes padded to 8 as BMP rows must be 4-byte aligned.
    // The first row stored is the bottom one, blue then white.
    const uint8_t rows[2][8] = {{255, 0, 0, 255, 255, 255, 0, 0}, // bottom row first, B G R
                                {0, 0, 255, 0, 255, 0, 0, 0}};
    uint8_t header[54] = {'B', 'M'};
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            header[at + i] = uint8_t(v >> (8 * i));
    };
    // File size is 70 at offset 2, pixel data starts at 54 (offset 10), the info header is 40
    // bytes (offset 14), and width and height are 2 (offsets 18 and 22). A positive height means
    // the rows are stored bottom-up.
    put32(2, 54 + 16);
    put32(10, 54);
    put32(14, 40);
    put32(18, 2);
    put32(22, 2);
    // There is one plane and 24 bits per pixel, and offset 34 gives the 16 bytes of pixel data.
    header[26] = 1;
    header[28] = 24;
    put32(34, 16);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    out.write(reinterpret_cast<const char*>(rows), sizeof rows);
}

// A debug sink that appends every message to the std::string passed as user.
void collect(const char* text, void* user) { *static_cast<std::string*>(user) += text; }

TEST_P(GLContextTest, LoadingA24BitFileStoresB8G8R8) {
    tvhtest::TempDir dir("gr-load");
    const std::string file = dir.file("rgb.bmp");
    writeBmp24(file);
    std::string log;
    // The previous sink is kept and put back after loading, so only the two load messages are
    // collected.
    lang::DebugSink previous = lang::setDebugSink(collect, &log);
    lang::Ptr<gr::Texture> texture = context->loadTexture(file.c_str());
    lang::Ptr<gr::Image> image = context->loadImage(file.c_str());
    lang::setDebugSink(previous, nullptr);

    gr::SurfaceFormat f;
    texture->format(&f);
    EXPECT_EQ(gr::SurfaceFormat(gr::SurfaceFormat::SURFACE_B8G8R8), f);
    EXPECT_EQ(lang::String(file.c_str()), texture->name());
    // A file with no mip levels is minified with plain GL_LINEAR.
    EXPECT_EQ(GL_LINEAR, static_cast<gr::GL_Texture*>(texture.get())->minFilter());
    EXPECT_NE(std::string::npos, log.find("Loading texture " + file + ": 2x2 R8G8B8 (as B8G8R8) mips: 0\n")) << log;
    EXPECT_NE(std::string::npos, log.find("Loading image " + file + ": 2x2 R8G8B8 (as 2x2 B8G8R8) mips: 0\n")) << log;

    // The image's pixels arrive top row first.
    context->clear(BLACK);
    // The 2 x 2 image is drawn at 1:1 at (10, 10), so each texel lands on exactly one pixel.
    image->drawRegion(context.get(), 10, 10, 0, 0, 2, 2, 2, 2);
    grab();
    EXPECT_EQ(0xFF0000u, pixel(10, 10));
    EXPECT_EQ(0x00FF00u, pixel(11, 10));
    EXPECT_EQ(0x0000FFu, pixel(10, 11));
    EXPECT_EQ(0xFFFFFFu, pixel(11, 11));
}

TEST_P(GLContextTest, FullMipChainMinifiesWithMipmaps) {
    gr::SurfaceFormat f = gr::SurfaceFormat::SURFACE_A8R8G8B8;
    lang::Ptr<gr::Texture> full = context->createTexture(256, 256, 8, &f, nullptr, 0);
    lang::Ptr<gr::Texture> partial = context->createTexture(256, 256, 1, &f, nullptr, 0);
    // Asking for 8 levels selects the mipmap filter, while a single level stays GL_LINEAR.
    EXPECT_EQ(GL_LINEAR_MIPMAP_NEAREST, static_cast<gr::GL_Texture*>(full.get())->minFilter());
    EXPECT_EQ(GL_LINEAR, static_cast<gr::GL_Texture*>(partial.get())->minFilter());
}

TEST_P(GLContextTest, KeptCopiesRefillTexturesAfterALoss) {
    // This is set before the image is made, so the image's pixels are kept and can refill its
    // texture.
    context->setKeepSurfaceCopies(true);
    lang::Ptr<gr::Image> image = makeImage(4, 4, 0xFF00FF00, gr::SurfaceFormat::SURFACE_A8R8G8B8);
    std::string log;
    lang::DebugSink previous = lang::setDebugSink(collect, &log);
    context->releaseContext();
    // Release deletes the texture object and leaves 0 in its place. Resume has to make and fill a
    // new one for the green draw below to show.
    EXPECT_EQ(0u, static_cast<gr::GL_Texture*>(image->texture())->textureObject());
    context->resumeContext();
    lang::setDebugSink(previous, nullptr);
    EXPECT_EQ("Before release:\nAfter release:\nresumeContext\n", log);
    context->clear(BLACK);
    image->drawRegion(context.get(), 10, 10, 0, 0, 4, 4, 4, 4);
    grab();
    EXPECT_EQ(0x00FF00u, pixel(11, 11));
}

TEST_P(GLContextTest, TooLargeTexture) {
    // The limit is lowered to 2048, so a 4096 x 4096 request exceeds it whatever the driver
    // allows.
    context->setMaxTextureSize(2048);
    gr::SurfaceFormat f = gr::SurfaceFormat::SURFACE_A8R8G8B8;
    try {
        context->createTexture(4096, 4096, 0, &f, nullptr, 0);
        // FAIL() ends the test, so a texture that is made without throwing is reported once.
        FAIL() << "no exception";
    } catch (const lang::GraphicsException& e) {
        EXPECT_EQ(lang::String("Texture is too large: 4096x4096, maximum supported size: 2048x2048"), e.getMessage());
    }
}

TEST_P(GLContextTest, CreateShaderCachesAndClones) {
    lang::Ptr<gr::Shader> a = context->createShader(shaderFor("2d-sprite"));
    // The "../shaders/" detour names the same file as the first path, yet a distinct object comes
    // back, and each keeps its own ALPHA_FACTOR.
    lang::Ptr<gr::Shader> b =
        context->createShader(sourceDir() + "/game/shaders/../shaders/" + shaderName("2d-sprite"));
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(2, context->shaders().size());
    a->setFloat("ALPHA_FACTOR", 0.25f);
    b->setFloat("ALPHA_FACTOR", 0.75f);
    EXPECT_EQ(0.25f, a->getFloat("ALPHA_FACTOR"));
    EXPECT_EQ(0.75f, b->getFloat("ALPHA_FACTOR"));
    EXPECT_EQ(1, b->begin());
}

// Effect files have techniques; the fixed-function templates have one pass only.
TEST_P(GLContextTest, TechniquesSelectAndReload) {
    if (GetParam() != gr::RENDERER_GL2)
        GTEST_SKIP() << "templates have no techniques";
    lang::Ptr<gr::Shader> a = context->createShader(shaderFor("2d-sprite"));
    lang::Ptr<gr::Shader> b = context->createShader(shaderFor("2d-sprite"));
    // Passing nullptr selects the technique named "Default". A name that does not exist leaves
    // nothing selected, and begin() then gives 0 passes.
    b->setTechnique(nullptr); // "Default"
    EXPECT_TRUE(b->isTechniqueSelected());
    b->setTechnique("Missing");
    EXPECT_FALSE(b->isTechniqueSelected());
    EXPECT_EQ(0, b->begin());
    EXPECT_TRUE(a->hasTechnique("Default"));
    EXPECT_FALSE(a->hasTechnique(""));
    // After reloading, the earlier failed choice is no longer in force, and b draws with one pass
    // again.
    context->reloadShaders();
    EXPECT_TRUE(b->isTechniqueSelected());
    EXPECT_EQ(1, b->begin());
}

TEST_P(GLContextTest, PrimitiveDrawsWithShader) {
    context->clear(BLACK);
    lang::Ptr<gr::Shader> shader = context->createShader(shaderFor("2d-vertexcolor"));
    gr::VertexFormat f;
    f.addPosition().addDiffuse();
    lang::Ptr<gr::Primitive> p = context->createPrimitive(gr::PRIM_TRI, f, 3, 3, 0);
    // With the identity projection these are clip-space corners, (-1, -1), (1, -1) and (-1, 1):
    // the bottom-left half of the window.
    const float pos[12] = {-1, -1, 0, 1, 1, -1, 0, 1, -1, 1, 0, 1};
    const float colour[12] = {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    p->setVertexPositions(0, pos, 3);
    p->setVertexDiffuse(0, colour, 3);
    const int32_t idx[3] = {0, 1, 2};
    p->setIndices(0, idx, 3);
    p->setShader(shader.get());
    shader->setFloat("ALPHA_FACTOR", 1);
    math::float4x4 identity = math::float4x4::identity();
    shader->setMatrix(gr::PARAM_PROJTM, identity);
    context->stats().reset();
    int passes = shader->begin();
    for (int i = 0; i < passes; ++i) {
        shader->beginPass(i);
        p->render();
        shader->endPass();
    }
    shader->end();
    // Three indices make one triangle, counted as a single primitive.
    EXPECT_EQ(1, context->stats().primitives);
    grab();
    EXPECT_EQ(0x0000FFu, pixel(2, H - 3)); // bottom-left half
    EXPECT_EQ(0u, pixel(W - 3, 2));
}

// Every TEST_P runs for GL2 and then GL1, named by rendererShortName.
INSTANTIATE_TEST_SUITE_P(Renderers, GLContextTest, ::testing::Values(gr::RENDERER_GL2, gr::RENDERER_GL1),
                         [](const ::testing::TestParamInfo<gr::RendererType>& info) {
                             return std::string(gr::rendererShortName(info.param));
                         });

} // namespace
