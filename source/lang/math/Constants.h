// Angle constants, in the float precision the engine computes with.
#pragma once

namespace math {

constexpr float PI = 3.14159265358979323846f; // 3.1415927f
constexpr float TWO_PI = 2 * PI;              // 6.2831855f
constexpr float HALF_PI = PI / 2;

} // namespace math
