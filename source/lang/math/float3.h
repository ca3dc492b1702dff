// 3D float vector.
#pragma once

namespace math {

// Members default to zero, so float3() is the zero vector, the same value normalize returns for
// tiny inputs.
struct float3 {
    float x = 0, y = 0, z = 0;
    float3() = default;
    float3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    float3 operator+(const float3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    float3 operator-(const float3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    float3 operator*(float s) const { return {x * s, y * s, z * s}; }
    float3& operator+=(const float3& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    // i must be 0, 1 or 2, counted from x, so 1 is y and 2 is z. The column loops in MathUtil
    // index through this operator.
    float operator[](int i) const { return (&x)[i]; }
    float& operator[](int i) { return (&x)[i]; }
    bool operator==(const float3& o) const { return x == o.x && y == o.y && z == o.z; }
};

} // namespace math
