// The application's audio on the silent clock-driven device: voice limits
// and master volume at start-up, the volume keys, activation and the frame's
// start, and the rolling sounds playing the registered clips.
#include "support/gamelayer/FakeHost.h"

#include "support/audio/AudioTestSupport.h"
#include "game/LuaResources.h"
#include "gamelayer/app/GameAudio.h"
#include "gamelayer/app/GameLua.h"
#include "gamelayer/physics/PhysicsStep.h"
#include "gamelayer/physics/RollingSounds.h"

#include <gtest/gtest.h>

#include <cstdlib>

using gamelayer_test::evaluate;
using gamelayer_test::execute;
using gamelayer_test::TempGame;

namespace {

// One frame's time step, passed with UPDATE_FRAME to each update in these tests.
const float DT = 0.025f;

// SetUp puts the soundFolder assignment in front of this script, so res.setPath receives the
// temporary folder that holds roll.wav. The clip is registered as 'wood_rolling', the name the
// rolling-sound test expects, and the volume of 0.5 is what the first test reads back as the
// master volume.
const char* LOGIC = "function createStartUpAssets()\n"
                    "    res.setPath(soundFolder)\n"
                    "    res.createAudioOutput(2, 16, 44100)\n"
                    "    res.createAudio('roll.wav', 'wood_rolling', false)\n"
                    "    settings.volume = 0.5\n"
                    "end\n";

struct GameAudioFixture : ::testing::Test {
    TempGame game{""};
    std::unique_ptr<GameApp> app;

    // The order matters: the environment variable, the WAV file and the script must all exist
    // before game.start(), because the first test finds the audio output already made once start
    // returns.
    void SetUp() override {
        // The third argument, 1, overwrites any TARVENHOLT_AUDIO the runner already has, so every
        // run gets the 'null' device.
        setenv("TARVENHOLT_AUDIO", "null", 1);
        // A mono 16-bit clip of 4410 equal samples at 44100 Hz, which is a tenth of a second long.
        audio_test::writeFile(game.folder + "/roll.wav",
                              audio_test::wavFile(1, 44100, 16, audio_test::pcm16(std::vector<int16_t>(4410, 100))));
        // The folder is spliced inside single quotes, so the script sees it as a Lua string
        // literal.
        game.writeScript("gamelogic.lua", "soundFolder = '" + game.folder + "'\n" + LOGIC);
        app = game.start();
    }
    game::Resources& registry() { return app->resources()->resources(); }
    audio::AudioOutput& output() { return *registry().audioOutput(); }
    // Runs one UPDATE_FRAME step; the tests check the volume key and the audioEnabled setting
    // after such a step.
    void frame() { app->update(DT, &game.context, framework::UPDATE_FRAME); }
};

} // namespace

TEST_F(GameAudioFixture, StartUpSetsVoiceLimitsAndTheMasterVolume) {
    ASSERT_NE(registry().audioOutput(), nullptr);
    // One entry per track, 0 to 8: tracks 0, 6, 7 and 8 keep the all-ones value, and tracks 1 to 5
    // get the counts 4, 6, 3, 5 and 5.
    const uint32_t expected[] = {0xffffffffu, 4, 6, 3, 5, 5, 0xffffffffu, 0xffffffffu, 0xffffffffu};
    for (int track = 0; track < 9; ++track)
        EXPECT_EQ(output().mixer().voiceLimit(track), expected[track]) << "track " << track;
    EXPECT_FLOAT_EQ(output().masterVolume(), 0.5f);

    // One KEY_ADD followed by a frame moves the volume from 0.5 to 0.6, and the new value is also
    // written back into settings.volume.
    app->keyDown(framework::KEY_ADD);
    frame();
    EXPECT_FLOAT_EQ(output().masterVolume(), 0.6f);
    // Formatted to one decimal so the check doesn't depend on how 0.6 is stored as a float.
    EXPECT_EQ("0.6", evaluate(*app, "_G.string.format('%.1f', settings.volume)"));
}

TEST_F(GameAudioFixture, ActivationAndTheFrameStartAndStopTheOutput) {
    EXPECT_FALSE(output().isRunning()) << "nothing starts before the window is active";
    frame();
    EXPECT_FALSE(output().isRunning());

    // Here the call returns true both when activation is gained and when it is lost.
    EXPECT_TRUE(app->audioActivationChanged(true)) << "audioEnabled missing counts as enabled";
    EXPECT_TRUE(output().isRunning());
    EXPECT_TRUE(app->audioActivationChanged(false));
    EXPECT_FALSE(output().isRunning());

    // With audioEnabled false, neither activation nor a frame starts the output. Once it turns
    // true the next frame starts it, so the frame rereads the setting while the window is active.
    execute(*app, "settings.audioEnabled = false");
    app->audioActivationChanged(true);
    EXPECT_FALSE(output().isRunning());
    frame();
    EXPECT_FALSE(output().isRunning()) << "the frame starts only when audioEnabled is true";
    execute(*app, "settings.audioEnabled = true");
    frame();
    EXPECT_TRUE(output().isRunning());
}

TEST_F(GameAudioFixture, RollingSoundsPlayTheRegisteredClips) {
    app->audioActivationChanged(true);
    // The rolling sounds live in the physics step and must play through the app's own GameAudio,
    // which the assertion checks before anything plays.
    RollingSounds& rolling = app->gameLua()->physicsStep().rollingSounds();
    ASSERT_EQ(rolling.output(), app->audio());
    // One amount per kind: the first two are nonzero and the third is zero.
    const float rolls[RollingSounds::KINDS] = {0.5f, 0.25f, 0.0f};
    rolling.apply(rolls);
    int handle = rolling.handle(RollingSounds::WOOD);
    EXPECT_GE(handle, 0);
    EXPECT_TRUE(registry().isAudioPlaying("wood_rolling"));
    EXPECT_TRUE(registry().isAudioPlaying(handle));
    EXPECT_EQ(rolling.handle(RollingSounds::ROCK), -1) << "no rock_rolling clip is registered";
    rolling.apply(rolls);
    EXPECT_EQ(rolling.handle(RollingSounds::WOOD), handle) << "a playing sound keeps its handle";
    // All-zero amounts stop the wood sound that the two earlier applies kept running.
    const float still[RollingSounds::KINDS] = {0.0f, 0.0f, 0.0f};
    rolling.apply(still);
    EXPECT_FALSE(registry().isAudioPlaying("wood_rolling"));
}

// With no environment variable and an empty script, start-up makes no audio output; every call
// below must return its quiet value or do nothing.
TEST(GameAudioWithoutOutput, EverythingIsQuiet) {
    TempGame game("");
    auto app = game.start();
    EXPECT_TRUE(app->audioActivationChanged(true));
    GameAudio* audio = app->audio();
    EXPECT_EQ(audio->play("wood_rolling", 1, true, 2), -1);
    EXPECT_FALSE(audio->isPlaying("wood_rolling"));
    audio->setVolume(0, 0.5f);
    audio->stop("wood_rolling");
    // The volume key and a frame must also pass when there is no output to act on.
    app->keyDown(framework::KEY_ADD);
    app->update(DT, &game.context, framework::UPDATE_FRAME);
}
