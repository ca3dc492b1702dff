// The game's sprite particles through the real game object: the emission
// limits and the order of the random draws, definitions read once, the update
// rules of both modes, what drawing puts into the 2D state, the frame update
// and level loading, and effects whose sprites are missing.
#include "support/DebugCapture.h"
#include "support/gamelayer/FakeHost.h"

#include "support/game/GameTestSupport.h"
#include "support/gr/RecordingContext.h"
#include "game/LuaResources.h"
#include "gamelayer/app/GameLua.h"
#include "gamelayer/drawing/GameView.h"
#include "gamelayer/drawing/Particles.h"
#include "gr/Context.h"
#include "gr/Image.h"
#include "lang/Throwable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using gamelayer_test::DebugCapture;

// Float pi for the expected angles: the effects give angles in degrees and the particles hold
// radians, so maxAngle 90 with a draw of 0.2 is expected as 0.2 * PI / 2.
const float PI = 3.14159265f;

using gr_test::ImageDraw;

// spark1 to spark4 are squares of 10, 12, 14 and 16 pixels side by side (the
// left edge tells them apart); shard is 20 x 8 with its pivot at (3, 2).
const char* const SPRITES[] = {"spark1", "spark2", "spark3", "spark4", "shard"};
// Left edge of each sprite in the image, in the order of SPRITES: each spark starts where the one
// before ends (0 + 10 = 10, 10 + 12 = 22, 22 + 14 = 36), and the shard sits at 36 + 16 = 52.
// Indexed by frame - 1 when checking which sprite an animation shows.
const int SPRITE_LEFT[] = {0, 10, 22, 36, 52};

// Writes a one-chunk SPRT container: a leading 1, the image name, the sprite count 5, then for
// each sprite its name, left, top, width, height and pivot, the field order whose pivot (3, 2) the
// drawing tests read back from shard.
void writeSheet(const std::string& path) {
    game_test::Bytes sprites;
    sprites.i16(1).utf("sparks.png").i16(5);
    // Sprite i gets side 10 + 2 * i, so the fourth (i = 3) is 16 square.
    for (int i = 0; i < 4; ++i)
        sprites.utf(SPRITES[i]).i16(SPRITE_LEFT[i]).i16(0).i16(10 + 2 * i).i16(10 + 2 * i).i16(0).i16(0);
    sprites.utf("shard").i16(52).i16(0).i16(20).i16(8).i16(3).i16(2);
    game_test::Bytes sheet;
    sheet.chunk("SPRT", sprites);
    std::vector<uint8_t> bytes = sheet.container().data;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Lua run in SetUp after the sheet is loaded: it stubs the world tables and removeBlocks and fills
// particleTable.particles, where emissions look definitions up. Ranges are in degrees, and the
// draw-order test expects the string emitAreaScaleY to act as 1. Definitions are read only on
// emission, so later statements can still change or remove them before first use.
const char* const EFFECTS = R"(
objects.world = {}
objects.joints = {}
deadBlocks = {}
function removeBlocks() end
particleTable = { particles = {
    -- Long-lived and still: fills the list.
    still = { sprites = { "spark1" }, lifeTime = 100 },
    ordered = { sprites = { "spark1", "spark2", "spark3", "spark4" }, minVel = 0, maxVel = 100,
                minAngleEmitter = 0, maxAngleEmitter = 180, minAngle = 0, maxAngle = 90,
                minAngleVel = 1, maxAngleVel = 3, minScaleBegin = 1, maxScaleBegin = 2,
                minScaleEnd = 0, maxScaleEnd = 1, lifeTime = 1, emitAreaScaleX = 2, emitAreaScaleY = "1" },
    anim = { sprites = { "spark1", "spark2", "spark3", "spark4" }, animation = "lifeTime", lifeTime = 1,
             minScaleBegin = 1, maxScaleBegin = 1 },
    drift = { sprites = { "spark2" }, minVel = 100, maxVel = 100, gravityY = 10, minAngleVel = 2, maxAngleVel = 2,
              minScaleBegin = 1, maxScaleBegin = 1, minScaleEnd = 3, maxScaleEnd = 3, lifeTime = 2 },
    segment = { sprites = { "spark1", "spark2" }, minVel = 10, maxVel = 40, minAngleEmitter = 0,
                maxAngleEmitter = 90, lifeTime = 1 },
    shard = { sprites = { "shard" }, minAngle = 28.6478898, maxAngle = 28.6478898, minScaleBegin = 2,
              maxScaleBegin = 2, lifeTime = 5 },
    brief = { sprites = { "spark3" }, lifeTime = 0.5 },
    instant = { sprites = { "spark1", "spark2" }, animation = "lifeTime", minScaleBegin = 1, maxScaleBegin = 1,
                minScaleEnd = 3, maxScaleEnd = 3 },
    empty = { sprites = {}, lifeTime = 1 },
    unknown = { sprites = { "spark1", "nowhere" }, lifeTime = 1 },
    noSprites = { lifeTime = 1 },
} }
)";

