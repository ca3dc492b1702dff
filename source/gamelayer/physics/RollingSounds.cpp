// Rolling sound volumes and their playback through the sound interface.
#include "gamelayer/physics/RollingSounds.h"

#include "gamelayer/physics/RollingSoundOutput.h"

#include <cmath>

namespace {

const lang::String& nameOf(int kind) {
    static const lang::String names[RollingSounds::KINDS] = {lang::String("wood_rolling"), lang::String("rock_rolling"),
                                                             lang::String("light_rolling")};
    return names[kind];
}

} // namespace

RollingSounds::RollingSounds() : m_output(nullptr), m_handles{0, 0, 0} {}

// Example: radius 0.5, angular velocity -8 and mass 2 give 0.5 × 8 / 400 × 2 = 0.02. Only the top
// is clamped, so a negative radius or mass would give a negative volume.
float RollingSounds::rollingVolume(float radius, float angularVelocity, float mass) {
    float volume = radius * std::fabs(angularVelocity) / 400.0f * mass;
    return volume > 1.0f ? 1.0f : volume;
}

void RollingSounds::apply(const float volumes[KINDS]) {
    if (!m_output)
        return;
    for (int kind = 0; kind < KINDS; ++kind) {
        const lang::String& sound = nameOf(kind);
        // A kind that is not playing is started, and its new handle is kept. Otherwise the volume
        // goes to the handle kept from that start.
        if (volumes[kind] > 0.0f) {
            if (!m_output->isPlaying(sound))
                m_handles[kind] = m_output->play(sound, volumes[kind], true, TRACK);
            else
                m_output->setVolume(m_handles[kind], volumes[kind]);
        } else {
            // Stop is sent every frame a kind is silent, whether or not it is playing.
            m_output->stop(sound);
        }
    }
}

void RollingSounds::stopAll() {
    if (!m_output)
        return;
    for (int kind = 0; kind < KINDS; ++kind)
        m_output->stop(nameOf(kind));
}
