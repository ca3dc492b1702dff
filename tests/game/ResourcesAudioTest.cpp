// The audio functions of `res`, run by Lua scripts through the real binding
// on SDL's disk audio driver, which writes the real mix to a file that the
// tests then read.
#include "GameTestSupport.h"
#include "audio/AudioTestSupport.h"

#include "game/LuaResources.h"
#include "io/ByteArrayInputStream.h"
#include "lang/Throwable.h"
#include "lua/LuaState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace {

// Runs Lua scripts against a LuaResources bound as the global res. SDL is pointed at the disk
// audio driver, which writes to mix.raw in the scratch folder.
struct ResAudioFixture : ::testing::Test {
    std::string dir = game_test::scratchDir("res_audio");
    std::string mixFile = dir + "/mix.raw";
    game_test::FakeContext context;
    lang::Ptr<lua::LuaState> lua = new lua::LuaState();
    std::unique_ptr<game::LuaResources> res;

    void SetUp() override {
        // Both variables are set before res exists, ahead of any audio device being opened.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", mixFile.c_str(), 1);
        res = std::make_unique<game::LuaResources>(lua.get(), &context);
        lua->globals().setTable("res", *res);
        // The scripts below name files relative to the scratch folder, for example 'a.wav'.
        run("res.setPath('" + dir + "')");
    }
    // res is released here, ahead of the fixture's other members.
    void TearDown() override { res.reset(); }

    void run(const std::string& script) {
        // Wraps the script text in a stream and runs it as a chunk named test; Lua errors surface
        // as lang::Throwable.
        io::ByteArrayInputStream in(script.data(), static_cast<int>(script.size()));
        lua->runChunk(&in, "test");
    }
    // The message a script raises, without the call stack.
    std::string error(const std::string& script) {
        try {
            run(script);
        } catch (const lang::Throwable& e) {
            std::string m = e.getMessage().c_str();
            // Cuts off the call stack, then everything up to and including the first ': ', leaving
            // only the bare message.
            m = m.substr(0, m.find("\nCall stack:"));
            size_t at = m.find(": ");
            return at == std::string::npos ? m : m.substr(at + 2);
        }
        return "no error";
    }
    bool boolean(const char* global) { return lua->globals().getBoolean(global); }
    double number(const char* global) { return lua->globals().getDouble(global); }
    game::Resources& r() { return res->resources(); }

