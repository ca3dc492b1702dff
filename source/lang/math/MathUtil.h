// Vector and matrix operations on the math types.
#pragma once

#include "lang/math/float3.h"
#include "lang/math/float3x3.h"
#include "lang/math/float4.h"
#include "lang/math/float4x4.h"

namespace math {

float dot(const float3& a, const float3& b);
float3 cross(const float3& a, const float3& b);
float length(const float3& v);
// Vectors shorter than 1.1754944e-38 normalise to zero.
float3 normalize(const float3& v);
float4 normalize(const float4& v);

// Rotation by angle radians around axis (need not be unit length).
float3x3 rotationMatrix(const float3& axis, float angle);
float3x3 operator*(const float3x3& a, const float3x3& b);
float3 operator*(const float3x3& m, const float3& v);

// Columns 0 and 1 span the plane perpendicular to dir, column 2 is dir
// normalised. Built against up (0, 1, 0), falling back to the next axis while
// the cross product is shorter than 1e-10.
float3x3 orthonormalBasis(const float3& dir);

// m00 = 1/tan(fov/2), m11 = m00 * aspect, m22 = far/(far-near),
// m23 = -near*far/(far-near), m32 = 1. fov in radians.
float4x4 perspective(float fov, float nearZ, float farZ, float aspect);
float4x4 operator*(const float4x4& a, const float4x4& b);
float4 operator*(const float4x4& m, const float4& v);
float4x4 transpose(const float4x4& m);

} // namespace math
