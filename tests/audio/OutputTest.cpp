// The output and input logic over fake devices: format checks, ring sizes,
// topping up, master volume, start and stop, and tearing down while the
// feeder thread mixes.
#include "support/audio/AudioTestSupport.h"

#include "audio/AudioInput.h"
#include "audio/AudioOutput.h"
#include "lang/Throwable.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace audio_test;

namespace {

// Builds an input or an output of the given format and returns the thrown message, or "no error".
// The fake device gets a 4-byte ring when the format's ring size is not positive.
std::string creationError(const audio::AudioFormat& format, bool input) {
    try {
        if (input)
            audio::AudioInput in(format, nullptr);
        else
            audio::AudioOutput out(format, new FakeOutputDevice(format.ringSize() > 0 ? format.ringSize() : 4));
    } catch (const lang::Exception& e) {
        return e.getMessage().c_str();
    }
    return "no error";
}

// Waits up to two seconds for condition.
template <class F>
bool eventually(F condition) {
    // 200 checks 10 ms apart, then one last check after the final sleep.
    for (int i = 0; i < 200; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

} // namespace

TEST(AudioFormatTest, RingHoldsFiftyMillisecondsOfWholeFrames) {
    // Block align is channels * bits / 8: 2 * 2 = 4 bytes per frame.
    EXPECT_EQ((audio::AudioFormat{2, 16, 44100}).blockAlign(), 4);
    // 44100 * 4 / 20 = 8820 bytes, already a whole number of frames.
    EXPECT_EQ((audio::AudioFormat{2, 16, 44100}).ringSize(), 8820);
    // 11025 / 20 truncates to 551 before rounding to whole one-byte frames.
    EXPECT_EQ((audio::AudioFormat{1, 8, 11025}).ringSize(), 551);
    // 11025 * 4 / 20 = 2205, rounded up to 2208.
    EXPECT_EQ((audio::AudioFormat{2, 16, 11025}).ringSize(), 2208);
}

TEST(AudioOutputTest, FormatChecksComeInOrderWithTheirMessages) {
    struct Case {
        audio::AudioFormat format;
        const char* message;
    } cases[] = {
        {{3, 7, 1}, "Unsupported count of channels while creating "},
        {{0, 16, 44100}, "Unsupported count of channels while creating "},
        {{2, 24, 1}, "Unsupported bits per sample while creating "},
        {{2, 16, 44000}, "Unsupported samples per second while creating "},
        {{1, 8, 0}, "Unsupported samples per second while creating "},
    };
    // Each bad format fails with the same message for output and input, ending with the name of
    // what was being created. {3, 7, 1} is wrong in every field yet reports channels, so channels
    // are checked before bits and bits before rate.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(creationError(c.format, false), std::string(c.message) + "AudioOutput");
        EXPECT_EQ(creationError(c.format, true), std::string(c.message) + "AudioInput");
    }
    // 8-bit mono at 96000 and 16-bit stereo at 8000 are both accepted.
    EXPECT_EQ(creationError({1, 8, 96000}, false), "no error");
    EXPECT_EQ(creationError({2, 16, 8000}, true), "no error");
}

TEST(AudioOutputTest, MasterVolumeInHundredthsOfADecibel) {
    lang::Ptr<FakeOutputDevice> device = new FakeOutputDevice(8820);
    audio::AudioOutput out({2, 16, 44100}, device);
    struct Case {
        float volume;
        int device;
    } cases[] = {{0.5f, -5000},
                 {1.0f, 0},
                 {0.0f, -10000},
                 {0.25f, -7500},
                 {3.0f, 0},
                 {-2.0f, -10000},
                 {std::numeric_limits<float>::quiet_NaN(), -10000}};
    // The cases follow (volume - 1) * 10000 after clamping into 0 to 1, with NaN taken as 0: 0.25
    // gives -7500 and 3.0 gives 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        out.setMasterVolume(c.volume);
        EXPECT_EQ(device->deviceVolume.load(), c.device);
    }
    out.setMasterVolume(0.5f);
    // masterVolume returns the volume last set, not the device's value.
    EXPECT_FLOAT_EQ(out.masterVolume(), 0.5f);
}

