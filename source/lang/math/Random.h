// Random sampling on rand(): u = rand() * 2^-15, so 0 <= u < 1. Seed with
// srand() for replayable sequences.
#pragma once

#include "lang/math/float2.h"
#include "lang/math/float3.h"

namespace math {

// u in [0, 1).
float randomUnit();
// a + (b - a) * u
float randomFloat(float a, float b);

// One u for all components.
float2 randomPointOnSegment(const float2& p0, const float2& p1);
float3 randomPointOnSegment(const float3& p0, const float3& p1);
// A fresh u per component.
float2 randomPointInBox(const float2& p0, const float2& p1);
float3 randomPointInBox(const float3& p0, const float3& p1);
// Radius between outer (u = 0) and inner, weighted by u^2.
float2 randomPointInRing(const float2& centre, float inner, float outer);
// The 2D ring offset laid into the plane perpendicular to axis.
float3 randomPointOnRing(const float3& centre, const float3& axis, float inner, float outer);
// Radius between outer (u = 0) and inner, weighted by u^3.
float3 randomPointInShell(const float3& centre, float inner, float outer);
// A point along the segment plus a ring offset perpendicular to it.
float3 randomPointInTube(const float3& start, const float3& end, float inner, float outer);
// origin + e1 * u1 + e2 * u2
float2 randomPointInParallelogram(const float2& origin, const float2& e1, const float2& e2);
float3 randomPointInParallelogram(const float3& origin, const float3& e1, const float3& e2);
// As the parallelogram, folded back when u1 + u2 >= 1.
float2 randomPointInTriangle(const float2& origin, const float2& e1, const float2& e2);
float3 randomPointInTriangle(const float3& origin, const float3& e1, const float3& e2);

} // namespace math
