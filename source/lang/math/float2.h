// 2D float vector.
#pragma once

namespace math {

// Members default to zero, so float2() is (0, 0). The == operator compares exactly, so values that
// differ only by rounding are unequal.
struct float2 {
    float x = 0, y = 0;
    float2() = default;
    float2(float x_, float y_) : x(x_), y(y_) {}
    float2 operator+(const float2& o) const { return {x + o.x, y + o.y}; }
    float2 operator-(const float2& o) const { return {x - o.x, y - o.y}; }
    float2 operator*(float s) const { return {x * s, y * s}; }
    float2& operator+=(const float2& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    bool operator==(const float2& o) const { return x == o.x && y == o.y; }
};

} // namespace math
