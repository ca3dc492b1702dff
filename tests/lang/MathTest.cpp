/*
 * Checks the math library against worked numbers: the perspective matrix's element layout and its
 * product with a vector, how rotations compose, and that orthonormal bases are orthonormal. It
 * also checks that random samples land inside the ring, shell, triangle and tube they were asked
 * for, after seeding std::srand.
 */
#include "lang/math/Constants.h"
#include "lang/math/MathUtil.h"
#include "lang/math/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace math;

TEST(Math, PerspectiveLayout) {
    float4x4 p = perspective(PI / 2, 1.0f, 101.0f, 2.0f);
    EXPECT_NEAR(p[0][0], 1.0f, 1e-6);
    EXPECT_NEAR(p[1][1], 2.0f, 1e-6);
    // The expected values read p[row][column] and multiply the vector by rows. For (1,1,1,1), z is
    // 1.01 - 1.01 = 0 and w is p[3][2] = 1, as the checks below confirm.
    EXPECT_NEAR(p[2][2], 101.0f / 100.0f, 1e-6);
    EXPECT_NEAR(p[2][3], -101.0f / 100.0f, 1e-6);
    EXPECT_EQ(p[3][2], 1.0f);
    EXPECT_EQ(p[3][3], 0.0f);
    EXPECT_EQ(transpose(p)[2][3], 1.0f);
    float4 v = p * float4(1, 1, 1, 1);
    EXPECT_NEAR(v.z, 0.0f, 1e-6);
    EXPECT_EQ(v.w, 1.0f);
    float4x4 q = p * float4x4::identity();
    EXPECT_EQ(q[2][3], p[2][3]);
}

TEST(Math, RotationAndBasis) {
    float3 r = rotationMatrix(float3(0, 0, 1), PI / 2) * float3(1, 0, 0);
    EXPECT_NEAR(r.x, 0, 1e-6);
    EXPECT_NEAR(r.y, 1, 1e-6);
    // The first axis has length 2, yet the product must match a single 0.3 + 0.4 = 0.7 turn, so
    // only the axis's direction counts.
    float3x3 twice = rotationMatrix(float3(0, 0, 2), 0.3f) * rotationMatrix(float3(0, 0, 1), 0.4f);
    EXPECT_NEAR(twice[0][0], std::cos(0.7f), 1e-6);

    for (float3 dir : {float3(0, 1, 0), float3(1, 2, 3), float3(0, 0, -1)}) {
        float3x3 b = orthonormalBasis(dir);
        float3 c[3];
        // c[i] gathers column i of the basis. The columns must be unit length and pairwise
        // perpendicular, and the third must point along dir.
        for (int i = 0; i < 3; ++i)
            c[i] = float3(b[0][i], b[1][i], b[2][i]);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(length(c[i]), 1.0f, 1e-5);
            for (int j = i + 1; j < 3; ++j)
                EXPECT_NEAR(dot(c[i], c[j]), 0.0f, 1e-5);
        }
        EXPECT_NEAR(dot(c[2], normalize(dir)), 1.0f, 1e-5);
    }
    // A length deep in the float underflow range normalizes to the zero vector.
    EXPECT_EQ(normalize(float3(1e-39f, 0, 0)), float3());
}

TEST(Random, SamplesStayInTheirShapes) {
    std::srand(1234);
    for (int i = 0; i < 500; ++i) {
        float f = randomFloat(2, 5);
        EXPECT_GE(f, 2.0f);
        EXPECT_LT(f, 5.0f);

        float2 ring = randomPointInRing(float2(10, 10), 1, 3);
        float d = std::hypot(ring.x - 10, ring.y - 10);
        EXPECT_GE(d, 1.0f - 1e-4f);
        EXPECT_LE(d, 3.0f + 1e-4f);

        float3 shell = randomPointInShell(float3(), 2, 4);
        float ds = length(shell);
        EXPECT_GE(ds, 2.0f - 1e-4f);
        EXPECT_LE(ds, 4.0f + 1e-4f);

        float3 onRing = randomPointOnRing(float3(), float3(0, 0, 1), 1, 2);
        EXPECT_NEAR(onRing.z, 0.0f, 1e-5);

        float2 tri = randomPointInTriangle(float2(), float2(1, 0), float2(0, 1));
        EXPECT_LE(tri.x + tri.y, 1.0f + 1e-6f);

        float3 tube = randomPointInTube(float3(0, 0, 0), float3(0, 0, 10), 0.5f, 1.0f);
        float radial = std::hypot(tube.x, tube.y);
        EXPECT_GE(radial, 0.5f - 1e-4f);
        EXPECT_LE(radial, 1.0f + 1e-4f);
    }
}
