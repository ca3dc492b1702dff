// Row-major 3x3 float matrix; vectors are columns (m * v).
#pragma once

namespace math {

struct float3x3 {
    float m[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    float3x3() = default;
    static float3x3 identity() {
        float3x3 r;
        r.m[0][0] = r.m[1][1] = r.m[2][2] = 1;
        return r;
    }
    float* operator[](int row) { return m[row]; }
    const float* operator[](int row) const { return m[row]; }
};

} // namespace math
