// Level loading and saving through the real game object: the seventeen
// definition files, merging, the emptied world, the level file and its
// filename check, saveLevel and the tvhtool level step back to a loadable file.
#include "support/gamelayer/LevelTestGame.h"

#include "gamelayer/physics/ContactListener.h"
#include "gamelayer/physics/Joints.h"
#include "gamelayer/data/LevelLoader.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

using leveltest::DebugCapture;
using leveltest::LevelTest;

namespace {

const std::map<std::string, std::string> DEFINITIONS = {
    {"materials.lua", "wood = { density = 1 } stone = { density = 3 }"},
    {"damagefactors.lua", "bird = { damageMultiplier = { wood = 2 }, velocityMultiplier = { wood = 0.5 } }"},
    {"pigs.lua", "pigs = { { definition = 'pig', type = 'circle' }, { definition = 'shared', from = 'pigs' } }"},
    {"levelgoals.lua", ""},
    {"scoreobjects.lua", "score = { [2] = { definition = 'star' }, name = { definition = 'skipped' } }"},
    {"birds.lua", "birds = { { definition = 'redbird', material = 'bird' } }"},
    {"blocks_hazard.lua", ""},
    {"blocks_wood.lua",
     "wood = { { definition = 'plank' }, { definition = 'post' }, { definition = 'shared', from = 'wood' } }"},
    {"blocks_stone.lua", "stone = { { definition = 'slab' } }"},
    {"blocks_glass.lua", "glass = { { definition = 'pane' } }"},
    {"blocks_misc.lua", ""},
    {"blocks_static.lua", ""},
    {"blocks_staticfragile.lua", ""},
    {"blocks_decorations.lua", "decorations = { { name = 'no definition key' } }"},
    {"themes.lua", "forest = { sky = 'blue' }"},
    {"groups.lua", "tower = { 'plank', 'post' }"},
    {"particles.lua", "dust = { count = 3 }"},
};

// The level's filename field matches the name it is written under, one.lua; a level whose field
// names another file is refused, as TheLevelFileMustNameItselfAndAFailureSaysWhy shows.
const char* const LEVEL_ONE = R"(
filename = "one.lua"
world = { a = { name = "a", definition = "plank", x = 1, y = 2, angle = 0 } }
theme = "forest"
)";

// Each test gets a fresh game folder from LevelTest, with every definition file and level one
// written before it runs.
class LevelLoaderTest : public LevelTest {
protected:
    // Holds the scripts folder with a trailing slash, so a level name can be appended directly.
    // loadLevel and saveLevel are given the name without ".lua": scripts + "one" reads one.lua.
    std::string scripts;

    void SetUp() override {
        LevelTest::SetUp();
        scripts = game.folder + "/scripts/";
        for (const auto& [name, text] : DEFINITIONS)
            game.writeScript(name, text);
        game.writeScript("one.lua", LEVEL_ONE);
    }

    void load(const std::string& level) { run("loadLevel('" + scripts + level + "')"); }

