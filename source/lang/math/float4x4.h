// Row-major 4x4 float matrix; vectors are columns (m * v).
#pragma once

namespace math {

struct float4x4 {
    float m[4][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    float4x4() = default;
    static float4x4 identity() {
        float4x4 r;
        r.m[0][0] = r.m[1][1] = r.m[2][2] = r.m[3][3] = 1;
        return r;
    }
    float* operator[](int row) { return m[row]; }
    const float* operator[](int row) const { return m[row]; }
};

} // namespace math
