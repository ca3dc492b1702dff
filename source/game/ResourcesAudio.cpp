// The audio half of the registry: the output and input devices and the clips
// the scripts play by name.
#include "game/Resources.h"

#include "audio/AudioReader.h"
#include "io/FileFormat.h"
#include "io/FileInputStream.h"
#include "lang/Throwable.h"

#include <vector>

namespace game {

namespace {

// A WAV decoded once: every read is then a copy from memory.
lang::Ptr<audio::AudioClip> decodedClip(const lang::String& path) {
    io::FileInputStream in(path);
    audio::AudioReader reader(&in, io::fileFormat(path));
    // A negative data size from the reader is treated as zero, so the vector and the read below
    // never receive a negative length.
    int size = reader.dataSize() > 0 ? reader.dataSize() : 0;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // The clip is built from the count readAt reports, not from size, so a short read gives a
    // shorter clip rather than trailing zero bytes.
    int got = size > 0 ? reader.readAt(bytes.data(), 0, size) : 0;
    return new audio::AudioClip(bytes.data(), got, reader.format());
}

} // namespace

// Every method that needs the output device goes through here, so calling one before
// createAudioOutput throws with that caller's own message instead of dereferencing null.
audio::AudioOutput* Resources::requireOutput(const char* message) const {
    if (!m_audioOutput)
        throw lang::Exception(message);
    return m_audioOutput.get();
}

void Resources::createAudioOutput(int channels, int bitsPerSample, int samplesPerSecond) {
    // The old device goes first: two outputs never play at once.
    m_audioOutput = nullptr;
    m_audioOutput = new audio::AudioOutput(audio::AudioFormat{channels, bitsPerSample, samplesPerSecond});
}

void Resources::createAudioInput(int channels, int bitsPerSample, int samplesPerSecond) {
    // As with the output, the previous input is released before the new one is built, so two
    // inputs never exist at once.
    m_audioInput = nullptr;
    m_audioInput = new audio::AudioInput(audio::AudioFormat{channels, bitsPerSample, samplesPerSecond});
}

void Resources::createAudio(const lang::String& file, const lang::String& name, bool streamed) {
    audio::AudioOutput* output = requireOutput("Trying to create audio but no audio output has been created");
    lang::String path = resolve(file);
    lang::Ptr<audio::AudioClip> clip;
    // Clips asked to stream, and every MP3, are built from the resolved path; all other formats
    // are decoded whole into memory by decodedClip. The format test looks at the name as given,
    // not the resolved path.
    if (streamed || io::fileFormat(file) == io::FILEFORMAT_MP3)
        clip = new audio::AudioClip(path);
    else
        clip = decodedClip(path);
    // Replacing a name first stops the old clip on the mixer, so no sound keeps playing from a
    // clip the table no longer holds.
    if (lang::Ptr<audio::AudioClip>* old = m_audioClips.find(name))
        output->mixer().stop(old->get());
    m_audioClips[name] = clip;
}

audio::AudioClip* Resources::audioClip(const lang::String& name) const {
    const lang::Ptr<audio::AudioClip>* clip = m_audioClips.find(name);
    return clip ? clip->get() : nullptr;
}

int Resources::playAudio(const lang::String& name, float volume, bool loop, int track) {
    audio::AudioOutput* output = requireOutput("Trying to play audio clip but no audio output has been created");
    audio::AudioClip* clip = audioClip(name);
    // The output check runs first and throws even for unknown names; with an output present, an
    // unknown name returns -1 instead of throwing.
    return clip ? output->mixer().play(clip, volume, loop, track) : -1;
}

void Resources::stopAudio(const lang::String& name) {
    audio::AudioOutput* output = requireOutput("Trying to stop audio clip but no audio output has been created");
    if (audio::AudioClip* clip = audioClip(name))
        output->mixer().stop(clip);
}

void Resources::stopAllAudio() {
    requireOutput("Trying to stop all audio clips but no audio output has been created")->mixer().stopAll();
}

// This check, the name overload below, stopAudioOutput and setMasterVolume answer false or do
// nothing without an output, where the other methods throw.
bool Resources::isAudioPlaying(int id) { return m_audioOutput && m_audioOutput->mixer().isPlaying(id); }

bool Resources::isAudioPlaying(const lang::String& name) {
    audio::AudioClip* clip = audioClip(name);
    // True only when the output exists, the name is known and the mixer reports that clip as
    // playing.
    return m_audioOutput && clip && m_audioOutput->mixer().isPlaying(clip);
}

bool Resources::startAudioOutput() {
    return requireOutput("Trying to start audio output but no audio output has been created")->start();
}

void Resources::stopAudioOutput() {
    if (m_audioOutput)
        m_audioOutput->stop();
}

bool Resources::startAudioInput() {
    // Input has no requireOutput counterpart, so its null check is written inline here.
    if (!m_audioInput)
        throw lang::Exception("Trying to start audio input but no audio input has been created");
    return m_audioInput->start();
}

void Resources::stopAudioInput() {
    if (m_audioInput)
        m_audioInput->stop();
}

void Resources::setMasterVolume(float volume) {
    if (m_audioOutput)
        m_audioOutput->setMasterVolume(volume);
}

void Resources::setTrackVolume(int track, float volume) {
    // Any check on the range of track is left to the mixer.
    requireOutput("Trying to set track volume but no audio output has been created")
        ->mixer()
        .setTrackVolume(track, volume);
}

float Resources::trackVolume(int track) {
    return requireOutput("Trying to get track volume but no audio output has been created")->mixer().trackVolume(track);
}

} // namespace game