    // Reads the whole file unchanged, so the test can search the text saveLevel wrote for keys
    // that must not appear in it.
    std::string readText(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

// The debug output must be every DEFINITION_FILES message in table order, then the world-clearing
// and level-reading lines. The test then checks what the loader built from the definition texts.
TEST_F(LevelLoaderTest, LoadsTheSeventeenDefinitionFilesInOrderAndTheLevel) {
    DebugCapture debug;
    load("one");
    std::string expected;
    for (const LevelLoader::DefinitionFile& file : LevelLoader::DEFINITION_FILES)
        expected += file.message;
    expected += "Removing physics objects...\nLoading level from file...\n";
    EXPECT_EQ(expected, debug.text);
    EXPECT_EQ("Loading materials...\n", std::string(LevelLoader::DEFINITION_FILES[0].message));
    EXPECT_EQ("/particles.lua", std::string(LevelLoader::DEFINITION_FILES[16].file));

    // Ground is present even though no definition file names it. Joining its five fields with
    // single spaces gives "box immovable" plus three trailing spaces, so its sprite, texture and
    // theme are empty.
    EXPECT_EQ("box immovable   ", eval("blockTable.blocks.Ground.type .. ' ' .. blockTable.blocks.Ground.material .. "
                                       "' ' .. blockTable.blocks.Ground.sprite .. ' ' .. "
                                       "blockTable.blocks.Ground.texture .. ' ' .. blockTable.blocks.Ground.theme"));
    EXPECT_EQ("3", eval("blockTable.materials.stone.density"));
    EXPECT_EQ("0.5", eval("blockTable.damageFactors.bird.velocityMultiplier.wood"));
    // An entry takes its group from the table it sits in and its index from its number key. The
    // first entry of pigs gives group "pigs" and index 1, and it keeps its own fields, such as
    // type.
    EXPECT_EQ("pigs 1 circle", eval("blockTable.blocks.pig.group .. ' ' .. blockTable.blocks.pig.index .. ' ' .. "
                                    "blockTable.blocks.pig.type"));
    // A later file's definition of the same name replaces the earlier one.
    EXPECT_EQ("wood wood 3", eval("blockTable.blocks.shared.from .. ' ' .. blockTable.blocks.shared.group .. ' ' .. "
                                  "blockTable.blocks.shared.index"));
    // The entry under key 2 of score gets index 2, not a count of entries.
    EXPECT_EQ("score 2", eval("blockTable.blocks.star.group .. ' ' .. blockTable.blocks.star.index"));
    EXPECT_EQ("nil", eval("blockTable.blocks.skipped")); // not under a number key
    EXPECT_EQ("blue post 3", eval("blockTable.themes.forest.sky .. ' ' .. blockTable.groups.tower[2] .. ' ' .. "
                                  "particleTable.dust.count"));
    // The level script's globals end up in loadedObjects, and the contact listener leaves loading
    // mode once the load is done.
    EXPECT_EQ("plank forest", eval("loadedObjects.world.a.definition .. ' ' .. loadedObjects.theme"));
    EXPECT_FALSE(lua->contacts().isLoading());

    // The same definition table across loads, with a fresh blocks table.
    run("first = blockTable firstBlocks = blockTable.blocks blockTable.blocks.extra = {}");
    // A second load keeps the blockTable object but gives it a new blocks table, so the extra
    // entry added between the loads is gone.
    load("one");
    EXPECT_EQ("true true nil", eval("_G.tostring(first == blockTable) .. ' ' .. "
                                    "_G.tostring(firstBlocks ~= blockTable.blocks) .. ' ' .. "
                                    "_G.tostring(blockTable.blocks.extra)"));
}

// Each refused level writes the failure line followed by a line that names the cause. The previous
// loadedObjects table survives, and loading mode is switched off again.
TEST_F(LevelLoaderTest, TheLevelFileMustNameItselfAndAFailureSaysWhy) {
    load("one");
    // The same bytes under another name, a missing file, a plain file, a
    // script that does not compile and one without a name.
    std::filesystem::copy_file(scripts + "one.lua", scripts + "two.lua");
    // Written directly with ofstream rather than writeScript, so it lacks whatever form
    // writeScript gives the files; the loader reports "Decryption failed" for it.
    std::ofstream(scripts + "plain.lua") << "filename = \"plain.lua\"\n";
    game.writeScript("broken.lua", "filename = 'broken.lua' world = {");
    game.writeScript("anonymous.lua", "world = {}");
    const struct {
        const char* level;
        const char* cause; // found in the debug line after the message
    } cases[] = {
        {"two", "two.lua names itself one.lua"},
        {"missing", "Failed to open"},
        {"plain", "Decryption failed"},
        {"broken", "Error while compiling Lua"},
        {"anonymous", "anonymous.lua has no filename"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        // This marker is set before each load. It still reads 1 afterwards only if the failed load
        // left the old loadedObjects in place.
        run("loadedObjects.marker = 1");
        DebugCapture debug;
        load(c.level);
        size_t reading = debug.text.find("Loading level from file...\n");
        ASSERT_NE(std::string::npos, reading) << debug.text;
        // The failure line is searched for only after the reading line, so that earlier output
        // cannot match.
        size_t failed = debug.text.find("Unable to load level.\n", reading);
        ASSERT_NE(std::string::npos, failed) << debug.text;
        size_t causeStart = failed + std::string("Unable to load level.\n").size();
        // The cause runs from the end of the failure line to the next newline. For text "Unable to
        // load level.\nFailed to open x\n" the cause is "Failed to open x".
        std::string cause = debug.text.substr(causeStart, debug.text.find('\n', causeStart) - causeStart);
        EXPECT_NE(std::string::npos, cause.find(c.cause)) << cause;
        EXPECT_EQ("1", eval("loadedObjects.marker")); // the previous level's table stays
        EXPECT_FALSE(lua->contacts().isLoading());
    }
}

// Entries under any number key are merged, whether fractional, negative or zero. The non-table
// value at [1] is skipped, and so is the string key '3'.
TEST_F(LevelLoaderTest, GroupEntriesUnderEveryNumberKeyAreMerged) {
    game.writeScript("blocks_misc.lua", "misc = { 'skipped: no table', [2.5] = { definition = 'half' }, "
                                        "[-1] = { definition = 'negative' }, [0] = { definition = 'zero' }, "
                                        "['3'] = { definition = 'textKey' }, [4] = { definition = 7 } }");
    load("one");
    const struct {
        const char* definition;
        const char* found; // group and index, or nil
    } cases[] = {
        {"half", "misc 2.5"},
        {"negative", "misc -1"},
        {"zero", "misc 0"},
        // A key that only reads as a number is a string key.
        {"textKey", "nil"},
        // A definition named by a number is found by that number.
        {"[7]", "misc 4"},
    };
    for (const auto& c : cases) {
        // A definition named by a number needs bracket indexing: "[7]" becomes
        // blockTable.blocks[7], while "half" becomes blockTable.blocks.half.
        std::string entry = c.definition[0] == '[' ? std::string("blockTable.blocks") + c.definition
                                                   : std::string("blockTable.blocks.") + c.definition;
        // The "and ... or nil" guard yields nil for an absent entry instead of failing when it
        // indexes nil.
        EXPECT_EQ(c.found, eval(entry + " and (" + entry + ".group .. ' ' .. " + entry + ".index) or nil"))
            << c.definition;
    }
}

TEST_F(LevelLoaderTest, LoadingEmptiesTheWorldAndStartsTheStepAgain) {
    // Builds a world with bodies, a character and two joints between a and c, so every store that
    // loadLevel must clear has something in it.
    run(R"(
        createBox("a", "", 0, 0, 1, 1, 1, 0, 0, true, false, 0)
        createCircle("bird", "", 3, 0, 0.5, 1, 0, 0, true, true, 0)
        createBox("c", "", 6, 0, 1, 1, 1, 0, 0, true, false, 0)
        -- A character keeps its bullet-circle entry through removeObject, not through a level change.
        createCircle("hero", "", 9, 0, 0.5, 1, 0, 0, true, true, 0)
        setObjectParameter("hero", 1, 1)
        createJoint({type = 3, name = "hinge", end1 = "a", end2 = "c"})
        createJoint({type = 5, name = "link", end1 = "a", end2 = "c"})
    )");
    // A 0.02 s frame leaves time in the step accumulator, which the load must then reset to zero.
    frame(0.02f);
    EXPECT_GT(lua->physicsStep().accumulator(), 0.0);
    // The old world pointer is kept to check that it is emptied in place and, without
    // deterministicPhysics, kept as the current world.
    b2World* before = lua->worldObjects().world();
    load("one");
    EXPECT_EQ(0, lua->worldObjects().objectCount());
    EXPECT_EQ(0, lua->worldObjects().bulletCircleCount());
    EXPECT_EQ(0, before->GetBodyCount());
    EXPECT_EQ(0, before->GetJointCount());
    EXPECT_TRUE(lua->joints().jointRecords().empty());
    EXPECT_TRUE(lua->joints().timedLinks().empty());
    EXPECT_EQ(0.0, lua->physicsStep().accumulator());
    EXPECT_EQ(before, lua->worldObjects().world()); // kept without deterministicPhysics
    // Marks the world so that a replacement shows even at the same address.
    before->SetGravity(b2Vec2(0.0f, 5.0f));

    // A frame of 0.02 s after the load does not step; the next one does.
    run("objects.world = {} createBox('box', '', 0, 0, 1, 1, 1, 0, 0, true, false, 0)");
    // Right after a load, the first 0.02 s frame runs no physics step and the second runs one.
    frame(0.02f);
    EXPECT_EQ(0, lua->physicsStep().stepsLastFrame());
    frame(0.02f);
    EXPECT_EQ(1, lua->physicsStep().stepsLastFrame());

    // With deterministicPhysics every level gets a new world, still with the
    // game's contact handling.
    run("setGameParameters({deterministicPhysics = true})");
    load("one");
    // Gravity reads 20 rather than the 5 set on the old world, which shows the world was replaced.
    EXPECT_FLOAT_EQ(lua->worldObjects().world()->GetGravity().y, 20.0f);
    // The box starts overlapping the target and moves toward it. The log entry proves that
    // contacts in the new world still reach the game's handler.
    run(R"(
        log = {}
        createBox("target", "", 0, 0, 4, 1, 0, 0.5, 0, true, false, 0)
        createBox("box", "", 0, -0.9, 1, 1, 1, 0.5, 0, true, false, 0)
        setVelocity("box", 0, 30)
    )");
    frame();
    EXPECT_EQ("block target box 3 true false", eval("log[1]"));
}

// loadLevel binds the table deadBlocks held at that moment. Reassigning deadBlocks afterwards does
// not move the binding, so the target, at strength 1 and broken by the hit, shows up only in the
// bound table.
TEST_F(LevelLoaderTest, LevelLoadingBindsDeadBlocks) {
    load("one");
    run(R"(
        local bound = deadBlocks
        deadBlocks = {}  -- a later table is not the bound one
        createBox("target", "", 0, 0, 4, 1, 0, 0.5, 0, true, false, 0)
        createBox("box", "", 0, -0.9, 1, 1, 1, 0.5, 0, true, false, 0)
        setVelocity("box", 0, 30)
        objects.world.target.strength = 1
        boundTable = bound
    )");
    frame();
    EXPECT_EQ("true nil", eval("_G.tostring(boundTable.target ~= nil) .. ' ' .. _G.tostring(deadBlocks.target)"));
}

TEST_F(LevelLoaderTest, AFailingDefinitionFileReachesTheScript) {
    // Without themes.lua the load fails and the error reaches the calling script. Files before it
    // in the order, such as materials, have already been merged.
    std::filesystem::remove(scripts + "themes.lua");
    EXPECT_NE("(no error)", error("loadLevel('" + scripts + "one')"));
    EXPECT_FALSE(lua->contacts().isLoading());
    EXPECT_EQ("3", eval("blockTable.materials.stone.density")); // the files before it were loaded
}

TEST_F(LevelLoaderTest, SavedLevelLoadsAgainAfterTvhtoolLevel) {
    run(R"(
        objects.world = {
            a = { name = "a", definition = "plank", x = 1.25, y = -2, angle = 0.5, strength = 9 },
            b = { name = "b", definition = "pig", x = 3, y = 4, startNumber = 2 },
            notATable = 5,
        }
        objects.joints = { j = { type = 3, name = "j", end1 = "a", end2 = "b", motor = true } }
        objects.theme = "forest"
        objects.counts = { pigs = 1 }
        objects.physicsToWorld = 20
        objects.doNotWaitForMovingObjects = true
        objects.trainCarts = "not a table"
    )");
    // saveLevel writes plain text. It omits filename, each object's strength, and trainCarts,
    // which was not a table.
    run("saveLevel('" + scripts + "saved')");
    std::string plain = readText(scripts + "saved.lua");
    EXPECT_EQ(std::string::npos, plain.find("filename"));
    EXPECT_EQ(std::string::npos, plain.find("strength"));
    EXPECT_EQ(std::string::npos, plain.find("trainCarts"));

    // Not loadable as saved: plain text without a filename.
    {
        DebugCapture debug;
        // The saved file cannot be loaded as written, because it has neither the loader's file
        // form nor a filename.
        load("saved");
        EXPECT_NE(std::string::npos, debug.text.find("Unable to load level.\n"));
    }

    // tvhtool's level command turns saved.lua into level2.lua, and std::system returns 0 when the
    // tool succeeds. The output then names itself level2.lua and keeps the saved fields.
    std::string command = std::string(TVHTOOL_PATH) + " level " + scripts + "saved.lua " + scripts + "level2.lua";
    ASSERT_EQ(0, std::system(command.c_str()));
    load("level2");
    EXPECT_EQ("level2.lua", eval("loadedObjects.filename"));
    EXPECT_EQ("a plank 1.25 -2 0.5 nil", eval("_G.string.format('%s %s %s %s %s %s', loadedObjects.world.a.name, "
                                              "loadedObjects.world.a.definition, loadedObjects.world.a.x, "
                                              "loadedObjects.world.a.y, loadedObjects.world.a.angle, "
                                              "_G.tostring(loadedObjects.world.a.startNumber))"));
    // A missing angle is written as 0; startNumber only where it was a number.
    EXPECT_EQ("0 2 nil", eval("loadedObjects.world.b.angle .. ' ' .. loadedObjects.world.b.startNumber .. ' ' .. "
                              "_G.tostring(loadedObjects.world.notATable)"));
    EXPECT_EQ("3 true forest 1 20 true nil",
              eval("_G.string.format('%s %s %s %s %s %s %s', loadedObjects.joints.j.type, "
                   "_G.tostring(loadedObjects.joints.j.motor), loadedObjects.theme, loadedObjects.counts.pigs, "
                   "loadedObjects.physicsToWorld, _G.tostring(loadedObjects.doNotWaitForMovingObjects), "
                   "_G.tostring(loadedObjects.trainCarts))"));

    // The tool's output under another name is refused like any copy.
    std::filesystem::copy_file(scripts + "level2.lua", scripts + "level3.lua");
    DebugCapture debug;
    load("level3");
    EXPECT_NE(std::string::npos, debug.text.find("Unable to load level.\n"));
    // And the tool refuses input that is not Lua.
    std::ofstream(scripts + "junk.lua") << "world = {";
    // For input that is not valid Lua, the tool exits with a nonzero status and writes no output
    // file; its error output is discarded.
    command = std::string(TVHTOOL_PATH) + " level " + scripts + "junk.lua " + scripts + "junk2.lua 2>/dev/null";
    EXPECT_NE(0, std::system(command.c_str()));
    EXPECT_FALSE(std::filesystem::exists(scripts + "junk2.lua"));
}

// createDirectory makes nested folders and ignores a folder that already exists. checkDirectory
// returns true for any existing path, even a plain file, and false for a missing one.
TEST_F(LevelLoaderTest, Directories) {
    std::string made = game.folder + "/made/deeper";
    run("createDirectory('" + made + "')");
    EXPECT_TRUE(std::filesystem::is_directory(made));
    run("createDirectory('" + made + "')"); // already there: ignored
    EXPECT_EQ("true", eval("checkDirectory('" + made + "')"));
    EXPECT_EQ("true", eval("checkDirectory('" + scripts + "one.lua')")); // a plain file counts
    EXPECT_EQ("false", eval("checkDirectory('" + game.folder + "/nothing')"));
}

} // namespace
