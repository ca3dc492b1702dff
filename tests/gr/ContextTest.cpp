// The renderer-independent parts of the context: orientation, rectangle
// mapping, projection, creation from the renderer list, the primitive pool.
#include "support/gr/RecordingContext.h"

#include "gr/Context.h"
#include "gr/CreateContext.h"
#include "gr/DIPrimitive.h"
#include "gr/Texture.h"
#include "lang/Throwable.h"
#include "lang/math/Constants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using gr_test::RecordingContext;

TEST(ContextTest, OrientationSwapsLogicalSizeAndMapsViewport) {
    RecordingContext c(gr::RENDERER_GL2, 1024, 768);
    c.setOrientation(1);
    EXPECT_EQ(768, c.width());
    EXPECT_EQ(1024, c.height());
    const int rect[4] = {0, 0, 768, 1024};
    c.setViewport(rect);
    EXPECT_EQ(0, c.lastViewport[0]);
    EXPECT_EQ(0, c.lastViewport[1]);
    EXPECT_EQ(1024, c.lastViewport[2]);
    EXPECT_EQ(768, c.lastViewport[3]);
    EXPECT_EQ(0, c.getViewport()[0]);
    EXPECT_EQ(1024, c.getViewport()[3]);
}

TEST(ContextTest, DeviceRectangleForEachOrientation) {
    // Back buffer 200 x 100; logical rectangle (10, 20)-(40, 60).
    struct Case {
        int orientation;
        int expected[4];
    } cases[] = {
        {0, {10, 100 - 60, 30, 40}},
        {1, {200 - 60, 100 - 40, 40, 30}}, // H = 200
        {2, {200 - 40, 100 - (100 - 20), 30, 40}},
        {3, {20, 100 - (100 - 10), 40, 30}}, // W = 100
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.orientation);
        RecordingContext c(gr::RENDERER_GL2, 200, 100);
        c.setOrientation(k.orientation);
        const int rect[4] = {10, 20, 40, 60};
        int out[4];
        c.deviceRect(rect, out);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(k.expected[i], out[i]) << i;
    }
}

TEST(ContextTest, SameOrientationLeavesViewportAlone) {
    RecordingContext c(gr::RENDERER_GL2, 320, 200);
    int calls = c.viewportCalls;
    c.setOrientation(0);
    EXPECT_EQ(calls, c.viewportCalls);
    c.setOrientation(2);
    EXPECT_EQ(calls + 1, c.viewportCalls);
    c.setOrientation(2);
    EXPECT_EQ(calls + 1, c.viewportCalls);
}

TEST(ContextTest, ViewportFlushesThe2DBatch) {
    RecordingContext c(gr::RENDERER_GL2, 320, 200);
    int before = c.flushes;
    const int rect[4] = {0, 0, 10, 10};
    c.setViewport(rect);
    EXPECT_EQ(before + 1, c.flushes);
    c.toggleFrontFace();
    EXPECT_EQ(before + 2, c.flushes);
    EXPECT_FALSE(c.frontFaceClockwise());
}

TEST(ContextTest, ProjectionIsRotatedByOrientation) {
    RecordingContext c(gr::RENDERER_GL2, 320, 200);
    math::float4x4 p = math::float4x4::identity();
    p.m[0][3] = 5; // a translation in x
    c.setProjectionTransform(&p);
    EXPECT_FLOAT_EQ(5, c.projectionTransform()->m[0][3]);

    c.setOrientation(1); // theta = -pi/2: x' = y, y' = -x
    c.setProjectionTransform(&p);
    const math::float4x4& r = *c.projectionTransform();
    EXPECT_FLOAT_EQ(0, r.m[0][0]);
    EXPECT_FLOAT_EQ(1, r.m[0][1]);
    EXPECT_FLOAT_EQ(-1, r.m[1][0]);
    EXPECT_FLOAT_EQ(-5, r.m[1][3]);

    c.setOrientation(2);
    c.resetProjection();
    EXPECT_FLOAT_EQ(-1, c.projectionTransform()->m[0][0]);
    EXPECT_FLOAT_EQ(-1, c.projectionTransform()->m[1][1]);
}

