// Platform side of VideoPlayer.
#pragma once

#include "lang/Object.h"

namespace pf {

class VideoPlayerImpl : public lang::Object {
public:
    static lang::Ptr<VideoPlayerImpl> create();
};

} // namespace pf