TEST(AudioOutputTest, FeederTopsUpOnlyWhenAnEighthIsFree) {
    const audio::AudioFormat format{1, 16, 8000}; // ring 800 bytes, an eighth is 100
    lang::Ptr<FakeOutputDevice> device = new FakeOutputDevice(format.ringSize());
    audio::AudioOutputImpl out(format, device);
    ASSERT_EQ(out.ringSize(), 800);
    std::vector<int16_t> ramp(1000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<int16_t>(i);
    lang::Ptr<audio::AudioClip> clip = clip16(ramp, 1, 8000);
    out.mixer().start();
    out.mixer().play(clip.get(), 1.0f, false, 0);

    // The fake's position is the play cursor. With the write position at 0, 98 bytes are free,
    // below the 100-byte eighth, so nothing is mixed.
    device->position = 98;
    EXPECT_EQ(out.feedOnce(), 2) << "98 bytes free: nothing written yet";
    EXPECT_TRUE(device->written().empty());
    // Exactly an eighth is free, so 100 bytes (50 samples) are mixed and the write position moves
    // to 100.
    device->position = 100;
    out.feedOnce();
    EXPECT_EQ(out.writePosition(), 100);
    // Wrapping: from 100 round to 40 is 740 bytes, in two regions.
    device->position = 40;
    out.feedOnce();
    EXPECT_EQ(out.writePosition(), 40);
    std::vector<uint8_t> written = device->written();
    // 100 + 740 = 840 bytes written in total, which must be ramp samples 0 to 419 in order.
    ASSERT_EQ(written.size(), 840u);
    std::vector<int16_t> samples = samples16(written.data(), 840);
    for (int i = 0; i < 420; ++i)
        ASSERT_EQ(samples[static_cast<size_t>(i)], i);
    // The second write starts at byte 100 with sample 50 and fills to byte 800 with samples up to
    // 399, so the 40 wrapped bytes at 0 begin with sample 400.
    EXPECT_EQ(samples16(device->ring.data() + 100, 2)[0], 50) << "the ring holds sample 50 at byte 100";
    EXPECT_EQ(samples16(device->ring.data(), 2)[0], 400) << "and the wrapped part from its start";
}

TEST(AudioOutputTest, EightBitRingsStartNearSilence) {
    lang::Ptr<FakeOutputDevice> device = new FakeOutputDevice(551);
    audio::AudioOutput out({1, 8, 11025}, device);
    // The ring is filled with 127 at construction, one below the 8-bit midpoint.
    EXPECT_EQ(device->ring, std::vector<uint8_t>(551, 127));
}

TEST(AudioOutputTest, EightBitOutputIsFedUnsignedSamples) {
    const audio::AudioFormat format{1, 8, 8000}; // ring 400 bytes, an eighth is 50
    lang::Ptr<FakeOutputDevice> device = new FakeOutputDevice(format.ringSize());
    audio::AudioOutputImpl out(format, device);
    std::vector<uint8_t> bytes = {128, 200, 56, 255, 0};
    lang::Ptr<audio::AudioClip> clip = new audio::AudioClip(bytes.data(), 5, format);
    out.mixer().start();
    out.mixer().play(clip.get(), 1.0f, false, 0);
    // The same clip again at half volume, so each byte sums a full and a half offset.
    out.mixer().play(clip.get(), 0.5f, false, 0);
    device->position = 50;
    out.feedOnce();
    // After the ring's start-up fill, the first 50 bytes mixed: around the
    // midpoint 128, full plus half volume, clamped to the byte, then silence
    // at the midpoint once the clip has ended.
    std::vector<uint8_t> written = device->written();
    // written holds the 400-byte start-up fill first, then the 50 mixed bytes.
    ASSERT_EQ(written.size(), 400u + 50u);
    // 200 is offset 72, half of which is 36, so 128 + 108 = 236; 56 gives 128 - 108 = 20; 255 and
    // 0 clamp; the sixth byte is silence.
    EXPECT_EQ(std::vector<uint8_t>(written.begin() + 400, written.begin() + 406),
              (std::vector<uint8_t>{128, 236, 20, 255, 0, 128}));
    EXPECT_EQ(written.back(), 128);
}

TEST(AudioOutputTest, StartTwiceStartsOneFeederAndStopUndoesIt) {
    lang::Ptr<FakeOutputDevice> device = new FakeOutputDevice(8820);
    audio::AudioOutput out({2, 16, 44100}, device);
    lang::Ptr<audio::AudioClip> clip = clip16({1, 2}, 2);
    // Before start the mixer refuses plays.
    EXPECT_EQ(out.mixer().play(clip.get(), 1, false, 0), -1) << "not started";
    EXPECT_TRUE(out.start());
    EXPECT_TRUE(out.start());
    // The second start finds the output running and does not ask the device to play again.
    EXPECT_EQ(device->playCalls.load(), 1);
    EXPECT_TRUE(device->playing.load());
    EXPECT_GE(out.mixer().play(clip.get(), 1, false, 0), 0);
    out.stop();
    EXPECT_FALSE(device->playing.load());
    EXPECT_FALSE(out.isRunning());
    // stop also stops the mixer, so plays are refused again.
    EXPECT_EQ(out.mixer().play(clip.get(), 1, false, 0), -1) << "stopped again";
}

TEST(AudioOutputTest, ARefusedStartIsUndone) {
    lang::Ptr<FakeOutputDevice> device = new FakeOutputDevice(8820);
    device->refusePlay = true;
    audio::AudioOutput out({2, 16, 44100}, device);
    // A device that refuses to play makes start return false and leaves neither the output nor its
    // mixer running, so a later start can still succeed.
    EXPECT_FALSE(out.start());
    EXPECT_FALSE(out.isRunning());
    EXPECT_FALSE(out.mixer().isRunning());
    device->refusePlay = false;
    EXPECT_TRUE(out.start());
}

TEST(AudioOutputTest, TheFeederThreadMixesIntoTheDevice) {
    lang::Ptr<FakeOutputDevice> device = new FakeOutputDevice(8820);
    // The fake cursor moves 4000 bytes per query, which keeps giving the feeder thread free space
    // to fill.
    device->advancePerQuery = 4000;
    audio::AudioOutput out({2, 16, 44100}, device);
    ASSERT_TRUE(out.start());
    lang::Ptr<audio::AudioClip> clip = clip16({1234, -1234}, 2);
    int id = out.mixer().play(clip.get(), 1.0f, true, 0);
    // Passes once the looping clip's frame, 1234 then -1234, appears among the device's written
    // samples.
    ASSERT_TRUE(eventually([&] {
        std::vector<uint8_t> w = device->written();
        std::vector<int16_t> s = samples16(w.data(), static_cast<int>(w.size()));
        for (size_t i = 0; i + 1 < s.size(); ++i)
            if (s[i] == 1234 && s[i + 1] == -1234)
                return true;
        return false;
    }));
    out.mixer().stop(clip.get());
    // Stopping by clip is seen at once, while the feeder thread keeps running.
    EXPECT_FALSE(out.mixer().isPlaying(id));
}

// A clip that takes its time over every read, so that the main thread
// meets the feeder in the middle of a mix; it notes where it is destroyed.
struct SlowClip : audio::AudioClip {
    // Each read sleeps 300 microseconds, widening the window in which the main thread meets the
    // feeder mid-mix.
    SlowClip(const std::vector<uint8_t>& pcm, std::atomic<int>* reads, std::thread::id* destroyedOn)
        : AudioClip(pcm.data(), static_cast<int>(pcm.size()), audio::AudioFormat{2, 16, 44100}), reads(reads),
          destroyedOn(destroyedOn) {}
    ~SlowClip() override { *destroyedOn = std::this_thread::get_id(); }
    int read(void* destination, int bytes, audio::AudioClipCursor* cursor) override {
        ++*reads;
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        return AudioClip::read(destination, bytes, cursor);
    }
    std::atomic<int>* reads;
    std::thread::id* destroyedOn;
};

// Stopping and destroying the output, and dropping the last outside
// reference to a clip, while the feeder mixes it: nothing hangs, and the
// clip is destroyed on the main thread, by the output's end.
TEST(AudioOutputTest, TearingDownWhileTheFeederMixes) {
    lang::Ptr<FakeOutputDevice> device = new FakeOutputDevice(8820);
    device->advancePerQuery = 8000;
    std::vector<uint8_t> noise(44100 * 4);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<uint8_t>(i * 7919 >> 3);
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        std::atomic<int> reads{0};
        std::thread::id destroyedOn;
        lang::Ptr<audio::AudioOutput> out = new audio::AudioOutput({2, 16, 44100}, device);
        ASSERT_TRUE(out->start());
        lang::Ptr<audio::AudioClip> clip = new SlowClip(noise, &reads, &destroyedOn);
        // Eight looping playbacks spread over tracks 0 to 7.
        for (int i = 0; i < 8; ++i)
            out->mixer().play(clip.get(), 0.5f, true, i % 9);
        // Waits for more than 0, 1 or 2 reads depending on the round, so teardown lands at
        // different points in the feeder's work.
        ASSERT_TRUE(eventually([&] { return reads.load() > round % 3; }));
        out->mixer().stopAll();
        // A play queued after stopAll, so teardown also meets a pending playback.
        out->mixer().play(clip.get(), 0.5f, true, 0);
        clip = nullptr;
        // Odd rounds stop the output before dropping it; even rounds leave all of the shutdown to
        // its destruction.
        if (round % 2)
            out->stop();
        out = nullptr;
        // The test dropped its own reference above, so it is the output's end that destroys the
        // clip, and on this thread.
        EXPECT_EQ(destroyedOn, std::this_thread::get_id());
    }
}