// Draws replayed in order, for the tests that follow each draw.
std::vector<float> g_draws;
// Index of the next value replay hands out; tests read it back to count how many draws a particle
// took.
size_t g_next = 0;
// Random source for replayDraws: hands out the scripted values in order and 0 once they run out,
// so a test knows which draw fed which field.
float replay() { return g_next < g_draws.size() ? g_draws[g_next++] : 0.0f; }

// Starts a game on a recording context for each test, loads the spark sheet and the effect table,
// and reaches the particle system through the game's Lua layer.
class ParticlesTest : public ::testing::Test {
protected:
    gamelayer_test::TempGame game{""};
    // Poses as the fixed-function renderer (no effect files at start-up); its
    // images have no texture, so sprites draw them by region.
    gr_test::RecordingContext context{gr::RENDERER_GL1, 1024, 768};
    // Owns the running game; lua and particles below point into it and are valid only while it
    // lives.
    std::unique_ptr<GameApp> app;
    GameLua* lua = nullptr;
    Particles* particles = nullptr;

    void SetUp() override {
        context.imageTextures = false;
        // Both sheets hold the same sprites under different file names, so a test can release
        // sparks and load the copy to bring the same sprite names back.
        writeSheet(game.folder + "/sparks.dat");
        writeSheet(game.folder + "/sparks_copy.dat");
        app = game.start(&context);
        lua = app->gameLua();
        particles = &lua->particles();
        run("res.createSpriteSheet('sparks.dat')");
        run(EFFECTS);
        // Seeded last, after start-up and the scripts, so each test's first emission starts from
        // the same point of the C random sequence.
        std::srand(7);
    }

    // Particles are drawn as regions of their sheet, never mapped.
    void TearDown() override {
        // Every draw the test recorded is checked, including those of game passes it ran through
        // Lua.
        for (const ImageDraw& d : context.draws)
            EXPECT_FALSE(d.mapped);
    }

    void run(const std::string& statements) { gamelayer_test::execute(*app, statements); }
    // The message of the error the statements raise, without the call stack.
    std::string error(const std::string& statements) {
        try {
            run(statements);
        } catch (const lang::Throwable& e) {
            std::string message = e.getMessage().c_str();
            // Cuts at the call stack marker; when it is absent, find gives npos and substr keeps
            // the whole message.
            return message.substr(0, message.find("\nCall stack:"));
        }
        // The sentinel tests compare against to require or rule out a failure.
        return "(no error)";
    }
    void replayDraws(std::vector<float> draws) {
        g_draws = std::move(draws);
        g_next = 0;
        // From here every random value the particles draw comes from replay for the rest of the
        // test.
        particles->setRandomSource(&replay);
    }
    // Emits at (x, y) over a w by h area turned by angle a; the default y of -100 is above the
    // ground line, so in-game updates keep the particles, and w = h = 0 emits from a single point.
    void emit(const char* effect, float count, float x = 0, float y = -100, float w = 0, float h = 0, float a = 0) {
        particles->addParticles(effect, count, x, y, w, h, a);
    }
    int live() const { return particles->liveParticles().size(); }
    // Live particles stay in emission order and removals keep the order of the rest, so indexes
    // follow the order of the emit calls.
    const ParticleData& at(int i) const { return particles->liveParticles()[i]; }
};

