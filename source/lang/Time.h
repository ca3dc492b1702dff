// Monotonic microsecond clock.
#pragma once

#include <cstdint>

namespace lang {

int64_t currentTimeMicros();

} // namespace lang
