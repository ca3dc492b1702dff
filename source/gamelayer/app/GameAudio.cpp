/*
 * Passes the game's audio calls on to the resource registry. Most calls first check that the
 * scripts made an audio output: without one, play answers -1 and the others do nothing. isPlaying
 * asks the registry directly, and the input is started and stopped whether or not an output
 * exists.
 */
#include "gamelayer/app/GameAudio.h"

#include "game/Resources.h"

namespace {

struct VoiceLimit {
    int track;
    unsigned limit;
};
// Pairs of track and voice limit.
const VoiceLimit VOICE_LIMITS[] = {{1, 4}, {2, 6}, {3, 3}, {4, 5}, {5, 5}};

} // namespace

void GameAudio::applyVoiceLimits() {
    if (audio::AudioOutput* output = m_resources.audioOutput())
        for (const VoiceLimit& v : VOICE_LIMITS)
            output->mixer().setVoiceLimit(v.track, v.limit);
}

void GameAudio::setMasterVolume(float volume) { m_resources.setMasterVolume(volume); }

bool GameAudio::activationChanged(bool active, bool enabled) {
    audio::AudioOutput* output = m_resources.audioOutput();
    audio::AudioInput* input = m_resources.audioInput();
    // Going inactive answers true whatever the devices did.
    if (!active) {
        if (input)
            input->stop();
        if (output)
            output->stop();
        return true;
    }
    // Stays true when the output is disabled or absent, so only a failed output start answers
    // false; the input starts either way.
    bool started = true;
    if (enabled && output)
        started = output->start();
    if (input)
        input->start();
    return started;
}

void GameAudio::startOutput() {
    if (m_resources.audioOutput())
        m_resources.startAudioOutput();
}

bool GameAudio::isPlaying(const lang::String& sound) { return m_resources.isAudioPlaying(sound); }

int GameAudio::play(const lang::String& sound, float volume, bool loop, int track) {
    return m_resources.audioOutput() ? m_resources.playAudio(sound, volume, loop, track) : -1;
}

void GameAudio::setVolume(int handle, float volume) {
    if (audio::AudioOutput* output = m_resources.audioOutput())
        output->mixer().setVolume(handle, volume);
}

void GameAudio::stop(const lang::String& sound) {
    if (m_resources.audioOutput())
        m_resources.stopAudio(sound);
}
