// tarvenholt --check: games in temporary folders, each broken in one way,
// and what the check reports about them.
#include "support/gamelayer/FakeHost.h"

#include "gamelayer/app/GameLua.h"
#include "gamelayer/app/ScriptCheck.h"
#include "lang/BlockCipher.h"
#include "lua/LuaState.h"
#include "tvh/DataKeys.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

// Nine empty callback definitions. The good game's check counts them as callbacksDefined 9, and
// tests append more lines to this text.
const char* const CALLBACKS =
    "function updateValues() end function createStartUpAssets() end function update() end function draw() end\n"
    "function gamePaused() end function gameResumed() end function removeBlocks() end\n"
    "function birdCollision() end function blockCollision() end\n";

// A game folder: config.lua with data/ and data/scripts, the files encrypted
// unless they are given as plain.
class TempGameFolder {
public:
    // Builds a game folder that passes the check. config.lua is written plain and the three
    // scripts are encrypted; each test then overwrites or removes one file to break it.
    TempGameFolder() {
        char pattern[] = "/tmp/tvh_check_XXXXXX";
        folder = mkdtemp(pattern);
        // Scripts therefore live in data/scripts. The good-game test's assertion expects
        // screenWidth to come out as 320 from this width.
        write("config.lua", "datapath = 'data/'\nscriptPath = 'scripts'\nwidth = 320\n", false);
        // The good-game test reads starTable.one[3] and expects 3.
        write("data/scripts/starLimits.lua", "one = { 1, 2, 3 }\n");
        write("data/scripts/loadlist.lua", "-- nothing\n");
        write("data/scripts/gamelogic.lua", CALLBACKS);
    }
    // With an error_code, a failed removal does not throw from the destructor.
    ~TempGameFolder() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    // Parent folders are created first so that nested names such as data/levels/one.lua can be
    // written; an existing file is overwritten.
    void write(const std::string& name, const std::string& text, bool encrypted = true) {
        fs::create_directories(fs::path(folder + "/" + name).parent_path());
        std::ofstream out(folder + "/" + name, std::ios::binary);
        if (!encrypted) {
            out << text;
            return;
        }
        lang::BlockCipher cipher;
        // Encrypted with tvh::SCRIPT_KEY, the key the check must use to read the scripts back.
        lang::Array<uint8_t> data = cipher.encryptPadded(tvh::SCRIPT_KEY, text.data(), static_cast<int>(text.size()));
        out.write(reinterpret_cast<const char*>(data.data()), data.size());
    }

    std::string folder;
};

// Puts each entry on its own line for failure messages; an empty list gives an empty text.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

TEST(ScriptCheckTest, AGoodGameHasNoProblemsAndNotesTheCallbacksOnlySomeGamesNeed) {
    TempGameFolder game;
    // This level is compiled along with the folder's scripts and adds to scriptsCompiled.
    game.write("data/levels/one.lua", "filename = 'one.lua'\nworld = {}\n");
    // Top-level calls of native functions meet stand-ins that do nothing.
    game.write("data/scripts/gamelogic.lua", std::string(CALLBACKS) +
                                                 "setBGColor(1, 2, 3)\nlocal w = res.getStringWidth('x')\n"
                                                 "_G.assert(screenWidth == 320 and starTable.one[3] == 3)\n"
                                                 "count = count or 0\n_G.assert(count == 0)\n");
    ScriptCheckResult r = ScriptCheck::run(game.folder);
    EXPECT_TRUE(r.problems.empty()) << joined(r.problems);
    EXPECT_EQ(r.scriptsCompiled, 4);
    EXPECT_EQ(r.callbacksDefined, 9);
    // The four notes are callbacks that only some games need; the first one names
    // setAnimationByName.
    EXPECT_EQ(r.notes.size(), 4u) << joined(r.notes);
    EXPECT_EQ(r.notes[0], "Script function 'setAnimationByName' is not defined (called by the engine when an object "
                          "starts to get up; only games that use that feature need it)");
}

