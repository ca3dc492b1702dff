// The sound operations the rolling sounds need, so the physics sync does not
// depend on the audio layer. The resource layer implements it.
#pragma once

#include "lang/String.h"

class RollingSoundOutput {
public:
    virtual ~RollingSoundOutput() = default;

    virtual bool isPlaying(const lang::String& sound) = 0;
    // Starts the named sound and returns its playback handle.
    virtual int play(const lang::String& sound, float volume, bool loop, int track) = 0;
    virtual void setVolume(int handle, float volume) = 0;
    virtual void stop(const lang::String& sound) = 0;
};
