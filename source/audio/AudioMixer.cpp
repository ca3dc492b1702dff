/*
 * Mixes the active playbacks into one buffer of signed 16-bit or unsigned 8-bit samples.
 * Main-thread calls add playbacks to the pending list and mark playbacks stopped, all under the
 * mutex. Each mix first moves pending records to the active list and parks the stopped ones. It
 * then reads every active playback at its cursor, scales it by an integer gain built from the
 * track and playback volumes, sums into 32-bit accumulators and clamps. Parked records are dropped
 * only by releaseFinished, which play, the stop calls and the queries run first.
 */
#include "audio/AudioMixer.h"

#include "io/NumberText.h"
#include "lang/Throwable.h"

#include <algorithm>
#include <exception>

namespace audio {

namespace {

constexpr int LAST_TRACK = AudioMixer::TRACKS - 1;
// The largest integer gain: a full-scale sample times it still fits in 32
// bits, so a huge volume saturates instead of overflowing.
constexpr int MAX_GAIN = 65535;

int16_t sampleAt(const uint8_t* bytes, int index) {
    // Samples are little-endian: the low byte comes first, and the int16_t cast restores the sign.
    // Example: bytes 0x00 and 0x80 give -32768.
    return static_cast<int16_t>(bytes[2 * index] | bytes[2 * index + 1] << 8);
}

} // namespace

AudioMixer::AudioMixer() {
    for (int t = 0; t < TRACKS; ++t) {
        m_trackVolumes[t].store(1.0f);
        // Every track starts at full volume and with the largest possible voice limit.
        m_voiceLimits[t] = 0xffffffffu;
    }
}

AudioMixer::~AudioMixer() {}

void AudioMixer::checkTrack(int track) {
    // The unsigned cast turns a negative track into a huge value, so this one comparison rejects
    // both -1 and 9.
    if (static_cast<unsigned>(track) > static_cast<unsigned>(LAST_TRACK))
        throw lang::Exception(
            lang::Format("Track {0} out of bounds! Range [0-{1}]", io::numberText(track), io::numberText(LAST_TRACK)));
}

void AudioMixer::start() {
    lang::MutexLock lock(m_mutex);
    m_running = true;
}

void AudioMixer::stop() {
    lang::MutexLock lock(m_mutex);
    m_running = false;
}

bool AudioMixer::isRunning() {
    lang::MutexLock lock(m_mutex);
    return m_running;
}

int AudioMixer::play(AudioClip* clip, float volume, bool loop, int track) {
    releaseFinished();
    checkTrack(track);
    lang::MutexLock lock(m_mutex);
    // A stopped mixer refuses new playbacks instead of queueing them.
    if (!m_running)
        return -1;
    // The count includes pending playbacks, so several plays before the next mix still respect the
    // limit. A limit of 0 refuses every play on the track.
    if (static_cast<uint32_t>(countPlaying(track)) >= m_voiceLimits[track])
        return -1;
    Playback record;
    record.clip = clip;
    // Each playback gets its own cursor starting at 0, so two plays of one clip advance
    // independently.
    record.cursor = new AudioClipCursor();
    record.volume = volume;
    record.id = m_nextId;
    record.track = track;
    record.loop = loop;
    // Ids stay non-negative, so that -1 always means "refused".
    m_nextId = m_nextId == 0x7fffffff ? 0 : m_nextId + 1;
    // The record is only queued here; the feeder moves it to the active list at its next mix. This
    // way the clip reference is taken on the main thread.
    m_pending.add(std::move(record));
    // This reads back the id just assigned, from the record now last in the pending list.
    return m_pending.last().id;
}

int AudioMixer::playingCount(int track) {
    checkTrack(track);
    releaseFinished();
    lang::MutexLock lock(m_mutex);
    return countPlaying(track);
}

int AudioMixer::countPlaying(int track) const {
    int playing = 0;
    for (const lang::Array<Playback>* list : {&m_active, &m_pending})
        for (const Playback& p : *list)
            playing += (p.track == track && !p.stopped) ? 1 : 0;
    return playing;
}

void AudioMixer::stop(AudioClip* clip) {
    releaseFinished();
    lang::MutexLock lock(m_mutex);
    // This only marks the records. The next mix parks them, and a later main-thread call releases
    // them.
    for (lang::Array<Playback>* list : {&m_active, &m_pending})
        for (Playback& p : *list)
            if (p.clip.get() == clip)
                p.stopped = true;
}

void AudioMixer::stopAll() {
    releaseFinished();
    lang::MutexLock lock(m_mutex);
    for (lang::Array<Playback>* list : {&m_active, &m_pending})
        for (Playback& p : *list)
            p.stopped = true;
}

bool AudioMixer::isPlaying(AudioClip* clip) {
    releaseFinished();
    lang::MutexLock lock(m_mutex);
    for (const lang::Array<Playback>* list : {&m_active, &m_pending})
        for (const Playback& p : *list)
            if (p.clip.get() == clip && !p.stopped)
                return true;
    return false;
}

bool AudioMixer::isPlaying(int id) {
    releaseFinished();
    lang::MutexLock lock(m_mutex);
    for (const lang::Array<Playback>* list : {&m_active, &m_pending})
        for (const Playback& p : *list)
            if (p.id == id && !p.stopped)
                return true;
    return false;
}

void AudioMixer::setVolume(int id, float volume) {
    releaseFinished();
    lang::MutexLock lock(m_mutex);
    // Unknown ids are ignored. The new volume takes effect from the next mix.
    for (lang::Array<Playback>* list : {&m_active, &m_pending})
        for (Playback& p : *list)
            if (p.id == id)
                p.volume = volume;
}

void AudioMixer::setTrackVolume(int track, float volume) {
    checkTrack(track);
    // The negated test also catches NaN, since every comparison with NaN is false.
    if (!(volume > 0))
        volume = 0;
    // Relaxed order suffices here: the mix only needs some recent value, and no other data is
    // published alongside it.
    m_trackVolumes[track].store(volume > 1 ? 1.0f : volume, std::memory_order_relaxed);
}

float AudioMixer::trackVolume(int track) {
    checkTrack(track);
    return m_trackVolumes[track].load(std::memory_order_relaxed);
}

void AudioMixer::setVoiceLimit(int track, uint32_t limit) {
    checkTrack(track);
    lang::MutexLock lock(m_mutex);
    // Lowering the limit below the current count stops nothing; it only refuses new plays.
    m_voiceLimits[track] = limit;
}

uint32_t AudioMixer::voiceLimit(int track) {
    checkTrack(track);
    lang::MutexLock lock(m_mutex);
    return m_voiceLimits[track];
}

void AudioMixer::releaseFinished() {
    {
        lang::MutexLock lock(m_mutex);
        // When nothing is parked, the call returns without swapping.
        if (m_parked.empty())
            return;
        // The parked records are swapped out under the mutex and cleared after it is released. Any
        // clip destructors therefore run without blocking the feeder's mix.
        m_parked.swap(m_releasing);
    }
    m_releasing.clear();
}

// Under the mutex, on the feeder thread: records only move, so no reference
// count changes here.
void AudioMixer::housekeeping() {
    // Pending records are appended after the active ones, so older playbacks are summed first.
    for (Playback& p : m_pending)
        m_active.add(std::move(p));
    m_pending.clear();
    int kept = 0;
    // This is a stable in-place compaction, with kept as the next free slot. Example: for A, B
    // (stopped), C, B is parked, C moves to slot 1, and the size becomes 2.
    for (int i = 0; i < m_active.size(); ++i) {
        if (m_active[i].stopped) {
            m_parked.add(std::move(m_active[i]));
        } else {
            if (kept != i)
                m_active[kept] = std::move(m_active[i]);
            ++kept;
        }
    }
    m_active.resize(kept);
}

int AudioMixer::readPlayback(Playback& playback, uint8_t* destination, int bytes) {
    int gathered = 0;
    bool rewound = false;
    // Only looping playbacks go round again. A non-looping one returns after its first successful
    // read, so a short read leaves the rest unfilled and only the bytes actually got are summed.
    while (gathered < bytes) {
        int got = 0;
        try {
            // Exceptions from the clip's stream or reader count as zero bytes, so a failing clip
            // ends or rewinds instead of unwinding the feeder thread.
            got = playback.clip->read(destination + gathered, bytes - gathered, playback.cursor.get());
        } catch (const lang::Throwable&) {
        } catch (const std::exception&) {
        }
        if (got > 0) {
            gathered += got;
            // Any progress re-arms the rewind, so a short loop may wrap many times within one
            // call.
            rewound = false;
            if (!playback.loop)
                break;
            continue;
        }
        // A clip that gives nothing even from its start (empty, unreadable)
        // ends, looping or not, instead of spinning here.
        if (!playback.loop || rewound) {
            playback.stopped = true;
            break;
        }
        // Example: a looping clip with 100 bytes left, asked for 300, reads 100, then gets 0 and
        // rewinds, then reads from its start until 300 are gathered.
        playback.cursor->rewind();
        rewound = true;
    }
    return gathered;
}

int AudioMixer::gain(const Playback& playback, float scale) const {
    // Example: track volume 1, playback volume 0.5 and a scale of 4096 give 2048, which is half
    // level in units of 1/4096.
    float g = m_trackVolumes[playback.track].load(std::memory_order_relaxed) * playback.volume * scale;
    // NaN and non-positive products give a gain of 0.
    if (!(g > 0))
        return 0;
    return g >= static_cast<float>(MAX_GAIN) ? MAX_GAIN : static_cast<int>(g);
}

void AudioMixer::accumulate16(const uint8_t* samples, int bytes, bool spread, int g) {
    // count is the number of samples in the clip data. With spread, each mono sample fills a left
    // and a right slot, which is why mix16 reads only half the bytes.
    int count = bytes / 2;
    int32_t* sums = m_sums.data();
    if (spread) {
        for (int i = 0; i < count; ++i) {
            // Shifting right by 12 divides by 4096, the unity gain. Example: sample 1000 at gain
            // 2048 adds 500.
            int32_t c = (g * sampleAt(samples, i)) >> 12;
            sums[2 * i] += c;
            sums[2 * i + 1] += c;
        }
    } else {
        for (int i = 0; i < count; ++i)
            sums[i] += (g * sampleAt(samples, i)) >> 12;
    }
}

void AudioMixer::mix16(const AudioFormat& format, void* destination, int bytes) {
    lang::MutexLock lock(m_mutex);
    housekeeping();
    int samples = bytes / 2;
    if (m_sums.size() < static_cast<size_t>(samples))
        m_sums.resize(static_cast<size_t>(samples));
    if (m_bytes.size() < static_cast<size_t>(bytes))
        m_bytes.resize(static_cast<size_t>(bytes));
    // Only the accumulators this mix uses are cleared; any larger remainder of the buffer is
    // ignored.
    std::fill(m_sums.begin(), m_sums.begin() + samples, 0);
    for (Playback& p : m_active) {
        // Playbacks stopped here, including ones readPlayback ended in an earlier mix, stay in the
        // active list until the next housekeeping parks them.
        if (p.paused || p.stopped)
            continue;
        int g = gain(p, 4096.0f);
        // A mono clip on a stereo output is read at half the byte count and written to both
        // channels. Other channel mismatches are read as they are.
        bool spread = format.channels == 2 && p.clip->channels() == 1;
        int got = readPlayback(p, m_bytes.data(), spread ? bytes / 2 : bytes);
        // The read happens even at gain 0, so a muted playback keeps its place in time.
        if (g > 0)
            accumulate16(m_bytes.data(), got, spread, g);
    }
    uint8_t* out = static_cast<uint8_t*>(destination);
    for (int i = 0; i < samples; ++i) {
        // Clamping to the 16-bit range makes loud sums saturate instead of wrapping.
        int32_t v = std::clamp<int32_t>(m_sums[i], -32768, 32767);
        out[2 * i] = static_cast<uint8_t>(v & 0xff);
        out[2 * i + 1] = static_cast<uint8_t>((v >> 8) & 0xff);
    }
    // A trailing odd byte holds no whole sample, so it is written as zero.
    if (bytes & 1)
        out[bytes - 1] = 0;
}

void AudioMixer::mix8(const AudioFormat&, void* destination, int bytes) {
    lang::MutexLock lock(m_mutex);
    housekeeping();
    if (m_sums.size() < static_cast<size_t>(bytes))
        m_sums.resize(static_cast<size_t>(bytes));
    if (m_bytes.size() < static_cast<size_t>(bytes))
        m_bytes.resize(static_cast<size_t>(bytes));
    std::fill(m_sums.begin(), m_sums.begin() + bytes, 0);
    for (Playback& p : m_active) {
        if (p.paused || p.stopped)
            continue;
        int g = gain(p, 256.0f);
        int got = readPlayback(p, m_bytes.data(), bytes);
        if (g <= 0)
            continue;
        for (int i = 0; i < got; ++i)
            m_sums[i] += (g * (m_bytes[i] - 128)) >> 8;
    }
    uint8_t* out = static_cast<uint8_t*>(destination);
    for (int i = 0; i < bytes; ++i)
        out[i] = static_cast<uint8_t>(std::clamp<int32_t>(m_sums[i] + 128, 0, 255));
}

} // namespace audio