    // Waits up to three seconds for the script expression to become true.
    bool eventually(const std::string& expression) {
        // Each round assigns the expression to the global done and reads it back as a boolean.
        for (int i = 0; i < 300; ++i) {
            run(std::string("done = ") + expression);
            if (boolean("done"))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
};

// Every 16-bit sample of the file, and whether wanted occurs in it whole.
bool contains(const std::vector<int16_t>& haystack, const std::vector<int16_t>& wanted) {
    // std::search looks for wanted as one contiguous run, so an empty haystack never holds a
    // non-empty clip.
    return std::search(haystack.begin(), haystack.end(), wanted.begin(), wanted.end()) != haystack.end();
}

std::vector<int16_t> sawtooth(int count) {
    std::vector<int16_t> s(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        s[static_cast<size_t>(i)] = static_cast<int16_t>((i % 200) * 200 - 20000 + i / 200);
    return s;
}

} // namespace

TEST_F(ResAudioFixture, WithoutAnOutputTheFunctionsSaySo) {
    // A two-sample mono 16-bit file is something createAudio could load, so its error must come
    // from the missing output.
    game_test::writeFile(dir + "/a.wav", audio_test::wavFile(1, 22050, 16, audio_test::pcm16({1, 2})));
    struct Case {
        const char* call;
        const char* message;
    } cases[] = {
        {"res.createAudio('a.wav', 'a')", "Trying to create audio but no audio output has been created"},
        {"res.playAudio('a')", "Trying to play audio clip but no audio output has been created"},
        {"res.stopAudio('a')", "Trying to stop audio clip but no audio output has been created"},
        {"res.stopAllAudio()", "Trying to stop all audio clips but no audio output has been created"},
        {"res.startAudioOutput()", "Trying to start audio output but no audio output has been created"},
        {"res.startAudioInput()", "Trying to start audio input but no audio input has been created"},
        {"res.setTrackVolume(1, 0.5)", "Trying to set track volume but no audio output has been created"},
        {"res.getTrackVolume(1)", "Trying to get track volume but no audio output has been created"},
        {"res.createAudioOutput(3, 16, 44100)", "Unsupported count of channels while creating AudioOutput"},
        {"res.createAudioOutput(2, 16, 44000)", "Unsupported samples per second while creating AudioOutput"},
        {"res.createAudioInput(1, 12, 44100)", "Unsupported bits per sample while creating AudioInput"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(error(c.call), c.message);
    }
    // Without an output, these queries and the stop and volume calls do not raise, and
    // isAudioPlaying reports false for both a name and an id.
    run("a = res.isAudioPlaying('a'); b = res.isAudioPlaying(0)"
        "; res.setMasterVolume(0.5); res.stopAudioOutput(); res.stopAudioInput()");
    EXPECT_FALSE(boolean("a"));
    EXPECT_FALSE(boolean("b"));
    EXPECT_EQ(r().audioOutput(), nullptr);
}

TEST_F(ResAudioFixture, NoSoundSystemThrowsIntoTheScript) {
    // Replaces SetUp's disk driver with an unknown one, so opening the output fails.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    run("ok, message = pcall(res.createAudioOutput, 2, 16, 44100)");
    EXPECT_FALSE(boolean("ok"));
    // pcall catches the error, and only part of its message is checked.
    EXPECT_NE(lua->globals().getString("message").indexOf("DirectSoundCreate8 failed"), -1);
    EXPECT_EQ(r().audioOutput(), nullptr);
}

TEST_F(ResAudioFixture, ClipsPlayIntoTheDeviceAtTheirVolume) {
    std::vector<int16_t> clip = sawtooth(4410);
    game_test::writeFile(dir + "/saw.wav", audio_test::wavFile(1, 22050, 16, audio_test::pcm16(clip)));
    // The output is mono 16-bit at 22050, the same as the clip, so the mix is compared with the
    // clip sample for sample.
    run("res.createAudioOutput(1, 16, 22050)"
        "; res.createAudio('saw.wav', 'saw', false)"
        "; res.createAudio('saw.wav', 'streamed')"
        "; res.setMasterVolume(1); res.setTrackVolume(1, 0.5); tv = res.getTrackVolume(1)"
        "; res.startAudioOutput()"
        "; id = res.playAudio('saw', 1, false, 1)"
        "; unknown = res.playAudio('nothing')"
        "; a, b, c = res.isAudioPlaying(id), res.isAudioPlaying('saw'), res.isAudioPlaying(tostring(id))");
    EXPECT_EQ(number("tv"), 0.5);
    // Playing an unknown name returns -1 instead of raising.
    EXPECT_EQ(number("unknown"), -1);
    // isAudioPlaying accepts the id, the clip name and the id as a string.
    EXPECT_TRUE(boolean("a") && boolean("b") && boolean("c"));
    // In memory the data starts at 0; streamed, after the file's header.
    EXPECT_EQ(r().audioClip("saw")->reader()->dataStart(), 0);
    EXPECT_EQ(r().audioClip("streamed")->reader()->dataStart(), 44);
    ASSERT_TRUE(eventually("not res.isAudioPlaying(id)"));
    // Track volume 0.5 works out as a factor of 2048/4096, so a sample of 10000 becomes 5000.
    std::vector<int16_t> half(clip.size());
    for (size_t i = 0; i < clip.size(); ++i)
        half[i] = static_cast<int16_t>((clip[i] * 2048) >> 12);
    // The device's own thread writes the mix to the file; a busy machine may
    // keep it waiting, so look again for up to five seconds.
    std::vector<int16_t> mixed;
    for (int tries = 0; tries < 50 && !contains(mixed, half); ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::vector<uint8_t> bytes = audio_test::readFile(mixFile);
        mixed = audio_test::samples16(bytes.data(), static_cast<int>(bytes.size()));
    }
    run("res.stopAudioOutput()");
    EXPECT_TRUE(contains(mixed, half)) << "the clip at half volume, whole, in " << mixed.size() << " samples";
    // The first 400 samples at full volume must not appear, which shows the track volume was
    // applied.
    EXPECT_FALSE(contains(mixed, std::vector<int16_t>(clip.begin(), clip.begin() + 400)));
}

// The master volume is -10 dB at 0.9: the device scales every sample by
// 10^(-1000/2000) as it queues them.
TEST_F(ResAudioFixture, MasterVolumeScalesWhatReachesTheDevice) {
    std::vector<int16_t> clip = sawtooth(2205);
    game_test::writeFile(dir + "/saw.wav", audio_test::wavFile(1, 22050, 16, audio_test::pcm16(clip)));
    run("res.createAudioOutput(1, 16, 22050); res.createAudio('saw.wav', 'saw', false)"
        "; res.setMasterVolume(0.9); res.startAudioOutput(); id = res.playAudio('saw')");
    ASSERT_TRUE(eventually("not res.isAudioPlaying(id)"));
    // pow(10, -0.5) * 65536 truncates to 20724, so a sample of 10000 is queued as (10000 * 20724)
    // >> 16 = 3162.
    const int gain = static_cast<int>(std::pow(10.0, -1000 / 2000.0) * 65536);
    std::vector<int16_t> quieter(clip.size());
    for (size_t i = 0; i < clip.size(); ++i)
        quieter[i] = static_cast<int16_t>((clip[i] * gain) >> 16);
    // The device writes the mix to its file on a thread of its own, which a
    // busy machine may keep waiting: look again for up to five seconds.
    bool found = false;
    for (int tries = 0; tries < 50 && !found; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::vector<uint8_t> bytes = audio_test::readFile(mixFile);
        found = contains(audio_test::samples16(bytes.data(), static_cast<int>(bytes.size())), quieter);
    }
    run("res.stopAudioOutput()");
    EXPECT_TRUE(found);
}

TEST_F(ResAudioFixture, StoppingReplacingAndTrackChecks) {
    game_test::writeFile(dir + "/long.wav", audio_test::wavFile(1, 22050, 16, audio_test::pcm16(sawtooth(22050))));
    // The clip lasts one second (22050 samples at 22050 per second), long enough that each check
    // in the script runs while it would still be playing.
    run("res.createAudioOutput(1, 16, 22050); res.startAudioOutput()"
        "; res.createAudio('long.wav', 'long')"
        "; first = res.playAudio('long', 1, true)"
        "; second = res.playAudio('long', 1, true, 8.9)"
        "; res.stopAudio('long')"
        "; stopped = not res.isAudioPlaying('long') and not res.isAudioPlaying(first)"
        "; third = res.playAudio('long', 1, true)"
        "; res.createAudio('long.wav', 'long', false)"
        "; replaced = not res.isAudioPlaying(third)"
        "; fourth = res.playAudio('long', 1, true); res.stopAllAudio()"
        "; all = not res.isAudioPlaying(fourth)");
    EXPECT_TRUE(boolean("stopped"));
    EXPECT_TRUE(boolean("replaced")) << "a clip replaced under its name stops playing";
    EXPECT_TRUE(boolean("all"));
    // Play ids are consecutive, so the second play returns the first id plus one.
    EXPECT_EQ(number("second"), number("first") + 1);
    // Tracks run from 0 to 8, so 9 is refused, while the 8.9 passed in the script above was
    // accepted.
    EXPECT_EQ(error("res.playAudio('long', 1, false, 9)"), "Track 9 out of bounds! Range [0-8]");
    EXPECT_EQ(error("res.setTrackVolume(-1, 1)"), "Track -1 out of bounds! Range [0-8]");
    // 1e300 reaches the message as 2147483647, the largest int.
    EXPECT_EQ(error("res.getTrackVolume(1e300)"), "Track 2147483647 out of bounds! Range [0-8]");
    // Creating, starting and stopping an input must all complete without raising.
    run("res.createAudioInput(1, 16, 22050); res.startAudioInput(); res.stopAudioInput()");
}
