// The registered script API against docs/api/script-api.txt: every function
// the program registers is listed under its object, every listed function is
// registered, no name is registered twice, and the binding tables keep the
// list's order.
#include "support/gamelayer/FakeHost.h"

#include "game/LuaResources.h"
#include "gamelayer/ScriptApi.h"
#include "gamelayer/app/GameLua.h"
#include "gamelayer/drawing/Particles.h"
#include "lua/LuaState.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Names = std::set<std::string>;

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t");
    size_t b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// Object name -> listed function names; a malformed line fails the test.
std::map<std::string, std::vector<std::string>> readList() {
    std::ifstream in(SCRIPT_API_LIST);
    EXPECT_TRUE(in.good()) << SCRIPT_API_LIST;
    std::map<std::string, std::vector<std::string>> list;
    std::string line, object;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        line = trim(line);
        if (line.empty() || line[0] == '#')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            object = line.substr(1, line.size() - 2);
            continue;
        }
        std::vector<std::string> fields;
        std::stringstream parts(line);
        for (std::string field; std::getline(parts, field, '|');)
            fields.push_back(trim(field));
        EXPECT_EQ(fields.size(), 4u) << "line " << number << ": " << line;
        EXPECT_FALSE(object.empty()) << "line " << number << " comes before any [object]";
        if (fields.size() == 4) {
            for (const std::string& field : fields)
                EXPECT_FALSE(field.empty()) << "line " << number << ": empty field";
        }
        list[object].push_back(fields[0]);
    }
    return list;
}

// Names of the native functions in a script table; functions the scripts
// defined themselves are Lua functions and do not count.
Names nativeFunctions(const lua::LuaTable& table) {
    Names names;
    lua_State* L = table.luaState()->state();
    table.pushTable();
    lua_pushnil(L);
    while (lua_next(L, -2)) {
        if (lua_type(L, -2) == LUA_TSTRING && lua_iscfunction(L, -1))
            names.insert(lua_tostring(L, -2));
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return names;
}

template <class T>
void addTable(const lua::FunctionList<T>& table, std::vector<std::string>& names) {
    for (const lua::Function<T>& f : table)
        names.push_back(f.name);
}

void expectSame(const Names& registered, const std::vector<std::string>& listed, const char* object) {
    Names listedSet(listed.begin(), listed.end());
    EXPECT_EQ(listedSet.size(), listed.size()) << object << ": a name is listed twice";
    for (const std::string& name : registered)
        EXPECT_TRUE(listedSet.count(name)) << object << "." << name << " is registered but not listed";
    for (const std::string& name : listedSet)
        EXPECT_TRUE(registered.count(name)) << object << "." << name << " is listed but not registered";
}

TEST(ScriptApiTest, RegisteredFunctionsAreExactlyTheListedOnes) {
    auto list = readList();
    EXPECT_EQ(list.size(), 3u) << "objects: game, res and particles";

    gamelayer_test::TempGame game("");
    std::unique_ptr<GameApp> app = game.start();
    expectSame(nativeFunctions(*app->gameLua()), list["game"], "game");
    expectSame(nativeFunctions(*app->resources()), list["res"], "res");
    expectSame(nativeFunctions(app->gameLua()->getTable("particles")), list["particles"], "particles");
}

// The tables are the list in its order, so that either can be read from the
// other.
TEST(ScriptApiTest, BindingTablesFollowTheListsOrder) {
    auto list = readList();
    std::vector<std::string> res;
    addTable(game::RESOURCE_FUNCTIONS, res);
    EXPECT_EQ(res, list["res"]);
    std::vector<std::string> particles;
    addTable(PARTICLES_OBJECT_FUNCTIONS, particles);
    EXPECT_EQ(particles, list["particles"]);
}

TEST(ScriptApiTest, NoNameIsInTwoTablesOfTheGameObject) {
    std::vector<std::string> names;
    addTable(GAME_HOST_FUNCTIONS, names);
    addTable(VERSION_FUNCTIONS, names);
    addTable(SERVICE_FUNCTIONS, names);
    addTable(WORLD_OBJECT_FUNCTIONS, names);
    addTable(JOINT_FUNCTIONS, names);
    addTable(DRAWING_FUNCTIONS, names);
    addTable(LEVEL_FUNCTIONS, names);
    addTable(VIEW_FUNCTIONS, names);
    addTable(PARTICLE_FUNCTIONS, names);
    addTable(THEME_FUNCTIONS, names);
    addTable(GAME_DRAWING_FUNCTIONS, names);
    addTable(TRAJECTORY_FUNCTIONS, names);
    addTable(TEXT_CLIPPER_FUNCTIONS, names);
    // A later table would silently replace an earlier table's function.
    Names unique(names.begin(), names.end());
    EXPECT_EQ(unique.size(), names.size());
    auto list = readList();
    EXPECT_EQ(names.size(), list["game"].size());
}

} // namespace