// Every case fits one rule: when the live count plus the request exceeds 40 the request is halved
// and rounded up, and the list never passes 125. For example 30 live asking 20 makes 50, so 10
// come; 124 live asking 4 is halved to 2 but only 1 fits; 41 from empty becomes 20.5 and rounds to
// 21; zero, negative and NaN requests emit nothing.
TEST_F(ParticlesTest, LimitsHalveLargeRequestsAndCapTheList) {
    struct Case {
        int live;
        float count;
        int emitted;
    } cases[] = {
        {0, 2.5f, 3}, {0, 0, 0},   {0, -3, 0},  {0, 40, 40},    {0, 41, 21}, {30, 20, 10},
        {120, 10, 5}, {124, 4, 1}, {125, 4, 0}, {0, 1e9f, 125}, {0, NAN, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.live << " live, count " << c.count);
        particles->clear();
        // One at a time: a request of 1 is halved past 40 but still emits one.
        for (int i = 0; i < c.live; ++i)
            emit("still", 1);
        // Guards the setup: the fill itself relies on halved requests of 1 still emitting one.
        ASSERT_EQ(live(), c.live);
        emit("still", c.count);
        EXPECT_EQ(live() - c.live, c.emitted);
    }
}

TEST_F(ParticlesTest, MenuParticlesCountAgainstTheSameLimit) {
    // At y = 10 these would be below the ground line in game, but the menu update keeps them, so
    // all 100 count when the next request comes.
    for (int i = 0; i < 100; ++i)
        emit("still", 1, 10, 10);
    particles->updateMenu(0.01f);
    ASSERT_EQ(live(), 100);
    emit("still", 10);
    // 100 + 10 exceeds 40, so the request of 10 is halved to 5.
    EXPECT_EQ(live(), 105);
}

TEST_F(ParticlesTest, ADefinitionIsReadOnceEvenForAnEmptyRequestAndThenServedWithoutLua) {
    // Nothing is emitted, yet the definition is read and cached.
    emit("still", 0);
    EXPECT_EQ(live(), 0);
    EXPECT_EQ(particles->cachedDefinitionCount(), 1);
    // Neither particleTable nor its entry is looked at again.
    run("particleTable = nil");
    emit("still", 2);
    EXPECT_EQ(live(), 2);
    // Clearing the list drops particles, not cached definitions.
    particles->clear();
    emit("still", 1);
    EXPECT_EQ(live(), 1);
    EXPECT_EQ(particles->cachedDefinitionCount(), 1);
}

TEST_F(ParticlesTest, MissingTablesAreScriptErrorsThatEmitAndCacheNothing) {
    // Each message names the key whose lookup failed, from the effect entry up to particleTable
    // itself, and the type found instead.
    EXPECT_EQ(error("particles.addParticles('nothing', 3, 0, 0, 0, 0, 0)"),
              "Tried to get value nothing from table, but type was NIL instead of TABLE");
    EXPECT_EQ(error("particles.addParticles('noSprites', 3, 0, 0, 0, 0, 0)"),
              "Tried to get value sprites from table, but type was NIL instead of TABLE");
    run("particleTable.particles = 5");
    EXPECT_EQ(error("particles.addParticles('still', 3, 0, 0, 0, 0, 0)"),
              "Tried to get value particles from table, but type was NUMBER instead of TABLE");
    run("particleTable = nil");
    EXPECT_EQ(error("particles.addParticles('still', 3, 0, 0, 0, 0, 0)"),
              "Tried to get value particleTable from table, but type was NIL instead of TABLE");
    // No failed lookup leaves a particle or a cache entry behind, not even for still, which exists
    // but was never read successfully.
    EXPECT_EQ(live(), 0);
    EXPECT_EQ(particles->cachedDefinitionCount(), 0);
}

TEST_F(ParticlesTest, ArgumentsAreCheckedBeforeAnythingHappens) {
    // A string count is refused rather than converted, and a missing seventh argument is refused
    // too.
    EXPECT_NE(error("particles.addParticles('still', '3', 0, 0, 0, 0, 0)"), "(no error)");
    EXPECT_NE(error("particles.addParticles('still', 3, 0, 0, 0, 0)"), "(no error)");
    // The refusals come before the definition lookup, so nothing was cached.
    EXPECT_EQ(particles->cachedDefinitionCount(), 0);
    // The same object is the global and the game object's `particles`.
    run("_G.particles.addParticles('still', 3, 0, 0, 0, 0, 0) same = _G.particles == particles");
    EXPECT_EQ(live(), 3);
    EXPECT_EQ(gamelayer_test::evaluate(*app, "same"), "true");
}