TEST(ContextTest, PerspectiveMatrix) {
    RecordingContext c(gr::RENDERER_GL2, 320, 200);
    c.setPerspectiveProjection(math::PI / 2, 1, 11, 2);
    const math::float4x4& m = *c.projectionTransform();
    EXPECT_NEAR(1, m.m[0][0], 1e-6);
    EXPECT_NEAR(2, m.m[1][1], 1e-6);
    EXPECT_NEAR(1.1, m.m[2][2], 1e-6);
    EXPECT_NEAR(-1.1, m.m[2][3], 1e-6);
    EXPECT_EQ(1, m.m[3][2]);
    EXPECT_EQ(0, m.m[3][3]);
    EXPECT_EQ(0, m.m[0][1]);
}

TEST(ContextTest, FreshStateClipsAndFadesNothingAndStoredValuesComeBack) {
    RecordingContext c(gr::RENDERER_GL2, 320, 200);
    // The scissor of a fresh 2D state takes in the whole back buffer, and two
    // fresh states batch together.
    int device[4];
    c.deviceRect(c.get2DState()->clip, device);
    EXPECT_LE(device[0], 0);
    EXPECT_LE(device[1], 0);
    EXPECT_GE(device[0] + device[2], 320);
    EXPECT_GE(device[1] + device[3], 200);
    EXPECT_EQ(1.0f, c.get2DState()->alphaFactor);
    EXPECT_TRUE(c.get2DState()->batchCompatible(gr::DrawState2D()));
    // The user pair is only stored.
    const gr::UserParams params{0.25f, -7};
    c.setUserParams(&params);
    EXPECT_EQ(0.25f, c.userParams()->value);
    EXPECT_EQ(-7, c.userParams()->code);
    try {
        c.loadCubeTexture("x.dds");
        ADD_FAILURE() << "a cube texture was made";
    } catch (const lang::GraphicsException& e) {
        EXPECT_EQ(lang::String("Cube textures not supported"), e.getMessage());
    }
    // A quarter turn takes x onto y.
    gr::DrawState2D rotated;
    rotated.setRotation(math::PI / 2);
    EXPECT_NEAR(0, rotated.rotation[0] * 1 + rotated.rotation[2] * 0, 1e-6);
    EXPECT_NEAR(1, rotated.rotation[1] * 1 + rotated.rotation[3] * 0, 1e-6);
}

TEST(ContextTest, DynamicPrimitivePoolRoundsAndReuses) {
    RecordingContext c(gr::RENDERER_GL2, 320, 200);
    gr::VertexFormat f;
    f.addPosition().addDiffuse();
    gr::Primitive* p = c.getDynamicPrimitive(gr::PRIM_TRI, f, 10, 0);
    EXPECT_EQ(32, p->maxVertices());
    EXPECT_EQ(0, p->maxIndices());
    EXPECT_EQ(p, c.getDynamicPrimitive(gr::PRIM_TRI, f, 20, 0));
    EXPECT_EQ(1, c.primitivesCreated);
    // Another type, another format or a larger count makes a new one.
    EXPECT_NE(p, c.getDynamicPrimitive(gr::PRIM_LINE, f, 20, 0));
    gr::VertexFormat g;
    g.addPosition();
    EXPECT_NE(p, c.getDynamicPrimitive(gr::PRIM_TRI, g, 20, 0));
    gr::Primitive* big = c.getDynamicPrimitive(gr::PRIM_TRI, f, 33, 7);
    EXPECT_EQ(64, big->maxVertices());
    EXPECT_EQ(32, big->maxIndices());
    // The larger one took the place of the one it outgrew.
    EXPECT_EQ(3, c.dynamicPrimitiveCount());
    EXPECT_EQ(big, c.getDynamicPrimitive(gr::PRIM_TRI, f, 10, 0));
}

