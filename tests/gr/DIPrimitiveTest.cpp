// Arrays, conversion, indices, bones and triangle sorting of primitives.
#include "gr/DIPrimitive.h"
#include "support/gr/FakeShader.h"

#include <gtest/gtest.h>

namespace {

// Gives DIPrimitive an empty render so its arrays, indices, bones and sorting can be tested with
// no device.
class TestPrimitive : public gr::DIPrimitive {
public:
    using DIPrimitive::DIPrimitive;
    void render() override {}
};

TEST(DIPrimitiveTest, AbsentTypeIsIgnoredAndConversionRoundTrips) {
    TestPrimitive p(gr::PRIM_TRI);
    gr::VertexFormat f;
    f.addPosition(gr::DF_V3_32).addTextureCoordinate(gr::DF_V2_32);
    p.allocate(f, 4, 0);
    const float colour[4] = {1, 2, 3, 4};
    // The format has no diffuse data, so this write is dropped and the read below leaves out[] as
    // it was, still 9.
    p.setVertexDiffuse(0, colour, 1);
    float out[4] = {9, 9, 9, 9};
    p.getVertexDiffuse(0, out, 1);
    EXPECT_EQ(9, out[0]);

    // The caller passes four floats per vertex. The V3 position keeps three, so each 99 is dropped
    // and reads back as 0.
    const float pos[8] = {1, 2, 3, 99, 4, 5, 6, 99};
    p.setVertexPositions(1, pos, 2);
    float back[8];
    p.getVertexPositions(1, back, 2);
    EXPECT_EQ(1, back[0]);
    EXPECT_EQ(3, back[2]);
    EXPECT_EQ(0, back[3]); // V3 has no fourth component
    EXPECT_EQ(6, back[6]);
    int stride = 0;
    EXPECT_NE(nullptr, p.getVertexDataPointer(gr::DT_POSITION, &stride));
    // 12 is three 32-bit floats, the position alone, not the 20 bytes that position plus texture
    // coordinate would take.
    EXPECT_EQ(12, stride);
    EXPECT_EQ(nullptr, p.getVertexDataPointer(gr::DT_NORMAL, &stride));
    // Writing beyond the capacity is cut, not an overrun.
    p.setVertexPositions(3, pos, 2);
    // No indices were allocated, so there is no index array to point at.
    EXPECT_EQ(nullptr, p.getIndexDataPointer(&stride));
}

TEST(DIPrimitiveTest, IndicesKeepLow16Bits) {
    TestPrimitive p(gr::PRIM_TRI);
    gr::VertexFormat f;
    f.addPosition();
    p.allocate(f, 3, 6);
    // 70000 is 65536 + 4464, so keeping only the low 16 bits stores 4464.
    const int32_t wide[2] = {70000, 5};
    p.setIndices(0, wide, 2);
    const uint8_t bytes[2] = {200, 7};
    // The byte overload widens each byte unchanged, filling slots 2 and 3 with 200 and 7.
    p.setIndices(2, bytes, 1, 2);
    int32_t out[4];
    p.getIndices(0, out, 4);
    EXPECT_EQ(4464, out[0]);
    EXPECT_EQ(5, out[1]);
    EXPECT_EQ(200, out[2]);
    EXPECT_EQ(7, out[3]);
}

TEST(DIPrimitiveTest, UsedBonesAreListedAndRenumbered) {
    TestPrimitive p(gr::PRIM_TRI);
    gr::VertexFormat f;
    f.addPosition().addWeights(gr::DF_V4_32).addBoneIndices(gr::DF_V4_8);
    p.allocate(f, 2, 0);
    // Vertex 0 uses bones 7 and 3 at half weight each, and 9 and 0 at zero weight. Vertex 1 uses
    // bone 3 in every slot, with all its weight in the first.
    const float bones[8] = {7, 3, 9, 0, 3, 3, 3, 3};
    const float weights[8] = {0.5f, 0.5f, 0, 0, 1, 0, 0, 0};
    p.setVertexBoneIndices(0, bones, 2);
    p.setVertexWeights(0, weights, 2);
    // Only bones with weight are listed, in ascending order: {3, 7}. Bones 9 and 0 carry no weight
    // and are left out.
    p.updateUsedBones();
    ASSERT_EQ(2, p.usedBoneCount());
    EXPECT_EQ(3, p.usedBones()[0]);
    EXPECT_EQ(7, p.usedBones()[1]);
    float out[4];
    p.getVertexBoneIndices(0, out, 1);
    EXPECT_EQ(1, out[0]); // bone 7 is second in the list
    EXPECT_EQ(0, out[1]);
}

TEST(DIPrimitiveTest, ParamBRemembersDefault) {
    TestPrimitive p(gr::PRIM_TRI);
    EXPECT_TRUE(p.paramBIsDefault());
    const float b[4] = {2, 0.5f, 0, 0};
    p.setParamB(b);
    EXPECT_FALSE(p.paramBIsDefault());
    EXPECT_EQ(0.5f, p.paramB()[1]);
}

// Positions hold four floats per vertex: vertices 0–2 sit at z = 1, 3–5 at z = 3 and 6–8 at z = 2.
TEST(DIPrimitiveTest, TrianglesSortByCameraDistance) {
    // Three triangles centred at z = 1, 3 and 2.
    const float positions[9 * 4] = {
        -1, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 0, -1, 0, 3, 0, 1, 0, 3, 0, 0, 1, 3, 0, -1, 0, 2, 0, 1, 0, 2, 0, 0, 1, 2, 0,
    };
    struct Case {
        gr::Shader::SortMode mode;
        int firstVertexOrder[3];
    } cases[] = {
        {gr::Shader::SORT_BACKTOFRONT, {3, 6, 0}},
        {gr::Shader::SORT_FRONTTOBACK, {0, 6, 3}},
        // Box centre z = 2: triangle 3 nearest, then 1 and 2 (equal, stable).
        {gr::Shader::SORT_INSIDEOUT, {6, 0, 3}},
        {gr::Shader::SORT_OUTSIDEIN, {0, 3, 6}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.mode));
        TestPrimitive p(gr::PRIM_TRI);
        gr::VertexFormat f;
        f.addPosition();
        p.allocate(f, 9, 9);
        p.setVertexPositions(0, positions, 9);
        int32_t indices[9];
        for (int i = 0; i < 9; ++i)
            indices[i] = i;
        p.setIndices(0, indices, 9);
        // sortTriangles takes its sort mode from this shader, which was built with the mode of the
        // case.
        lang::Ptr<gr_test::FakeShader> shader = new gr_test::FakeShader(k.mode);
        p.setShader(shader.get());
        p.sortTriangles();
        int32_t out[9];
        p.getIndices(0, out, 9);
        // The first index of each sorted triangle is 0, 3 or 6, which tells which input triangle
        // landed in that place.
        for (int t = 0; t < 3; ++t)
            EXPECT_EQ(k.firstVertexOrder[t], out[t * 3]) << t;
    }
}

} // namespace
