// The CPU side of 2D drawing: transform, culling and batching.
#include "gr/Batch2D.h"
#include "support/gr/FakeShader.h"
#include "gr/Image.h"
#include "lang/math/Constants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

class CountingSink : public gr::Batch2D::Sink {
public:
    void drawBatch(gr::Batch2D& b) override {
        ++batches;
        vertices.push_back(b.vertexCount());
    }
    int batches = 0;
    std::vector<int> vertices;
};

class FakeImage : public gr::Image {
public:
    void drawMapped(gr::Context*, float, float, float, float, const float[8]) override {}
    void drawRegion(gr::Context*, float, float, int, int, int, int, float, float) override {}
    void blt(int, int, const void*, int, int, int, int, gr::SurfaceFormat, const void*, gr::SurfaceFormat) override {}
    int width() const override { return 8; }
    int height() const override { return 8; }
    void format(gr::SurfaceFormat* f) const override { *f = gr::SurfaceFormat::SURFACE_A8B8G8R8; }
    gr::Texture* texture() const override { return nullptr; }
    gr::Shader* shader() override { return nullptr; }
};

const float UV[8] = {0, 0, 1, 0, 0, 1, 1, 1};

TEST(Batch2DTest, AxisAlignedTransformToDeviceCoordinates) {
    gr::Batch2D batch(nullptr);
    batch.setScreenSize(200, 100);
    gr::DrawState2D s;
    s.translation[0] = 10;
    s.scale[0] = 2;
    float q[8];
    ASSERT_TRUE(batch.transformQuad(s, 40, 25, 50, 50, q));
    // X = (40 + 10) * 2 = 100 -> 0; X + 50 -> (100 + 100) -> 1
    EXPECT_FLOAT_EQ(0, q[0]);
    EXPECT_FLOAT_EQ(0.5f, q[1]);
    EXPECT_FLOAT_EQ(1, q[2]);
    EXPECT_FLOAT_EQ(-0.5f, q[5]);
}

TEST(Batch2DTest, RotationAboutPivot) {
    gr::Batch2D batch(nullptr);
    batch.setScreenSize(100, 100);
    gr::DrawState2D s;
    s.setRotation(math::PI / 2);
    s.pivot[0] = 10;
    s.pivot[1] = 10;
    float q[8];
    // A 20 x 20 item at (40, 40) turned a quarter about its centre keeps its
    // square; its top-left corner lands where the top-right was (y down, so a
    // positive angle turns clockwise on screen).
    ASSERT_TRUE(batch.transformQuad(s, 40, 40, 20, 20, q));
    // Top-left offset (-10, -10) rotates to (10, -10): pixel (60, 40).
    EXPECT_NEAR(0.2f, q[0], 1e-5);
    EXPECT_NEAR(0.2f, q[1], 1e-5);
    // Bottom-right offset (10, 10) -> (-10, 10): pixel (40, 60).
    EXPECT_NEAR(-0.2f, q[6], 1e-5);
    EXPECT_NEAR(-0.2f, q[7], 1e-5);
}

TEST(Batch2DTest, ItemsOutsideTheScreenAreDropped) {
    CountingSink sink;
    gr::Batch2D batch(&sink);
    batch.setScreenSize(100, 100);
    gr::DrawState2D s;
    lang::Ptr<FakeImage> image = new FakeImage();
    batch.addImageQuad(s, image.get(), nullptr, -50, 10, 20, 20, UV);
    EXPECT_TRUE(batch.empty());
    batch.addImageQuad(s, image.get(), nullptr, -10, 10, 20, 20, UV); // partly visible
    EXPECT_EQ(4, batch.vertexCount());
    // Turned, an item is judged by where its turned corners lie: a 60 x 4 bar
    // that ends 2 pixels left of the screen stays off it when barely turned
    // about its right end, and swings onto it when turned half round.
    gr::DrawState2D turned;
    turned.pivot[0] = 60;
    turned.pivot[1] = 2;
    turned.setRotation(0.001f);
    batch.addImageQuad(turned, image.get(), nullptr, -62, 40, 60, 4, UV);
    EXPECT_EQ(4, batch.vertexCount());
    turned.setRotation(math::PI);
    batch.addImageQuad(turned, image.get(), nullptr, -62, 40, 60, 4, UV);
    ASSERT_EQ(8, batch.vertexCount());
    // Its far corner is now 58 pixels right of the screen's edge.
    EXPECT_NEAR(-1 + 58 * 0.02f, batch.positions()[4 * 3], 1e-4);
}

TEST(Batch2DTest, CompatibleItemsShareOneBatch) {
    CountingSink sink;
    gr::Batch2D batch(&sink);
    batch.setScreenSize(100, 100);
    gr::DrawState2D s;
    lang::Ptr<FakeImage> pa = new FakeImage(), pb = new FakeImage();
    FakeImage* a = pa.get();
    FakeImage* b = pb.get();
    for (int i = 0; i < 1000; ++i)
        batch.addImageQuad(s, a, nullptr, float(i % 90), 5, 4, 4, UV);
    EXPECT_EQ(0, sink.batches);
    EXPECT_EQ(4000, batch.vertexCount());

    // Translation, scale and rotation do not split; clip and alpha do.
    gr::DrawState2D moved = s;
    moved.translation[0] = 3;
    moved.setRotation(1);
    batch.addImageQuad(moved, a, nullptr, 5, 5, 4, 4, UV);
    EXPECT_EQ(0, sink.batches);
    gr::DrawState2D faded = s;
    faded.alphaFactor = 0.5f;
    batch.addImageQuad(faded, a, nullptr, 5, 5, 4, 4, UV);
    EXPECT_EQ(1, sink.batches);
    batch.addImageQuad(faded, b, nullptr, 5, 5, 4, 4, UV);
    EXPECT_EQ(2, sink.batches);
    gr::DrawState2D clipped = faded;
    clipped.clip[2] = 50;
    batch.addImageQuad(clipped, b, nullptr, 5, 5, 4, 4, UV);
    EXPECT_EQ(3, sink.batches);
    // A line between two sprites makes three batches.
    lang::Ptr<gr_test::FakeShader> lines = new gr_test::FakeShader();
    batch.addLine(clipped, lines.get(), 0xFFFFFFFF, 0, 0, 10, 10, 1);
    batch.addImageQuad(clipped, b, nullptr, 5, 5, 4, 4, UV);
    EXPECT_EQ(5, sink.batches);
    batch.flush();
    EXPECT_EQ(6, sink.batches);
    EXPECT_EQ(4004, sink.vertices[0]);
    EXPECT_EQ(2, sink.vertices[4]);
}

