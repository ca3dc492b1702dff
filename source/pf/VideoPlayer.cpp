/*
 * VideoPlayer only creates and holds its platform implementation; it forwards no calls.
 */
#include "pf/VideoPlayer.h"

namespace pf {

VideoPlayer::VideoPlayer() : m_impl(VideoPlayerImpl::create()) {}

VideoPlayer::~VideoPlayer() {}

} // namespace pf
