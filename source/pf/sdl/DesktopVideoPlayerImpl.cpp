// The desktop plays no video.
#include "pf/VideoPlayerImpl.h"

namespace pf {

namespace {

class DesktopVideoPlayerImpl : public VideoPlayerImpl {};

} // namespace

lang::Ptr<VideoPlayerImpl> VideoPlayerImpl::create() { return new DesktopVideoPlayerImpl(); }

} // namespace pf
