// 4D float vector (homogeneous points, colours).
#pragma once

namespace math {

// Members default to zero, so float4() is (0, 0, 0, 0).
struct float4 {
    float x = 0, y = 0, z = 0, w = 0;
    float4() = default;
    float4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    float4 operator+(const float4& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    float4 operator-(const float4& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
    float4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    // i must be 0 to 3, counted from x. The matrix-vector product writes its result through the
    // non-const form.
    float operator[](int i) const { return (&x)[i]; }
    float& operator[](int i) { return (&x)[i]; }
    // Compares exactly, with no tolerance for rounding.
    bool operator==(const float4& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
};

} // namespace math