TEST_F(ParticlesTest, EachParticleDrawsItsRandomValuesInOrder) {
    // Nine values for one particle, in the order the expectations below trace.
    replayDraws({0.75f, 0.25f, 0.5f, 0.5f, 0.2f, 0.4f, 0.6f, 0.8f, 0.99f});
    emit("ordered", 1, 100, -50, 10, 20, 0);
    ASSERT_EQ(live(), 1);
    const ParticleData& p = at(0);
    EXPECT_FLOAT_EQ(p.x, 105);  // (0.75 - 0.5) * 10 * emitAreaScaleX 2
    EXPECT_FLOAT_EQ(p.y, -55);  // (0.25 - 0.5) * 20 * emitAreaScaleY "1"
    EXPECT_NEAR(p.vx, 0, 1e-4); // direction 90 degrees
    // Third and fourth draws: speed 0 + 0.5 * 100 = 50 and emitter direction 0 + 0.5 * 180 = 90
    // degrees, so all of it goes to vy.
    EXPECT_FLOAT_EQ(p.vy, 50);
    // Fifth draw: 0 + 0.2 * 90 degrees, held in radians.
    EXPECT_FLOAT_EQ(p.angle, 0.2f * PI / 2);
    // Sixth draw: 1 + 0.4 * (3 - 1); unlike the angle, the angular velocity is used without
    // conversion.
    EXPECT_FLOAT_EQ(p.angularVelocity, 1.8f);
    // Seventh and eighth draws: the scale begins at 1 + 0.6 * 1 = 1.6, which is also the current
    // scale, and ends at 0 + 0.8 * 1 = 0.8.
    EXPECT_FLOAT_EQ(p.scaleBegin, 1.6f);
    EXPECT_FLOAT_EQ(p.scale, 1.6f);
    EXPECT_FLOAT_EQ(p.scaleEnd, 0.8f);
    EXPECT_STREQ(p.spriteName().c_str(), "spark4"); // trunc(4 * 0.99)
    // All nine values used, none more.
    EXPECT_EQ(g_next, 9u);

    // An animated effect starts on its first sprite and draws no ninth value.
    replayDraws({0.5f, 0.5f, 0, 0, 0, 0, 0, 0, 1.0f / 3});
    // The first anim particle takes eight values (two offsets and six zeros); with no sprite draw,
    // the ninth value 1/3 becomes the second particle's x draw, (1/3 - 0.5) * 30 = -5.
    emit("anim", 2, 0, -50, 30, 0, 0);
    // One from the ordered emission plus these two.
    ASSERT_EQ(live(), 3);
    EXPECT_STREQ(at(1).spriteName().c_str(), "spark1");
    EXPECT_FLOAT_EQ(at(2).x, (1.0f / 3 - 0.5f) * 30);
}

TEST_F(ParticlesTest, TheEmissionAreaTurnsWithTheAngleButTheVelocitiesDoNot) {
    // The same seed before each batch gives both batches the same draws, so particle i of one
    // pairs with particle i of the other.
    std::srand(11);
    emit("segment", 20, 0, -100, 100, 0, PI / 2);
    std::srand(11);
    emit("segment", 20, 0, -100, 100, 0, 0);
    ASSERT_EQ(live(), 40);
    // Start values lie outside the possible y range of -150 to -50, so the first particle sets
    // both.
    float lowest = 0, highest = -200;
    for (int i = 0; i < 20; ++i) {
        const ParticleData& turned = at(i);
        const ParticleData& straight = at(20 + i);
        EXPECT_NEAR(turned.x, 0, 1e-3);
        EXPECT_LE(std::fabs(turned.y + 100), 50.0f);
        EXPECT_EQ(straight.y, -100);
        // Turning by a quarter turn moves the offset a straight segment puts on x onto y.
        EXPECT_NEAR(turned.y + 100, straight.x, 1e-3);
        // Velocities come out identical: the emission angle turns only the area.
        EXPECT_EQ(turned.vx, straight.vx);
        EXPECT_EQ(turned.vy, straight.vy);
        lowest = std::min(lowest, turned.y);
        highest = std::max(highest, turned.y);
    }
    EXPECT_GT(highest - lowest, 50) << "the segment is 100 long";
}

