// The audio functions of `res`: devices, clips, playback and volumes.
#include "game/LuaResources.h"

#include "lua/LuaState.h"

#include <lua.hpp>

#include <cmath>

namespace game {

namespace {

// Toward zero, saturating at the int range; not-a-number gives 0.
int truncated(double value) {
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return 2147483647;
    if (value <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(value);
}

// An optional argument is absent when missing or nil.
bool absent(lua::LuaState* state, int index) { return lua_isnoneornil(state->state(), index); }

} // namespace

void LuaResources::registerAudioFunctions() {
    registerMethod("createAudioOutput", &LuaResources::createAudioOutput);
    registerMethod("createAudioInput", &LuaResources::createAudioInput);
    registerRawMethod("createAudio", &LuaResources::createAudio);
    registerRawMethod("playAudio", &LuaResources::playAudio);
    registerMethod("stopAudio", &LuaResources::stopAudio);
    registerMethod("stopAllAudio", &LuaResources::stopAllAudio);
    registerRawMethod("isAudioPlaying", &LuaResources::isAudioPlaying);
    registerMethod("startAudioOutput", &LuaResources::startAudioOutput);
    registerMethod("stopAudioOutput", &LuaResources::stopAudioOutput);
    registerMethod("startAudioInput", &LuaResources::startAudioInput);
    registerMethod("stopAudioInput", &LuaResources::stopAudioInput);
    registerMethod("setMasterVolume", &LuaResources::setMasterVolume);
    registerMethod("setTrackVolume", &LuaResources::setTrackVolume);
    registerMethod("getTrackVolume", &LuaResources::getTrackVolume);
}

void LuaResources::createAudioOutput(double channels, double bitsPerSample, double samplesPerSecond) {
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

// (S file, S name [, B streamed]): streamed unless the third argument says
// otherwise.
int LuaResources::createAudio(lua::LuaState* state) {
    lang::String file = state->toString(1);
    lang::String name = state->toString(2);
    bool streamed = absent(state, 3) ? true : state->toBoolean(3);
    m_resources.createAudio(file, name, streamed);
    return 0;
}

// (S name [, N volume [, B loop [, N track]]]) -> id
int LuaResources::playAudio(lua::LuaState* state) {
    lang::String name = state->toString(1);
    float volume = absent(state, 2) ? 1.0f : state->toNumber(2);
    bool loop = absent(state, 3) ? false : state->toBoolean(3);
    int track = absent(state, 4) ? 0 : truncated(state->toDouble(4));
    lua_pushnumber(state->state(), m_resources.playAudio(name, volume, loop, track));
    return 1;
}

// (N id or S name) -> B; a numeric string counts as an id.
int LuaResources::isAudioPlaying(lua::LuaState* state) {
    lua_State* L = state->state();
    bool playing;
    if (lua_isnumber(L, 1))
        playing = m_resources.isAudioPlaying(truncated(lua_tonumber(L, 1)));
    else
        playing = m_resources.isAudioPlaying(state->toString(1));
    lua_pushboolean(L, playing ? 1 : 0);
    return 1;
}

} // namespace game