TEST(ScriptCheckTest, EachBrokenGameGetsItsProblem) {
    const struct {
        const char* what;
        const char* file;
        const char* text;
        bool encrypted;
        const char* problem;
    } cases[] = {
        {"syntax error in a level", "data/levels/one.lua", "world = {\n", true,
         "data/levels/one.lua:2: unexpected symbol near '<eof>'"},
        {"syntax error in the game logic", "data/scripts/gamelogic.lua", "function update(\n", true,
         "data/scripts/gamelogic.lua:2: <name> or '...' expected near '<eof>'"},
        {"missing callback", "data/scripts/gamelogic.lua", "function draw() end", true,
         "Script function 'updateValues' is not defined (called by the engine right after gamelogic.lua has run)"},
        {"plain file", "data/scripts/extra.lua", "x = 1\n", false,
         "data/scripts/extra.lua: cannot be read as an encrypted script"},
        {"error at the top level", "data/scripts/loadlist.lua", "local t = nil\nt.x = 1\n", true,
         "data/scripts/loadlist.lua:2: attempt to index local 't' (a nil value)"},
        {"broken configuration", "config.lua", "width = = 3", false, "config.lua: Error while compiling Lua"},
    };
    // Each case starts from a fresh good folder, so only the one broken file can cause its
    // problem.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempGameFolder game;
        // The plain-file case writes an unencrypted script where an encrypted one is expected.
        // config.lua stays plain, as the constructor writes it.
        game.write(c.file, c.text, c.encrypted);
        ScriptCheckResult r = ScriptCheck::run(game.folder);
        ASSERT_FALSE(r.problems.empty());
        bool found = false;
        for (const std::string& problem : r.problems)
            found = found || problem.rfind(c.problem, 0) == 0;
        EXPECT_TRUE(found) << joined(r.problems);
    }
}

// When a start-up script does not compile, the check does not go on to check callbacks.
TEST(ScriptCheckTest, AStartUpScriptThatDoesNotCompileIsReportedOnce) {
    TempGameFolder game;
    game.write("data/scripts/gamelogic.lua", std::string(CALLBACKS) + "x = = 1\n");
    ScriptCheckResult r = ScriptCheck::run(game.folder);
    // Its missing callbacks would only repeat the problem.
    ASSERT_EQ(r.problems.size(), 1u) << joined(r.problems);
    EXPECT_EQ(r.problems[0], "data/scripts/gamelogic.lua:4: unexpected symbol near '='");
    EXPECT_EQ(r.notes, std::vector<std::string>{"Callbacks not checked: a start-up script has a problem"});
}

TEST(ScriptCheckTest, AMissingStartUpScriptIsAProblem) {
    TempGameFolder game;
    // The other start-up scripts are left in place, so the missing file is the only problem.
    fs::remove(game.folder + "/data/scripts/loadlist.lua");
    ScriptCheckResult r = ScriptCheck::run(game.folder);
    ASSERT_EQ(r.problems.size(), 1u) << joined(r.problems);
    EXPECT_EQ(r.problems[0], "data/scripts/loadlist.lua: missing; the engine loads it at start-up");
}

// The check's stand-ins must be the functions the program registers.
TEST(ScriptCheckTest, StandInsAreTheRegisteredFunctions) {
    gamelayer_test::TempGame game("");
    std::unique_ptr<GameApp> app = game.start();
    std::set<std::string> registered;
    lua_State* L = app->luaState()->state();
    // pushTable leaves the table at the top of the stack. The nil pushed next is the starting key
    // for lua_next.
    app->gameLua()->pushTable();
    lua_pushnil(L);
    while (lua_next(L, -2)) {
        // Only string keys whose values are C functions count as registered functions.
        if (lua_type(L, -2) == LUA_TSTRING && lua_iscfunction(L, -1))
            registered.insert(lua_tostring(L, -2));
        // Pops the value but keeps the key, which lua_next needs to find the next entry.
        lua_pop(L, 1);
    }
    // Removes the table itself once lua_next has run out of entries.
    lua_pop(L, 1);
    std::vector<std::string> names = ScriptCheck::gameFunctionNames();
    // Compared as sets, so order and duplicates in gameFunctionNames do not matter.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), registered)
        << "ScriptCheck::gameFunctionNames must name every table GameLua::registerApi registers";
}

} // namespace
