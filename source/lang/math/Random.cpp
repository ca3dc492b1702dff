/*
 * Builds every sampler on randomUnit, which takes the low 15 bits of rand() and scales them into
 * [0, 1). Each draw is stored in a local before use, which fixes the order of rand() calls so a
 * seeded sequence replays; passing draws straight as function arguments would leave that order
 * unspecified. The ring and tube samplers share ringOffset, which picks an angle and a weighted
 * radius. ringOffset3 lays that offset into the plane that orthonormalBasis builds around an axis.
 */
#include "lang/math/Random.h"

#include "lang/math/Constants.h"
#include "lang/math/MathUtil.h"

#include <cmath>
#include <cstdlib>

namespace math {

namespace {

// The 2D ring offset: radius from outer (u = 0) towards inner, weighted by u^2.
float2 ringOffset(float inner, float outer) {
    float angle = randomUnit() * TWO_PI;
    float u = randomUnit();
    // With inner 1 and outer 3, u = 0.5 gives 3 - 2 * 0.25 = 2.5. Squaring u keeps most samples
    // nearer outer.
    float radius = outer + (inner - outer) * u * u;
    return {std::cos(angle) * radius, std::sin(angle) * radius};
}

float3 ringOffset3(const float3& axis, float inner, float outer) {
    float3x3 basis = orthonormalBasis(axis);
    float2 o = ringOffset(inner, outer);
    // Columns 0 and 1 of the basis are the two unit vectors perpendicular to axis. A zero axis
    // gives zero columns, and so a zero offset.
    float3 side(basis.m[0][0], basis.m[1][0], basis.m[2][0]);
    float3 up(basis.m[0][1], basis.m[1][1], basis.m[2][1]);
    return side * o.x + up * o.y;
}
} // namespace

// The largest result is 32767 / 32768, so 1 is never reached.
float randomUnit() { return static_cast<float>(std::rand() & 0x7FFF) * (1.0f / 32768.0f); }

float randomFloat(float a, float b) { return a + (b - a) * randomUnit(); }

float2 randomPointOnSegment(const float2& p0, const float2& p1) { return p0 + (p1 - p0) * randomUnit(); }
float3 randomPointOnSegment(const float3& p0, const float3& p1) { return p0 + (p1 - p0) * randomUnit(); }

float2 randomPointInBox(const float2& p0, const float2& p1) {
    float x = randomFloat(p0.x, p1.x);
    float y = randomFloat(p0.y, p1.y);
    return {x, y};
}

float3 randomPointInBox(const float3& p0, const float3& p1) {
    float x = randomFloat(p0.x, p1.x);
    float y = randomFloat(p0.y, p1.y);
    float z = randomFloat(p0.z, p1.z);
    return {x, y, z};
}

float2 randomPointInRing(const float2& centre, float inner, float outer) { return centre + ringOffset(inner, outer); }

float3 randomPointOnRing(const float3& centre, const float3& axis, float inner, float outer) {
    return centre + ringOffset3(axis, inner, outer);
}

float3 randomPointInShell(const float3& centre, float inner, float outer) {
    // Taking z uniform in [-1, 1) with r = sqrt(1 - z²) spreads the directions evenly over the
    // sphere.
    float z = (randomUnit() - 0.5f) * 2.0f;
    float r = std::sqrt(1.0f - z * z);
    float angle = randomUnit() * TWO_PI;
    float u = randomUnit();
    // Cubing u pulls samples towards outer more strongly than the ring's square does.
    float radius = outer + (inner - outer) * u * u * u;
    return centre + float3(std::cos(angle) * r, std::sin(angle) * r, z) * radius;
}

float3 randomPointInTube(const float3& start, const float3& end, float inner, float outer) {
    float3 along = start + (end - start) * randomUnit();
    // The ring plane is perpendicular to end - start, so a zero-length segment gives no offset.
    return along + ringOffset3(end - start, inner, outer);
}

float2 randomPointInParallelogram(const float2& origin, const float2& e1, const float2& e2) {
    float u1 = randomUnit();
    float u2 = randomUnit();
    return origin + e1 * u1 + e2 * u2;
}

float3 randomPointInParallelogram(const float3& origin, const float3& e1, const float3& e2) {
    float u1 = randomUnit();
    float u2 = randomUnit();
    return origin + e1 * u1 + e2 * u2;
}

float2 randomPointInTriangle(const float2& origin, const float2& e1, const float2& e2) {
    float u1 = randomUnit();
    float u2 = randomUnit();
    // Folding maps the far half of the parallelogram back onto the triangle: u1 0.7 and u2 0.6
    // become 0.3 and 0.4.
    if (u1 + u2 >= 1.0f) {
        u1 = 1.0f - u1;
        u2 = 1.0f - u2;
    }
    return origin + e1 * u1 + e2 * u2;
}

float3 randomPointInTriangle(const float3& origin, const float3& e1, const float3& e2) {
    float u1 = randomUnit();
    float u2 = randomUnit();
    if (u1 + u2 >= 1.0f) {
        u1 = 1.0f - u1;
        u2 = 1.0f - u2;
    }
    return origin + e1 * u1 + e2 * u2;
}

} // namespace math
