// The software mixer: the playing clip instances (playbacks) and their sum.
//
// Threading: the main thread plays, stops, queries and re-volumes; the
// output's feeder thread mixes. One mutex guards both playback lists; new
// playbacks wait in the pending list until the next mix moves them to the
// active list. Track volumes are plain atomics written without the mutex.
//
// Reference counts are not thread-safe, so the feeder thread never takes or
// drops a reference: records move between the lists, and a finished record
// is parked until the main thread's next call into the mixer releases it
// (and with it, perhaps, the last reference to its clip).
#pragma once

#include "audio/AudioClip.h"
#include "audio/AudioFormat.h"
#include "lang/Array.h"
#include "lang/Mutex.h"
#include "lang/Object.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace audio {

class AudioMixer : public lang::Object {
public:
    static constexpr int TRACKS = 9;

    struct Playback {
        lang::Ptr<AudioClip> clip;
        lang::Ptr<AudioClipCursor> cursor;
        // Unclamped; the mix limits the gain it makes of it.
        float volume = 0;
        int id = 0;
        int track = 0;
        bool loop = false;
        bool paused = false;
        bool stopped = false;
    };

    AudioMixer();
    ~AudioMixer() override;

    void start();
    void stop();
    bool isRunning();

    // Returns the playback id, or -1 when the mixer is not running or the
    // track's voice limit is reached. Tracks are 0..8; any other throws
    // Exception "Track {0} out of bounds! Range [0-8]".
    int play(AudioClip* clip, float volume, bool loop, int track);
    // Playbacks of the track that have not been stopped, pending or active.
    int playingCount(int track);
    void stop(AudioClip* clip);
    void stopAll();
    bool isPlaying(AudioClip* clip);
    bool isPlaying(int id);
    void setVolume(int id, float volume);

    // Clamped to 0..1; NaN counts as 0.
    void setTrackVolume(int track, float volume);
    float trackVolume(int track);
    void setVoiceLimit(int track, uint32_t limit);
    uint32_t voiceLimit(int track);

    // Fill destination (bytes long) with the sum of the playbacks: signed
    // 16-bit or unsigned 8-bit samples. Called by the feeder thread; format is
    // the output's. The clips are expected in the output's rate and sample size.
    void mix16(const AudioFormat& format, void* destination, int bytes);
    void mix8(const AudioFormat& format, void* destination, int bytes);

    // Releases the records the mixes have finished with. Every main-thread
    // operation does this; the owner calls it once the feeder has stopped.
    void releaseFinished();

private:
    lang::Mutex m_mutex;
    std::atomic<float> m_trackVolumes[TRACKS];
    uint32_t m_voiceLimits[TRACKS];
    // Scratch of the feeder thread, grown to the largest mix and kept.
    std::vector<uint8_t> m_bytes;
    std::vector<int32_t> m_sums;
    lang::Array<Playback> m_active;
    lang::Array<Playback> m_pending;
    // Finished records waiting for the main thread, and the main thread's
    // own list it empties them into (kept so neither list allocates again).
    lang::Array<Playback> m_parked;
    lang::Array<Playback> m_releasing;
    int m_nextId = 0;
    bool m_running = false;

    static void checkTrack(int track);
    // The playing count, with the mutex held.
    int countPlaying(int track) const;
    void housekeeping();
    int readPlayback(Playback& playback, uint8_t* destination, int bytes);
    int gain(const Playback& playback, float scale) const;
    void accumulate16(const uint8_t* samples, int bytes, bool spread, int gain);
};

} // namespace audio
