// The bytes of the most recent capture pass: what the recording device
// delivered since the pass before, replaced on every pass.
#pragma once

#include "lang/Object.h"

#include <cstdint>
#include <vector>

namespace audio {

class RecordInfo : public lang::Object {
public:
    std::vector<uint8_t> bytes;
};

} // namespace audio