// Four sprites over a life of 1: the ages 0.25, 0.3, 0.5, 0.76 and 0.96 give spark1, spark2,
// spark2, spark4 and spark4, so a sprite is reached only once the age is past the start of its
// quarter, with the boundary 0.25 still on the first.
TEST_F(ParticlesTest, AnAnimatedEffectStepsThroughItsSpritesByLifeFraction) {
    emit("anim", 1);
    const struct {
        float dt;
        const char* sprite;
    } steps[] = {{0.25f, "spark1"}, {0.05f, "spark2"}, {0.2f, "spark2"}, {0.26f, "spark4"}, {0.2f, "spark4"}};
    float age = 0;
    for (const auto& step : steps) {
        age += step.dt;
        SCOPED_TRACE(age);
        particles->update(step.dt, Particles::MENU);
        ASSERT_EQ(live(), 1);
        EXPECT_STREQ(at(0).spriteName().c_str(), step.sprite);
        // Frames count from 1, and the particle's sprite itself changes, not only its name: its
        // left edge matches the table.
        EXPECT_EQ(at(0).sprite->x(), SPRITE_LEFT[at(0).frame - 1]);
    }
}

TEST_F(ParticlesTest, AStillEffectKeepsTheSpriteItWasBornWith) {
    // Thirty particles between two sprites with no animation; the counts below make sure both were
    // picked, so the later comparison means something.
    emit("segment", 30);
    std::vector<std::string> born;
    for (const ParticleData& p : particles->liveParticles())
        born.push_back(p.spriteName().c_str());
    EXPECT_NE(std::count(born.begin(), born.end(), "spark1"), 0);
    EXPECT_NE(std::count(born.begin(), born.end(), "spark2"), 0);
    // Five steps of 0.15 make 0.75, inside the life of 1, so all 30 are still there.
    for (int i = 0; i < 5; ++i)
        particles->update(0.15f, Particles::MENU);
    ASSERT_EQ(live(), 30);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(at(i).spriteName().c_str(), born[i]);
}

TEST_F(ParticlesTest, InGameUpdatesRemoveParticlesBelowTheGroundLineAndAgeRemovesInBothModes) {
    // Positive y is below the ground line; brief lives 0.5 and is gone after the two menu steps of
    // 0.3.
    emit("still", 1, 1, -1);
    emit("still", 1, 2, 5);
    emit("still", 1, 3, -2);
    emit("brief", 1, 4, 7);
    particles->updateMenu(0.3f);
    ASSERT_EQ(live(), 4) << "a menu update removes nothing below y = 0";
    particles->updateMenu(0.3f);
    ASSERT_EQ(live(), 3) << "past its life";
    // Only the in-game step removes the particle at y = 5; the survivors keep their order.
    particles->update(0.1f, Particles::IN_GAME);
    ASSERT_EQ(live(), 2);
    EXPECT_EQ(at(0).x, 1);
    EXPECT_EQ(at(1).x, 3);

    // Without a life span a particle is at its end until the first positive
    // step removes it (0 / 0 must not reach the scale or the sprite).
    particles->clear();
    emit("instant", 1);
    // A zero step leaves it alive, already at scaleEnd 3 and on the last of its two sprites.
    particles->updateMenu(0);
    ASSERT_EQ(live(), 1);
    EXPECT_EQ(at(0).scale, 3);
    EXPECT_STREQ(at(0).spriteName().c_str(), "spark2");
    // Any positive step ends it, however small.
    particles->updateMenu(0.01f);
    EXPECT_EQ(live(), 0);
}

TEST_F(ParticlesTest, UpdatesApplyGravitySpinAndLinearScaleAndMenusMoveByScreenHeight) {
    // Speed 100 at the default emitter direction 0 gives vx 100; gravity 10 and spin 2 act over
    // the step.
    emit("drift", 1, 0, -100);
    particles->update(0.5f, Particles::IN_GAME);
    const ParticleData& p = at(0);
    // vy = 0 + 10 * 0.5; y = -100 + 5 * 0.5 = -97.5, so the position moves with the velocity
    // already updated by gravity.
    EXPECT_FLOAT_EQ(p.vy, 5);
    EXPECT_FLOAT_EQ(p.x, 50);
    EXPECT_FLOAT_EQ(p.y, -97.5f);
    // Angle 2 * 0.5; the scale goes from 1 toward 3 over a life of 2, a quarter of the way at age
    // 0.5: 1 + 2 * 0.25.
    EXPECT_FLOAT_EQ(p.angle, 1);
    EXPECT_FLOAT_EQ(p.scale, 1.5f);

    particles->clear();
    emit("drift", 1, 0, -100);
    particles->updateMenu(0.5f);
    const float onStandard = at(0).x;
    particles->clear();
    // Twice the standard 768 height, so the same menu step moves twice as far.
    context.setSize(2048, 1536);
    emit("drift", 1, 0, -100);
    particles->updateMenu(0.5f);
    EXPECT_FLOAT_EQ(onStandard, 50);
    EXPECT_FLOAT_EQ(at(0).x, 2 * onStandard);
    EXPECT_FLOAT_EQ(at(0).vy, 5) << "velocities do not scale";
}

