// The mixer on small clips made here: sums, clamps, mono on stereo, voice
// limits, track volumes and their messages, loops and stops.
#include "support/audio/AudioTestSupport.h"

#include "audio/AudioMixer.h"
#include "lang/Throwable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <thread>

using namespace audio_test;

namespace {

// Formats are written as {channels, bits, rate}.
const audio::AudioFormat STEREO16{2, 16, 44100};
const audio::AudioFormat MONO16{1, 16, 44100};
const audio::AudioFormat MONO8{1, 8, 44100};

// Prefills the samples * 2 bytes with 0xAA, so a sample the mixer leaves unwritten shows up
// instead of passing as silence.
std::vector<int16_t> mix(audio::AudioMixer& mixer, const audio::AudioFormat& format, int samples) {
    std::vector<uint8_t> out(static_cast<size_t>(samples * 2), 0xAA);
    mixer.mix16(format, out.data(), static_cast<int>(out.size()));
    return samples16(out.data(), static_cast<int>(out.size()));
}

// Runs f and returns the message of a lang::Exception it throws, or "no error", so tests can
// compare messages as plain strings.
std::string trackError(const std::function<void()>& f) {
    try {
        f();
    } catch (const lang::Exception& e) {
        return e.getMessage().c_str();
    }
    return "no error";
}

// Starts the mixer before each test, since play on an unstarted mixer returns -1.
struct MixerFixture : ::testing::Test {
    audio::AudioMixer mixer;
    void SetUp() override { mixer.start(); }
};

} // namespace

TEST(MixerLifecycle, PlayBeforeStartIsRefusedAndNeverStarts) {
    audio::AudioMixer mixer;
    lang::Ptr<audio::AudioClip> clip = clip16({1000, 1000}, 1);
    // The refused play is not queued either: after start the clip is not playing and the mix is
    // silent.
    EXPECT_EQ(mixer.play(clip.get(), 1.0f, false, 0), -1);
    mixer.start();
    EXPECT_FALSE(mixer.isPlaying(clip.get()));
    EXPECT_EQ(mix(mixer, MONO16, 2), (std::vector<int16_t>{0, 0}));
}

TEST_F(MixerFixture, IdsCountUpFromZero) {
    lang::Ptr<audio::AudioClip> clip = clip16({1}, 1);
    // Ids start at 0 and rise by one per accepted play; id 2 was never handed out.
    EXPECT_EQ(mixer.play(clip.get(), 1.0f, false, 0), 0);
    EXPECT_EQ(mixer.play(clip.get(), 1.0f, false, 0), 1);
    EXPECT_TRUE(mixer.isPlaying(1));
    EXPECT_FALSE(mixer.isPlaying(2));
}

TEST_F(MixerFixture, PlaybacksSumAndClamp) {
    // A full-scale square wave twice: the sum clamps at both rails.
    lang::Ptr<audio::AudioClip> square = clip16({32767, -32768, 32767, -32768}, 1);
    lang::Ptr<audio::AudioClip> small = clip16({100, -100, 7, 0}, 1);
    mixer.play(square.get(), 1.0f, false, 0);
    mixer.play(square.get(), 1.0f, false, 0);
    // The two waves sum to 65534 and -65536, which clamp to 32767 and -32768.
    EXPECT_EQ(mix(mixer, MONO16, 4), (std::vector<int16_t>{32767, -32768, 32767, -32768}));

    mixer.play(small.get(), 1.0f, false, 0);
    mixer.play(small.get(), 1.0f, false, 0);
    // Q12 gain 4096 keeps samples exact; a half volume halves them, rounding
    // towards minus infinity (arithmetic shift).
    mixer.play(small.get(), 0.5f, false, 0);
    // Half volume is gain 2048: 7 * 2048 >> 12 is 3, so 7 + 7 + 3 = 17, while -100 halves exactly
    // to -50, giving -250.
    EXPECT_EQ(mix(mixer, MONO16, 4), (std::vector<int16_t>{250, -250, 17, 0}));
}

