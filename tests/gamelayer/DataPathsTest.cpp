// Game-script paths resolve against the data directory (the configured
// datapath), where res finds its files too, whatever the working directory.
#include "support/gamelayer/LevelTestGame.h"

#include <filesystem>
#include <fstream>

namespace {

using leveltest::LevelTest;

class DataPathsTest : public LevelTest {};

TEST_F(DataPathsTest, ScriptPathsAreFoundInTheDataDirectory) {
    // The temporary game's datapath is its folder, which is not the working directory.
    ASSERT_NE(std::filesystem::current_path(), std::filesystem::path(game.folder));
    EXPECT_EQ("true", eval("checkForLuaFile('scripts/starLimits.lua')"));
    EXPECT_EQ("false", eval("checkForLuaFile('starLimits.lua')"));

    run("createDirectory('made/deeper')");
    EXPECT_TRUE(std::filesystem::is_directory(game.folder + "/made/deeper"));
    EXPECT_EQ("true", eval("checkDirectory('made/deeper')"));
    EXPECT_EQ("false", eval("checkDirectory('made/other')"));

    run("objects.world = {} saveLevel('made/saved')");
    EXPECT_TRUE(std::filesystem::exists(game.folder + "/made/saved.lua"));

    run("answer = 42 saveLuaFile('made/plain.lua', 'answer', false)");
    EXPECT_TRUE(std::filesystem::exists(game.folder + "/made/plain.lua"));

    game.writeScript("object.lua", "value = 7");
    run("holder = {} loadLuaFileToObject('scripts/object.lua', holder, 'o')");
    EXPECT_EQ("7", eval("holder.o.value"));
}

TEST_F(DataPathsTest, AbsolutePathsAreTakenAsTheyAre) {
    std::string made = game.folder + "/absolute";
    run("createDirectory('" + made + "')");
    EXPECT_TRUE(std::filesystem::is_directory(made));
    EXPECT_EQ("true", eval("checkDirectory('" + made + "')"));
    EXPECT_EQ("true", eval("checkForLuaFile('" + game.folder + "/scripts/loadlist.lua')"));
}

} // namespace
