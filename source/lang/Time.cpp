/*
 * Reads the monotonic clock, which wall-clock changes do not affect; 2 s plus 500000 ns gives
 * 2000500 µs.
 */
#include "lang/Time.h"

#include <ctime>

namespace lang {

int64_t currentTimeMicros() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

} // namespace lang