TEST_F(ParticlesTest, InGameDrawingPutsThePivotAtTheCameraPositionScaledByZoom) {
    // Camera top left at (100, -300) with zoom 2; the shard's fixed 28.6478898 degrees is the 0.5
    // radians checked below, and its scale is 2.
    run("setTopLeft(100, -300) setWorldScale(2)");
    emit("shard", 1, 150, -250);
    context.draws.clear();
    run("drawParticlesNative()");
    ASSERT_EQ(context.draws.size(), 1u);
    const ImageDraw& d = context.draws[0];
    EXPECT_EQ(d.sx, 52);
    EXPECT_FLOAT_EQ(d.w, 20);
    EXPECT_FLOAT_EQ(d.h, 8);
    // Position divided by the zoom and shifted by the pivot: 150 / 2 - 3 = 72.
    EXPECT_FLOAT_EQ(d.x, 150.0f / 2 - 3);
    EXPECT_FLOAT_EQ(d.y, -250.0f / 2 - 2);
    // Camera divided likewise, -100 / 2 and 300 / 2; the scale of 4 is zoom 2 times particle scale
    // 2.
    EXPECT_FLOAT_EQ(d.state.translation[0], -50);
    EXPECT_FLOAT_EQ(d.state.translation[1], 150);
    EXPECT_FLOAT_EQ(d.state.scale[0], 4);
    EXPECT_FLOAT_EQ(d.state.scale[1], 4);
    EXPECT_NEAR(d.state.angle, 0.5f, 1e-6);
    // Off-diagonal entries of the rotation by 0.5.
    EXPECT_NEAR(d.state.rotation[1], std::sin(0.5f), 1e-6);
    EXPECT_NEAR(d.state.rotation[2], -std::sin(0.5f), 1e-6);
    EXPECT_FLOAT_EQ(d.state.pivot[0], 3);
    EXPECT_FLOAT_EQ(d.state.pivot[1], 2);
    // Where the pivot lands: ((150 - 100) * 2, (-250 + 300) * 2).
    EXPECT_FLOAT_EQ((d.x + d.state.pivot[0] + d.state.translation[0]) * d.state.scale[0], 100);
    EXPECT_FLOAT_EQ((d.y + d.state.pivot[1] + d.state.translation[1]) * d.state.scale[1], 100);
    // The state is left at its defaults.
    gr::DrawState2D defaults;
    EXPECT_EQ(context.get2DState()->scale[0], defaults.scale[0]);
    EXPECT_EQ(context.get2DState()->translation[1], defaults.translation[1]);
    EXPECT_EQ(context.get2DState()->angle, 0);

    // Switched off, neither the direct call nor the game pass draws a particle.
    run("enableInGameParticlesNative(false) drawParticlesNative() drawGameNative()");
    EXPECT_EQ(context.draws.size(), 1u) << "switched off";
    run("enableInGameParticlesNative(true) drawGameNative()");
    ASSERT_EQ(context.draws.size(), 2u) << "the game pass ends with them";
    EXPECT_FLOAT_EQ(context.draws[1].state.translation[0], -50);
}

TEST_F(ParticlesTest, MenuDrawingKeepsTheCallersTranslationAndScalesByTheMenuScale) {
    // No camera in menus: the position is only shifted by the pivot.
    emit("shard", 1, 150, 250);
    context.draws.clear();
    // The menu scale takes the place of the zoom, the caller's translation passes through
    // untouched, and switching in-game particles off does not stop the menu pass.
    run("setMenuParticlesScale(0.5) setRenderState(10, 20) enableInGameParticlesNative(false) "
        "drawMenuParticlesNative()");
    ASSERT_EQ(context.draws.size(), 1u);
    const ImageDraw& d = context.draws[0];
    EXPECT_FLOAT_EQ(d.state.translation[0], 10);
    EXPECT_FLOAT_EQ(d.state.translation[1], 20);
    EXPECT_FLOAT_EQ(d.state.scale[0], 1); // 0.5 * 2
    EXPECT_FLOAT_EQ(d.x, 150 - 3);
    EXPECT_FLOAT_EQ(d.y, 250 - 2);

    // After clearing, neither drawing nor updating has anything to work on.
    run("clearParticlesNative() drawMenuParticlesNative() updateMenuParticlesNative(0.1)");
    EXPECT_EQ(context.draws.size(), 1u);
    EXPECT_EQ(live(), 0);
}