TEST(ContextTest, DynamicPrimitivePoolStaysBoundedWhileABatchGrows) {
    // A batch growing by one sprite's vertices every frame, as a scene that
    // adds objects does: the pool must not keep each size it went through.
    RecordingContext c(gr::RENDERER_GL2, 320, 200);
    gr::VertexFormat f;
    f.addPosition().addTextureCoordinate();
    const int top = 120000;
    for (int n = 6; n <= top; n += 198) {
        gr::Primitive* p = c.getDynamicPrimitive(gr::PRIM_TRI, f, n, 0);
        ASSERT_GE(p->maxVertices(), n);
    }
    EXPECT_EQ(1, c.dynamicPrimitiveCount());
    gr::Primitive* last = c.getDynamicPrimitive(gr::PRIM_TRI, f, top, 0);
    EXPECT_LE(last->maxVertices(), top * 3 / 2 + 32);
    // Growing by half again, not by each request, keeps reallocations few.
    EXPECT_LT(c.primitivesCreated, 30);

    // A primitive with fewer vertices but more indices is not covered by the
    // larger one, so both stay.
    c.getDynamicPrimitive(gr::PRIM_TRI, f, 10, 64);
    EXPECT_EQ(2, c.dynamicPrimitiveCount());
    // Index growth stops at what 16-bit indices can address.
    gr::Primitive* indexed = c.getDynamicPrimitive(gr::PRIM_TRI, f, 10, 60000);
    EXPECT_EQ(60000, indexed->maxIndices());
    EXPECT_EQ(0x10000, c.getDynamicPrimitive(gr::PRIM_TRI, f, 10, 0x10000)->maxIndices());
}

lang::Array<int> kinds(std::initializer_list<int> list) {
    lang::Array<int> a;
    for (int k : list)
        a.add(k);
    return a;
}

// Makes contexts for the kinds in `working`, fails the others with a message
// naming the kind, and records every kind it was asked for.
struct Creator {
    std::vector<int> working;
    std::vector<int>* asked;

    lang::Ptr<gr::Context> operator()(gr::RendererType type) const {
        asked->push_back(type);
        if (std::find(working.begin(), working.end(), int(type)) == working.end())
            throw lang::GraphicsException(lang::Format("no {0}", int(type)));
        return new RecordingContext(gr::RENDERER_GL2, 10, 10);
    }
};

TEST(RenderStatsTest, PresentClosesTheFrameAndTotalsKeepCounting) {
    RecordingContext c(gr::RENDERER_GL2, 32, 32);
    // A whole run's worth of vertices: far past what 32 bits hold.
    const int64_t perFrame = 3'000'000'000;
    for (int frame = 1; frame <= 4; ++frame) {
        c.stats().vertices += perFrame;
        c.stats().drawCalls += frame;
        c.present();
        EXPECT_EQ(0, c.stats().vertices);
        EXPECT_EQ(0, c.stats().drawCalls);
        EXPECT_EQ(perFrame, c.lastFrameStats().vertices);
        EXPECT_EQ(frame, c.lastFrameStats().drawCalls);
        EXPECT_EQ(perFrame * frame, c.totalStats().vertices);
    }
    EXPECT_EQ(1 + 2 + 3 + 4, c.totalStats().drawCalls);
    // An empty frame is a frame too.
    c.present();
    EXPECT_EQ(0, c.lastFrameStats().vertices);
    EXPECT_EQ(4 * perFrame, c.totalStats().vertices);
}

std::string failureText(const lang::Array<int>& list, const gr::ContextCreator& create) {
    try {
        gr::createContext(list, create);
    } catch (const lang::GraphicsException& e) {
        return e.getMessage().c_str();
    }
    return "(no exception)";
}

