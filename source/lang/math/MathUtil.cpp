/*
 * Implements vector and matrix helpers for row-major matrices and column vectors. A matrix product
 * sums row i of the left matrix against column j of the right, and a matrix-vector product dots
 * each row with the vector. normalize guards against near-zero lengths by returning the zero
 * vector, and rotationMatrix and orthonormalBasis rely on that guard.
 */
#include "lang/math/MathUtil.h"

#include <cmath>

namespace math {

namespace {
const float TINY = 1.1754944e-38f;
}

float dot(const float3& a, const float3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

float3 cross(const float3& a, const float3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float length(const float3& v) { return std::sqrt(dot(v, v)); }

float3 normalize(const float3& v) {
    float len = length(v);
    // Returning zero avoids dividing by a length near zero; a zero vector comes back as zero.
    if (len < TINY)
        return float3();
    return v * (1.0f / len);
}

float4 normalize(const float4& v) {
    float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z + v.w * v.w);
    if (len < TINY)
        return float4();
    return v * (1.0f / len);
}

float3x3 rotationMatrix(const float3& axis, float angle) {
    float3 a = normalize(axis);
    // c, s and t = 1 - c are the terms of the axis-angle rotation formula. For axis (0,0,1) and
    // angle π/2, the matrix has m01 = -1 and m10 = 1 and turns (1,0,0) into (0,1,0). A zero axis
    // normalises to zero, which leaves cos(angle) times the identity.
    float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    float3x3 r;
    r.m[0][0] = t * a.x * a.x + c;
    r.m[0][1] = t * a.x * a.y - s * a.z;
    r.m[0][2] = t * a.x * a.z + s * a.y;
    r.m[1][0] = t * a.x * a.y + s * a.z;
    r.m[1][1] = t * a.y * a.y + c;
    r.m[1][2] = t * a.y * a.z - s * a.x;
    r.m[2][0] = t * a.x * a.z - s * a.y;
    r.m[2][1] = t * a.y * a.z + s * a.x;
    r.m[2][2] = t * a.z * a.z + c;
    return r;
}

float3x3 operator*(const float3x3& a, const float3x3& b) {
    float3x3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
    return r;
}

float3 operator*(const float3x3& m, const float3& v) {
    return {m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z, m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z,
            m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z};
}

float3x3 orthonormalBasis(const float3& dir) {
    float3 n = normalize(dir);
    const float3 axes[3] = {float3(0, 1, 0), float3(0, 0, 1), float3(1, 0, 0)};
    float3 side;
    // For dir (0,0,1), crossing with (0,1,0) gives side (1,0,0) and then up (0,1,0), so that dir
    // yields the identity. For a dir along y the first cross is zero, and (0,0,1) is tried next.
    for (const float3& up : axes) {
        side = cross(up, n);
        if (length(side) >= 1e-10f)
            break;
    }
    // When every cross product is too short, as for a zero dir, side normalises to zero and so
    // does up.
    side = normalize(side);
    float3 up = cross(n, side);
    float3x3 r;
    for (int i = 0; i < 3; ++i) {
        r.m[i][0] = side[i];
        r.m[i][1] = up[i];
        r.m[i][2] = n[i];
    }
    return r;
}

float4x4 perspective(float fov, float nearZ, float farZ, float aspect) {
    float4x4 r;
    float m00 = 1.0f / std::tan(fov * 0.5f);
    r.m[0][0] = m00;
    r.m[1][1] = m00 * aspect;
    r.m[2][2] = farZ / (farZ - nearZ);
    r.m[2][3] = -nearZ * farZ / (farZ - nearZ);
    // Copies the input z into w, so the divide by w maps z = nearZ to depth 0 and z = farZ to
    // depth 1.
    r.m[3][2] = 1.0f;
    return r;
}

float4x4 operator*(const float4x4& a, const float4x4& b) {
    float4x4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k)
                s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    return r;
}

float4 operator*(const float4x4& m, const float4& v) {
    float4 r;
    for (int i = 0; i < 4; ++i)
        r[i] = m.m[i][0] * v.x + m.m[i][1] * v.y + m.m[i][2] * v.z + m.m[i][3] * v.w;
    return r;
}

float4x4 transpose(const float4x4& m) {
    float4x4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = m.m[j][i];
    return r;
}

} // namespace math