TEST(AudioInputTest, CapturedBytesReplaceTheRecordOnEachPass) {
    // 8000 one-byte frames per second / 20 = 400 bytes.
    const audio::AudioFormat format{1, 8, 8000}; // ring 400 bytes
    lang::Ptr<FakeCaptureDevice> device = new FakeCaptureDevice(format.ringSize());
    audio::AudioInput in(format, device);
    audio::AudioInputImpl* impl = in.impl();
    // 390 bytes bring the device's fill close to the ring's end, so the 15 bytes recorded next
    // wrap past byte 400.
    device->record(std::vector<uint8_t>(390, 9));
    // Before start, a capture pass records nothing.
    impl->captureOnce();
    EXPECT_TRUE(impl->recorded().empty()) << "nothing before start";
    ASSERT_TRUE(in.start());
    EXPECT_TRUE(device->capturing);

    // The capture thread takes what arrives; a piece that wraps at the end
    // of the ring comes out whole.
    EXPECT_TRUE(eventually([&] { return impl->recorded() == std::vector<uint8_t>(390, 9); }));
    std::vector<uint8_t> first = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    device->record(first);
    EXPECT_TRUE(eventually([&] { return impl->recorded() == first; }));
    device->record({42});
    EXPECT_TRUE(eventually([&] { return impl->recorded() == std::vector<uint8_t>{42}; }));
    in.stop();
    EXPECT_FALSE(device->capturing);
}

TEST(AudioInputTest, WithoutADeviceStartFails) {
    // A null device is accepted at construction; only start reports the failure.
    audio::AudioInput in({2, 16, 44100}, nullptr);
    EXPECT_FALSE(in.start());
}
