// The audio functions of `res`: devices, clips, playback and volumes.
#include "game/LuaResources.h"

#include <cmath>

namespace game {

namespace {

// Toward zero, saturating at the int range; not-a-number gives 0.
int truncated(double value) {
    // NaN is checked first because every comparison with it is false, and casting it to int would
    // be undefined.
    if (std::isnan(value))
        return 0;
    // Values at or beyond the int range saturate, since casting an out-of-range double to int is
    // undefined: 3e9 gives 2147483647.
    if (value >= 2147483647.0)
        return 2147483647;
    if (value <= -2147483648.0)
        return -2147483647 - 1;
    // In range, the cast drops the fraction toward zero: 3.9 gives 3 and -2.7 gives -2.
    return static_cast<int>(value);
}

} // namespace

void LuaResources::createAudioOutput(double channels, double bitsPerSample, double samplesPerSecond) {
    // Lua numbers are doubles, so the device parameters are truncated before they reach the
    // registry: 44100.5 samples per second becomes 44100.
    m_resources.createAudioOutput(truncated(channels), truncated(bitsPerSample), truncated(samplesPerSecond));
}

void LuaResources::createAudioInput(double channels, double bitsPerSample, double samplesPerSecond) {
    m_resources.createAudioInput(truncated(channels), truncated(bitsPerSample), truncated(samplesPerSecond));
}

void LuaResources::stopAudio(lang::String name) { m_resources.stopAudio(name); }

void LuaResources::stopAllAudio() { m_resources.stopAllAudio(); }

void LuaResources::startAudioOutput() { m_resources.startAudioOutput(); }

void LuaResources::stopAudioOutput() { m_resources.stopAudioOutput(); }

void LuaResources::startAudioInput() { m_resources.startAudioInput(); }

void LuaResources::stopAudioInput() { m_resources.stopAudioInput(); }

void LuaResources::setMasterVolume(float volume) { m_resources.setMasterVolume(volume); }

void LuaResources::setTrackVolume(double track, float volume) { m_resources.setTrackVolume(truncated(track), volume); }

float LuaResources::getTrackVolume(double track) { return m_resources.trackVolume(truncated(track)); }

void LuaResources::createAudio(lang::String file, lang::String name, bool streamed) {
    m_resources.createAudio(file, name, streamed);
}

double LuaResources::playAudio(lang::String name, float volume, bool loop, double track) {
    // The track is truncated like the other counts, and the registry's voice id goes back to the
    // script as a number.
    return m_resources.playAudio(name, volume, loop, truncated(track));
}

// A fractional id from a script names the voice given by its whole part.
bool LuaResources::isAudioPlaying(double id) { return m_resources.isAudioPlaying(truncated(id)); }

bool LuaResources::isAudioPlaying(lang::String name) { return m_resources.isAudioPlaying(name); }

} // namespace game
