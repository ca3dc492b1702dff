// The game's side of the registry's audio: the start-up voice limits, the
// master volume, starting and stopping with the application's activation
// and each frame, and the rolling sounds of the physics sync played as the
// clips the scripts registered under "wood_rolling", "rock_rolling" and
// "light_rolling".
//
// Everything here does nothing while the scripts have made no audio output
// (a machine without sound), so the game plays on silently.
#pragma once

#include "gamelayer/physics/RollingSoundOutput.h"

namespace game {
class Resources;
}

class GameAudio : public RollingSoundOutput {
public:
    explicit GameAudio(game::Resources& resources) : m_resources(resources) {}

    // Tracks 1 to 5 get 4, 6, 3, 5 and 5 voices; the others stay unlimited.
    void applyVoiceLimits();
    void setMasterVolume(float volume);
    // Becoming active starts the output when enabled (its start result is
    // the answer) and the input; becoming inactive stops both.
    bool activationChanged(bool active, bool enabled);
    // The frame's start; starting a running output does nothing.
    void startOutput();

    bool isPlaying(const lang::String& sound) override;
    // -1 without an output or when the mixer refuses.
    int play(const lang::String& sound, float volume, bool loop, int track) override;
    void setVolume(int handle, float volume) override;
    void stop(const lang::String& sound) override;

private:
    game::Resources& m_resources;
};