TEST(CreateContextTest, FirstWorkingKindWins) {
    struct Case {
        std::initializer_list<int> list;
        std::vector<int> working;
        std::vector<int> asked;
    } cases[] = {
        // Kinds without a renderer here never reach the creator.
        {{gr::RENDERER_DX, gr::RENDERER_GL1}, {gr::RENDERER_GL1}, {gr::RENDERER_GL1}},
        {{gr::RENDERER_GL2, gr::RENDERER_GL1, gr::RENDERER_GL2},
         {gr::RENDERER_GL1},
         {gr::RENDERER_GL2, gr::RENDERER_GL1}},
        // An empty list means "gl2" then "gl1".
        {{}, {gr::RENDERER_GL1}, {gr::RENDERER_GL2, gr::RENDERER_GL1}},
        {{}, {gr::RENDERER_GL1, gr::RENDERER_GL2}, {gr::RENDERER_GL2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.asked));
        std::vector<int> asked;
        EXPECT_TRUE(gr::createContext(kinds(c.list), Creator{c.working, &asked}));
        EXPECT_EQ(c.asked, asked);
    }
}

TEST(CreateContextTest, CollectsEveryFailure) {
    std::vector<int> asked;
    Creator none{{}, &asked};
    EXPECT_EQ("DirectX renderer not supported! Reason:\nNot supported\n\n",
              failureText(kinds({gr::RENDERER_DX}), none));
    EXPECT_EQ("OpenGL 2.0 renderer not supported! Reason:\nno 7\n\n"
              "OpenGL 1.4 renderer not supported! Reason:\nno 6\n\n",
              failureText(kinds({}), none));
    // Codes outside the table fail as well instead of indexing past it.
    EXPECT_EQ("? renderer not supported! Reason:\nNot supported\n\n", failureText(kinds({42}), none));
    // A creator that gives nothing has not made a context either.
    auto empty = [](gr::RendererType) { return lang::Ptr<gr::Context>(); };
    EXPECT_EQ("OpenGL 1.4 renderer not supported! Reason:\nNot supported\n\n",
              failureText(kinds({gr::RENDERER_GL1}), empty));
}

TEST(CreateContextTest, ReasonsWithBracesOrBackslashesStayLiteral) {
    auto create = [](gr::RendererType) -> lang::Ptr<gr::Context> {
        throw lang::GraphicsException(lang::Format("{0}", "driver said {0} \\n"));
    };
    EXPECT_EQ("OpenGL 2.0 renderer not supported! Reason:\ndriver said {0} \\n\n\n",
              failureText(kinds({gr::RENDERER_GL2}), create));
}

TEST(CreateContextTest, StandardExceptionsCountAsFailures) {
    auto create = [](gr::RendererType type) -> lang::Ptr<gr::Context> {
        if (type == gr::RENDERER_GL2)
            throw std::runtime_error("bad driver");
        return new RecordingContext(gr::RENDERER_GL2, 10, 10);
    };
    EXPECT_TRUE(gr::createContext(kinds({gr::RENDERER_GL2, gr::RENDERER_GL1}), create));
    EXPECT_EQ("OpenGL 2.0 renderer not supported! Reason:\nbad driver\n\n",
              failureText(kinds({gr::RENDERER_GL2}), create));
}

TEST(RendererNamesTest, ShortNamesMapBothWays) {
    for (int type = 0; type < gr::RENDERER_COUNT; ++type)
        EXPECT_EQ(type, gr::rendererForShortName(gr::rendererShortName(type)));
    EXPECT_EQ(lang::String("gl1"), lang::String(gr::rendererShortName(gr::RENDERER_GL1)));
    EXPECT_EQ(lang::String("OpenGL 2.0"), lang::String(gr::rendererLongName(gr::RENDERER_GL2)));
    EXPECT_EQ(-1, gr::rendererForShortName("GL2"));
    EXPECT_EQ(-1, gr::rendererForShortName(""));
    EXPECT_EQ(nullptr, gr::rendererShortName(gr::RENDERER_COUNT));
}

} // namespace