TEST_F(MixerFixture, MonoOnStereoFillsBothChannelsForTheSameTime) {
    std::vector<int16_t> ramp;
    for (int i = 1; i <= 100; ++i)
        ramp.push_back(static_cast<int16_t>(i * 10));
    lang::Ptr<audio::AudioClip> clip = clip16(ramp, 1);

    mixer.play(clip.get(), 1.0f, false, 0);
    // 300 stereo samples are 150 frames: the 100-frame clip fills samples 0 to 199 with each value
    // twice, and silence follows from sample 200.
    std::vector<int16_t> stereo = mix(mixer, STEREO16, 300);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(stereo[2 * i], ramp[i]);
        EXPECT_EQ(stereo[2 * i + 1], ramp[i]);
    }
    EXPECT_EQ(stereo[200], 0);

    // 100 frames on both outputs: one mix of 100 frames each time, then done.
    audio::AudioMixer mono;
    mono.start();
    mono.play(clip.get(), 1.0f, false, 0);
    mixer.play(clip.get(), 1.0f, false, 0);
    // 100 mono samples and 200 stereo samples both cover 100 frames, so each clip is consumed in
    // one mix yet still counts as playing until the next mix finds nothing.
    mix(mono, MONO16, 100);
    mix(mixer, STEREO16, 200);
    EXPECT_TRUE(mono.isPlaying(clip.get()));
    EXPECT_TRUE(mixer.isPlaying(clip.get()));
    mix(mono, MONO16, 100);
    mix(mixer, STEREO16, 200);
    EXPECT_FALSE(mono.isPlaying(clip.get()));
    EXPECT_FALSE(mixer.isPlaying(clip.get()));
}

TEST_F(MixerFixture, VoiceLimitRefusesUntilOneStops) {
    lang::Ptr<audio::AudioClip> a = clip16({1, 2}, 1);
    lang::Ptr<audio::AudioClip> b = clip16({3, 4}, 1);
    // Track 3 allows three voices at once.
    mixer.setVoiceLimit(3, 3);
    EXPECT_GE(mixer.play(a.get(), 1.0f, true, 3), 0);
    EXPECT_GE(mixer.play(a.get(), 1.0f, true, 3), 0);
    mix(mixer, MONO16, 8); // one active, one pending: both count
    EXPECT_GE(mixer.play(b.get(), 1.0f, true, 3), 0);
    EXPECT_EQ(mixer.playingCount(3), 3);
    // A fourth play on track 3 is refused with -1 while three count toward its limit.
    EXPECT_EQ(mixer.play(a.get(), 1.0f, true, 3), -1);
    // Other tracks have no limit.
    for (int i = 0; i < 20; ++i)
        EXPECT_GE(mixer.play(a.get(), 1.0f, true, 0), 0);
    // Stopping b frees one of track 3's voices at once, with no mix in between, so the next play
    // on the track is accepted.
    mixer.stop(b.get());
    EXPECT_EQ(mixer.playingCount(3), 2);
    EXPECT_GE(mixer.play(a.get(), 1.0f, true, 3), 0);
}