TEST(Batch2DTest, QuadsShareOneIndexListAndSplitWhereIndicesEnd) {
    const uint16_t* indices = gr::Batch2D::quadIndices();
    const uint16_t first[12] = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};
    EXPECT_TRUE(std::equal(first, first + 12, indices));
    const uint16_t* last = indices + (gr::Batch2D::MAX_QUADS - 1) * 6;
    EXPECT_EQ(0xFFFC, last[0]);
    EXPECT_EQ(0xFFFF, last[5]);

    CountingSink sink;
    gr::Batch2D batch(&sink);
    batch.setScreenSize(100, 100);
    gr::DrawState2D s;
    lang::Ptr<FakeImage> image = new FakeImage();
    const int quads = gr::Batch2D::MAX_QUADS * 2 + 100;
    for (int i = 0; i < quads; ++i)
        batch.addImageQuad(s, image.get(), nullptr, float(i % 90), 5, 4, 4, UV);
    batch.flush();
    ASSERT_EQ(3, sink.batches);
    EXPECT_EQ(gr::Batch2D::MAX_VERTICES, sink.vertices[0]);
    EXPECT_EQ(gr::Batch2D::MAX_VERTICES, sink.vertices[1]);
    EXPECT_EQ(400, sink.vertices[2]);
}

TEST(Batch2DTest, RectangleColoursAreBytesPerCorner) {
    gr::Batch2D batch(nullptr);
    batch.setScreenSize(100, 100);
    lang::Ptr<gr_test::FakeShader> shader = new gr_test::FakeShader();
    batch.addRect(gr::DrawState2D(), shader.get(), 0x80123456, 0, 0, 10, 10);
    ASSERT_EQ(4, batch.vertexCount());
    ASSERT_TRUE(batch.indexed());
    EXPECT_EQ(6, batch.indexCount());
    const uint8_t rgba[4] = {0x12, 0x34, 0x56, 0x80};
    for (int v = 0; v < 4; ++v)
        EXPECT_TRUE(std::equal(rgba, rgba + 4, batch.colours() + v * 4)) << "corner " << v;
}

TEST(Batch2DTest, LineWidthFollowsScaleAcrossTheLine) {
    CountingSink sink;
    gr::Batch2D batch(&sink);
    batch.setScreenSize(100, 100);
    gr::DrawState2D s;
    s.scale[0] = 2;
    s.scale[1] = 3;
    lang::Ptr<gr_test::FakeShader> shader = new gr_test::FakeShader();
    batch.addLine(s, shader.get(), 0xFF000000, 0, 10, 20, 10, 2); // horizontal: across is y
    EXPECT_FLOAT_EQ(6, batch.lineWidth());
    batch.addLine(s, shader.get(), 0xFF000000, 10, 0, 10, 20, 2); // vertical: a new width splits
    EXPECT_EQ(1, sink.batches);
    EXPECT_FLOAT_EQ(4, batch.lineWidth());
}

} // namespace

TEST(Batch2DTest, TurnedLineIsCulledByItsEndPoints) {
    // Turned by 45 degrees, the segment (0, -20)-(100, -120) runs level along
    // y = -20, above the screen, although the box it spans reaches into it.
    CountingSink sink;
    gr::Batch2D batch(&sink);
    batch.setScreenSize(100, 100);
    gr::DrawState2D s;
    s.setRotation(math::PI / 4);
    lang::Ptr<gr_test::FakeShader> shader = new gr_test::FakeShader();
    batch.addLine(s, shader.get(), 0xFFFFFFFF, 0, -20, 100, -120, 1);
    EXPECT_TRUE(batch.empty());
    // The same segment 40 pixels lower lies on the screen.
    batch.addLine(s, shader.get(), 0xFFFFFFFF, 0, 20, 100, -80, 1);
    EXPECT_EQ(2, batch.vertexCount());
}

TEST(Batch2DTest, OpaqueAndTranslucentColoursDoNotShareABatch) {
    // The first item's shader would draw the whole batch, so a translucent
    // rectangle after an opaque one would lose its blending.
    CountingSink sink;
    gr::Batch2D batch(&sink);
    batch.setScreenSize(100, 100);
    gr::DrawState2D s;
    lang::Ptr<gr_test::FakeShader> opaque = new gr_test::FakeShader(), blended = new gr_test::FakeShader();
    batch.addRect(s, opaque.get(), 0xFFFF0000, 0, 0, 10, 10);
    batch.addRect(s, opaque.get(), 0xFF00FF00, 20, 0, 10, 10);
    EXPECT_EQ(0, sink.batches);
    batch.addRect(s, blended.get(), 0x80FFFFFF, 0, 0, 10, 10);
    EXPECT_EQ(1, sink.batches);
    EXPECT_EQ(blended.get(), batch.shader());
}
