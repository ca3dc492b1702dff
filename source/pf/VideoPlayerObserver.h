// What a video player reports to its owner.
#pragma once

namespace pf {

class VideoPlayerObserver {
public:
    virtual ~VideoPlayerObserver() {}
    virtual void videoFinished() = 0;
};

} // namespace pf
