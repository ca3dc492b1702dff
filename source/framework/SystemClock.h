// The real clock of the main loop.
#pragma once

#include "framework/MainLoop.h"

namespace framework {

class SystemClock : public Clock {
public:
    int64_t nowMicros() override;
    void sleepOneMilli() override;
};

} // namespace framework