TEST_F(ParticlesTest, EffectsWithoutUsableSpritesEmitNothingAndSaySoOnce) {
    // Each effect is emitted twice but warned about once.
    DebugCapture debug;
    emit("empty", 3);
    emit("empty", 3);
    emit("unknown", 3);
    emit("unknown", 3);
    EXPECT_EQ(live(), 0);
    EXPECT_EQ(debug.text, "Particle effect empty has no sprites; it emits nothing\n"
                          "Particle effect unknown names sprite nowhere, which is not loaded; it emits nothing\n");
    // Sprites that arrive later are found.
    run("particleTable.particles.late = { sprites = { 'spark1' }, lifeTime = 1 } res.releaseSpriteSheet('sparks')");
    emit("late", 2);
    // Its sprite is missing at emission, so nothing comes.
    EXPECT_EQ(live(), 0);
    run("res.createSpriteSheet('sparks.dat')");
    // Sprite names are looked up again at each emission, so the reloaded sheet serves the same
    // cached definition.
    emit("late", 2);
    EXPECT_EQ(live(), 2);
}

TEST_F(ParticlesTest, ParticlesKeepDrawingWhenTheirSheetIsReleased) {
    emit("anim", 1);
    emit("shard", 1);
    run("res.releaseSpriteSheet('sparks')");
    // Age 0.5 would move anim on to spark2, which is no longer loaded.
    particles->updateMenu(0.5f);
    context.draws.clear();
    particles->drawMenu();
    ASSERT_EQ(context.draws.size(), 2u);
    // The shard is drawn from the region it already holds.
    EXPECT_EQ(context.draws[1].sx, 52);
    EXPECT_STREQ(at(0).spriteName().c_str(), "spark1") << "stays on its last sprite while the next is gone";
    // A sheet with the same sprites again: the animation goes on.
    run("res.createSpriteSheet('sparks_copy.dat')");
    // At age 0.51 the copy supplies spark3, the sprite for that part of the life.
    particles->updateMenu(0.01f);
    EXPECT_STREQ(at(0).spriteName().c_str(), "spark3");
}

TEST_F(ParticlesTest, TheFrameAdvancesInGameParticlesOnlyWhilePhysicsRuns) {
    emit("drift", 1, 0, -100);
    // The frame update skips in-game particles while physics is off: neither position nor age
    // moves.
    run("setPhysicsEnabled(false)");
    lua->update(0.1f);
    EXPECT_EQ(at(0).x, 0);
    EXPECT_EQ(at(0).age, 0);
    run("setPhysicsEnabled(true)");
    lua->update(0.1f);
    EXPECT_FLOAT_EQ(at(0).x, 10) << "moved by the frame's dt";
    EXPECT_FLOAT_EQ(at(0).age, 0.1f);
}

TEST_F(ParticlesTest, LoadingALevelEmptiesTheListButKeepsTheDefinitions) {
    // Each of these is written empty; only particles.lua gets content, a new still that uses
    // spark2.
    const char* const files[] = {"materials.lua",
                                 "damagefactors.lua",
                                 "pigs.lua",
                                 "levelgoals.lua",
                                 "scoreobjects.lua",
                                 "birds.lua",
                                 "blocks_hazard.lua",
                                 "blocks_wood.lua",
                                 "blocks_stone.lua",
                                 "blocks_glass.lua",
                                 "blocks_misc.lua",
                                 "blocks_static.lua",
                                 "blocks_staticfragile.lua",
                                 "blocks_decorations.lua",
                                 "themes.lua",
                                 "groups.lua"};
    for (const char* file : files)
        game.writeScript(file, "");
    game.writeScript("particles.lua", "particles = { still = { sprites = { 'spark2' }, lifeTime = 3 } }");
    emit("still", 4);
    ASSERT_EQ(live(), 4);
    run("loadLevel('" + game.folder + "/scripts/none')");
    // The load emptied the list.
    EXPECT_EQ(live(), 0);
    // Cached before the load: the reloaded definition does not reach it.
    emit("still", 1);
    EXPECT_STREQ(at(0).spriteName().c_str(), "spark1");
}

} // namespace
