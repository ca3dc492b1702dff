// Full-screen video. The desktop plays none, so its observer is never called.
#pragma once

#include "pf/VideoPlayerImpl.h"
#include "pf/VideoPlayerObserver.h"

namespace pf {

class VideoPlayer : public lang::Object {
public:
    VideoPlayer();
    ~VideoPlayer() override;

private:
    lang::Ptr<VideoPlayerImpl> m_impl;
};

} // namespace pf
