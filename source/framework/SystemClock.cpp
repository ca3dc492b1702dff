/*
 * Provides the loop's Clock through lang::currentTimeMicros and a one-millisecond nanosleep.
 */
#include "framework/SystemClock.h"

#include "lang/Time.h"

#include <time.h>

namespace framework {

int64_t SystemClock::nowMicros() { return lang::currentTimeMicros(); }

void SystemClock::sleepOneMilli() {
    timespec t = {0, 1000000};
    nanosleep(&t, nullptr);
}

} // namespace framework