TEST_F(MixerFixture, TrackVolumesClampAndTracksOutsideZeroToEightThrow) {
    // Track volumes clamp into 0 to 1, NaN becomes 0, and a track never set reads 1.
    mixer.setTrackVolume(8, 1.5f);
    EXPECT_EQ(mixer.trackVolume(8), 1.0f);
    mixer.setTrackVolume(8, -1.0f);
    EXPECT_EQ(mixer.trackVolume(8), 0.0f);
    mixer.setTrackVolume(8, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(mixer.trackVolume(8), 0.0f);
    mixer.setTrackVolume(4, 0.25f);
    EXPECT_EQ(mixer.trackVolume(4), 0.25f);
    EXPECT_EQ(mixer.trackVolume(0), 1.0f);

    lang::Ptr<audio::AudioClip> clip = clip16({1}, 1);
    for (int track : {9, -1}) {
        // Each call that takes a track checks its range and throws this same message for 9 and for
        // -1.
        std::string expected = "Track " + std::to_string(track) + " out of bounds! Range [0-8]";
        SCOPED_TRACE(track);
        EXPECT_EQ(trackError([&] { mixer.setTrackVolume(track, 1); }), expected);
        EXPECT_EQ(trackError([&] { mixer.trackVolume(track); }), expected);
        EXPECT_EQ(trackError([&] { mixer.setVoiceLimit(track, 1); }), expected);
        EXPECT_EQ(trackError([&] { mixer.playingCount(track); }), expected);
        EXPECT_EQ(trackError([&] { mixer.play(clip.get(), 1, false, track); }), expected);
    }
}

TEST_F(MixerFixture, GainFollowsTrackAndPlaybackVolumes) {
    lang::Ptr<audio::AudioClip> clip = clip16({10000, -10000}, 1);
    mixer.setTrackVolume(2, 0.5f);
    int id = mixer.play(clip.get(), 0.5f, true, 2);
    // Track volume 0.5 times playback volume 0.5 is a quarter: 10000 becomes 2500.
    EXPECT_EQ(mix(mixer, MONO16, 2), (std::vector<int16_t>{2500, -2500}));
    mixer.setVolume(id, 0.0f);
    EXPECT_EQ(mix(mixer, MONO16, 2), (std::vector<int16_t>{0, 0}));
    // Not-a-number and huge volumes: silence, and a saturated sum, never an
    // overflow.
    mixer.setVolume(id, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(mix(mixer, MONO16, 2), (std::vector<int16_t>{0, 0}));
    // A huge volume must saturate the output at the rails rather than overflow the gain.
    mixer.setVolume(id, 1e30f);
    EXPECT_EQ(mix(mixer, MONO16, 2), (std::vector<int16_t>{32767, -32768}));
}

TEST_F(MixerFixture, ALoopShorterThanOneMixRepeats) {
    lang::Ptr<audio::AudioClip> clip = clip16({1, 2, 3}, 1);
    mixer.play(clip.get(), 1.0f, true, 0);
    // A three-sample loop wraps inside one mix: 8 samples give 1,2,3,1,2,3,1,2, and the next mix
    // resumes at 3, where the first one left off.
    EXPECT_EQ(mix(mixer, MONO16, 8), (std::vector<int16_t>{1, 2, 3, 1, 2, 3, 1, 2}));
    EXPECT_EQ(mix(mixer, MONO16, 4), (std::vector<int16_t>{3, 1, 2, 3}));
}

TEST_F(MixerFixture, AnEmptyLoopingClipEndsInsteadOfSpinning) {
    lang::Ptr<audio::AudioClip> empty = clip16({}, 1);
    // A looping clip with no data would read zero bytes forever; the mixer ends it and writes
    // silence.
    mixer.play(empty.get(), 1.0f, true, 0);
    EXPECT_EQ(mix(mixer, MONO16, 4), (std::vector<int16_t>{0, 0, 0, 0}));
    EXPECT_FALSE(mixer.isPlaying(empty.get()));
}

TEST_F(MixerFixture, ASilencedClipStillAdvancesAndEnds) {
    // Four samples; mixes of two: a clip that stood still at volume 0 would
    // still be playing after the second mix and sound later.
    lang::Ptr<audio::AudioClip> clip = clip16({500, 500, 500, 500}, 1);
    mixer.setTrackVolume(1, 0.0f);
    const struct {
        const char* what;
        int track;
        float volume;
    } cases[] = {{"track volume 0", 1, 1.0f}, {"playback volume 0", 0, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts a fresh playback: two mixes of two samples use up its four samples
        // silently, and the third mix finds nothing and ends it.
        int id = mixer.play(clip.get(), c.volume, false, c.track);
        EXPECT_EQ(mix(mixer, MONO16, 2), (std::vector<int16_t>{0, 0}));
        mix(mixer, MONO16, 2);
        EXPECT_TRUE(mixer.isPlaying(id)) << "ends at the read that finds nothing";
        mix(mixer, MONO16, 2);
        EXPECT_FALSE(mixer.isPlaying(id));
    }
}

// A clip whose reads fail from a given byte on, as a file that goes away
// under a streamed sound does.
struct FailingClip : audio::AudioClip {
    FailingClip(const std::vector<int16_t>& samples, int failFrom)
        : AudioClip(pcm16(samples).data(), static_cast<int>(samples.size() * 2), MONO16), failFrom(failFrom) {}
    int read(void* destination, int bytes, audio::AudioClipCursor* cursor) override {
        // Every read at or past failFrom throws, as a read from a vanished file would.
        if (cursor->position >= failFrom)
            throw lang::IOException("Failed to read 4 bytes from the sound");
        // A read before failFrom is cut short at it, so the last good read ends exactly at the
        // failing byte: with failFrom 4, only samples 1 and 2 come out.
        return AudioClip::read(destination, std::min(bytes, failFrom - static_cast<int>(cursor->position)), cursor);
    }
    int failFrom;
};

TEST_F(MixerFixture, AClipThatFailsToReadEndsOrLoopsBack) {
    // Plays 1, 2, then fails: once it gives 0 bytes and ends; looping, it
    // starts again from its beginning.
    lang::Ptr<audio::AudioClip> failing = new FailingClip({1, 2, 3, 4}, 4);
    lang::Ptr<audio::AudioClip> steady = clip16({100, 100, 100, 100, 100, 100}, 1);
    int once = mixer.play(failing.get(), 1.0f, false, 0);
    int other = mixer.play(steady.get(), 1.0f, false, 0);
    // 1 + 100 and 2 + 100, then the failing clip throws at byte 4 and adds nothing to the third
    // sample.
    EXPECT_EQ(mix(mixer, MONO16, 3), (std::vector<int16_t>{101, 102, 100}));
    EXPECT_EQ(mix(mixer, MONO16, 3), (std::vector<int16_t>{100, 100, 100}));
    EXPECT_FALSE(mixer.isPlaying(once));
    EXPECT_TRUE(mixer.isPlaying(other)) << "the other playbacks go on";

    mixer.play(failing.get(), 1.0f, true, 0);
    // After each failure the looping playback restarts from byte 0, so 1, 2 repeat.
    EXPECT_EQ(mix(mixer, MONO16, 5), (std::vector<int16_t>{1, 2, 1, 2, 1}));
}

TEST_F(MixerFixture, StoppedIsNotPlayingBeforeTheNextMix) {
    lang::Ptr<audio::AudioClip> clip = clip16({5, 5, 5, 5}, 1);
    int id = mixer.play(clip.get(), 1.0f, true, 0);
    mix(mixer, MONO16, 2);
    // stop is visible to isPlaying at once, both by clip and by id, without waiting for a mix.
    mixer.stop(clip.get());
    EXPECT_FALSE(mixer.isPlaying(clip.get()));
    EXPECT_FALSE(mixer.isPlaying(id));
    int pending = mixer.play(clip.get(), 1.0f, true, 0);
    // stopAll also covers a playback that was queued but never mixed.
    mixer.stopAll();
    EXPECT_FALSE(mixer.isPlaying(pending));
    EXPECT_EQ(mix(mixer, MONO16, 2), (std::vector<int16_t>{0, 0}));
}

TEST_F(MixerFixture, EightBitSamplesMixAroundTheMidpoint) {
    // Around 128 the offsets are 0, 127, -128 and 64; doubled they are 0, 254, -256 and 128, which
    // give 128 and clamp to 255, 0 and 255.
    std::vector<uint8_t> bytes = {128, 255, 0, 192};
    lang::Ptr<audio::AudioClip> clip = new audio::AudioClip(bytes.data(), 4, MONO8);
    mixer.play(clip.get(), 1.0f, false, 0);
    mixer.play(clip.get(), 1.0f, false, 0);
    std::vector<uint8_t> out(5, 0xAA);
    mixer.mix8(MONO8, out.data(), 5);
    // The fifth byte lies past the clip and is written as the midpoint 128, not left at 0xAA.
    EXPECT_EQ(out, (std::vector<uint8_t>{128, 255, 0, 255, 128}));
}

// The feeder thread never takes or drops a reference: a clip whose last
// reference the mixer held is destroyed by the main thread's next call.
TEST_F(MixerFixture, FinishedClipsAreReleasedOnTheCallingThread) {
    struct Watched : audio::AudioClip {
        // An empty clip: the first mix reads nothing from it and marks it stopped.
        Watched(std::thread::id* where) : AudioClip(nullptr, 0, audio::AudioFormat{1, 16, 44100}), where(where) {}
        ~Watched() override { *where = std::this_thread::get_id(); }
        std::thread::id* where;
    };
    std::thread::id destroyedOn;
    mixer.play(new Watched(&destroyedOn), 1.0f, false, 0);
    std::thread feeder([&] {
        mix(mixer, MONO16, 4); // reads nothing: marked stopped
        mix(mixer, MONO16, 4); // parked
    });
    feeder.join();
    // The clip is still alive after both of the feeder's mixes, because the feeder released
    // nothing.
    EXPECT_EQ(destroyedOn, std::thread::id());
    // A main-thread call on the mixer drops finished playbacks, and with them the clip's last
    // reference.
    mixer.isPlaying(0);
    EXPECT_EQ(destroyedOn, std::this_thread::get_id());
}
