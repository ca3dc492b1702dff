// Definition files, level files and the world reset between levels.
#include "gamelayer/LevelLoader.h"

#include "gamelayer/ContactListener.h"
#include "gamelayer/EncryptedFile.h"
#include "gamelayer/Joints.h"
#include "gamelayer/LuaStackGuard.h"
#include "gamelayer/PersistentTables.h"
#include "gamelayer/PhysicsStep.h"
#include "gamelayer/WorldObjects.h"
#include "io/ByteArrayInputStream.h"
#include "io/PathName.h"
#include "lang/Debug.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lua/LuaState.h"

#include <lua.hpp>

#include <exception>
#include <filesystem>
#include <system_error>

// Read in this order by loadDefinitions. Every MERGED_BLOCKS file goes into one blocks table, so a
// definition name that appears in a later file replaces the entry from an earlier one, or the
// preset Ground.
const LevelLoader::DefinitionFile LevelLoader::DEFINITION_FILES[DEFINITION_FILE_COUNT] = {
    {"Loading materials...\n", "/materials.lua", MATERIALS},
    {"Loading damageFactors...\n", "/damagefactors.lua", DAMAGE_FACTORS},
    {"Loading pigs...\n", "/pigs.lua", MERGED_BLOCKS},
    {"Loading levelgoals...\n", "/levelgoals.lua", MERGED_BLOCKS},
    {"Loading scoreobjects...\n", "/scoreobjects.lua", MERGED_BLOCKS},
    {"Loading birds...\n", "/birds.lua", MERGED_BLOCKS},
    {"Loading hazard blocks...\n", "/blocks_hazard.lua", MERGED_BLOCKS},
    {"Loading wood blocks...\n", "/blocks_wood.lua", MERGED_BLOCKS},
    {"Loading steel blocks...\n", "/blocks_stone.lua", MERGED_BLOCKS},
    {"Loading glass blocks...\n", "/blocks_glass.lua", MERGED_BLOCKS},
    {"Loading misc blocks...\n", "/blocks_misc.lua", MERGED_BLOCKS},
    {"Loading static blocks...\n", "/blocks_static.lua", MERGED_BLOCKS},
    {"Loading static fragile blocks...\n", "/blocks_staticfragile.lua", MERGED_BLOCKS},
    {"Loading decoration blocks...\n", "/blocks_decorations.lua", MERGED_BLOCKS},
    {"Loading themes...\n", "/themes.lua", THEMES},
    {"Loading groups...\n", "/groups.lua", GROUPS},
    {"Loading particles...\n", "/particles.lua", PARTICLES},
};

namespace {

// Contacts stay ignored exactly as long as a load runs, also when a definition
// file fails and the error goes on to the script.
class LoadingFlag {
public:
    // Loading is switched on when the flag is built and off in the destructor, so it ends even if
    // the load throws.
    explicit LoadingFlag(ContactListener& contacts) : m_contacts(contacts) { m_contacts.setLoading(true); }
    ~LoadingFlag() { m_contacts.setLoading(false); }

private:
    ContactListener& m_contacts;
};

} // namespace

// The block table is created once, in this Lua state, and lives as long as the loader. Each load
// only swaps its contents.
LevelLoader::LevelLoader(lua::LuaState* state, const lua::LuaTable& game, WorldObjects& world, PhysicsStep& physics,
                         Joints& joints, ContactListener& contacts, Resolver resolve, const uint8_t* scriptKey)
    : m_state(state),
      m_game(game),
      m_world(world),
      m_physics(physics),
      m_joints(joints),
      m_contacts(contacts),
      m_resolve(std::move(resolve)),
      m_scriptKey(scriptKey),
      m_blockTable(state) {
    // The contact listener keeps the same table that loadLevel fills, so it sees each new level's
    // definitions without being told again.
    m_contacts.setBlockTable(m_blockTable);
}

// Decrypts the whole file into memory and runs it as a chunk with a fresh table, which is then
// returned. Read and script errors are not caught here: they go on to the caller.
lua::LuaTable LevelLoader::runEncrypted(const lang::String& path) {
    lang::Array<uint8_t> text = EncryptedFile::readDecrypted(path, m_scriptKey);
    io::ByteArrayInputStream in(text.data(), text.size());
    lua::LuaTable table(m_state);
    m_state->runChunk(&in, path, &table);
    return table;
}

// ---- loading ----

void LevelLoader::loadLevel(lang::String name) {
    // The step timing and the rolling-sound handles are dropped before the old bodies go, so that
    // nothing refers to them.
    m_physics.resetAccumulator();
    m_physics.rollingSounds().forgetHandles();
    // Lives until loadLevel returns, covering the definition loading, the world reset and the
    // level read.
    LoadingFlag loading(m_contacts);

    // Each load puts a new blocks table in the block table. It starts with only the immovable
    // Ground box, and the definition files are merged in after it.
    m_game.setTable("blockTable", m_blockTable);
    lua::LuaTable blocks(m_state);
    lua::LuaTable ground(m_state);
    ground.setString("type", "box");
    ground.setString("material", "immovable");
    ground.setString("sprite", "");
    ground.setString("texture", "");
    ground.setString("theme", "");
    blocks.setTable("Ground", ground);
    m_blockTable.setTable("blocks", blocks);
    // deadBlocks is optional. When the game has none, the listener and the physics step keep
    // whatever they had before.
    if (m_game.isTable("deadBlocks")) {
        lua::LuaTable deadBlocks = m_game.getTable("deadBlocks");
        m_contacts.setDeadBlocks(deadBlocks);
        m_physics.setDeadBlocks(deadBlocks);
    }

    // The definitions load before the world is cleared. If a definition file throws, the old world
    // stays and no level file is read.
    loadDefinitions();
    clearWorld();
    // With deterministic physics the world itself is rebuilt, not just emptied.
    if (m_world.isDeterministicPhysics())
        m_world.recreateWorld();
    readLevelFile(name);
}

void LevelLoader::loadDefinitions() {
    // For example, a scriptPath of "data/scripts" plus "/materials.lua" gives
    // "data/scripts/materials.lua", which the resolver then maps to a real path.
    lang::String scriptPath = m_game.getString("scriptPath");
    // This is the blocks table that loadLevel has just created with Ground in it.
    lua::LuaTable blocks = m_blockTable.getTable("blocks");
    for (const DefinitionFile& definition : DEFINITION_FILES) {
        lang::debugPrint("%s", definition.message);
        lua::LuaTable file = runEncrypted(m_resolve(scriptPath + definition.file));
        switch (definition.destination) {
        case MATERIALS: m_blockTable.setTable("materials", file); break;
        case DAMAGE_FACTORS: m_blockTable.setTable("damageFactors", file); break;
        case MERGED_BLOCKS: mergeBlocks(file, blocks); break;
        case THEMES: m_blockTable.setTable("themes", file); break;
        case GROUPS: m_blockTable.setTable("groups", file); break;
        case PARTICLES: m_game.setTable("particleTable", file); break;
        }
    }
}

// Expects file[groupName] = {definition, ...}. For example, file.pigs = {{definition =
// "PigSmall"}} gives that entry index = 1 and group = "pigs", and stores it as blocks.PigSmall.
// The entries are changed in place, so the file table sees the new fields too.
void LevelLoader::mergeBlocks(const lua::LuaTable& file, const lua::LuaTable& blocks) {
    lua_State* L = m_state->state();
    // The guard puts the stack back, even if a Lua call throws partway through the walk.
    LuaStackGuard guard(L);
    blocks.pushTable();
    // Absolute stack indices are used, so later pushes do not move b or f.
    const int b = lua_gettop(L);
    file.pushTable();
    const int f = lua_gettop(L);
    // A nil key starts the lua_next walk.
    lua_pushnil(L);
    while (lua_next(L, f) != 0) {
        // Groups: name -> array of definitions.
        if (lua_type(L, -2) == LUA_TSTRING && lua_istable(L, -1)) {
            // The group table is at group. Its string key sits just below it, at group - 1.
            const int group = lua_gettop(L);
            lua_pushnil(L);
            while (lua_next(L, group) != 0) {
                if (lua_type(L, -2) == LUA_TNUMBER && lua_istable(L, -1)) {
                    const int d = lua_gettop(L);
                    // Copies the numeric key, because the original must stay on the stack for
                    // lua_next.
                    lua_pushvalue(L, -2);
                    lua_setfield(L, d, "index");
                    lua_pushvalue(L, group - 1);
                    lua_setfield(L, d, "group");
                    lua_getfield(L, d, "definition");
                    if (lua_isnil(L, -1)) {
                        // A nil key cannot be stored; the entry has no name to be found by.
                        lua_pop(L, 1);
                    } else {
                        lua_pushvalue(L, d);
                        // blocks[definition] = entry. This pops both the name and the entry.
                        lua_settable(L, b);
                    }
                }
                // Pops the value and keeps the key for the next lua_next.
                lua_pop(L, 1);
            }
        }
        // Entries whose key is not a string or whose value is not a table are skipped here.
        lua_pop(L, 1);
    }
}

void LevelLoader::clearWorld() {
    lang::debugPrint("Removing physics objects...\n");
    // The records go first: the bodies take their Box2D joints with them.
    m_joints.clear();
    // Removes the bodies after the joint records have been cleared.
    m_world.removeAllObjects();
    // Live game particles and the trajectory slots are emptied here once
    // those components exist.
}

// The level file is name + ".lua", run through the resolver. Any failure to read it, run it or
// match its name is caught and only logged, and loadedObjects then keeps its old value.
void LevelLoader::readLevelFile(const lang::String& name) {
    lang::debugPrint("Loading level from file...\n");
    try {
        lang::String path = m_resolve(name + ".lua");
        lua::LuaTable level = runEncrypted(path);
        lua_State* L = m_state->state();
        LuaStackGuard guard(L);
        level.pushTable();
        // The file's own "filename" field must be a string equal to the file name of the resolved
        // path.
        lua_getfield(L, -1, "filename");
        // A level file names itself, so a copy under another name is refused.
        if (lua_type(L, -1) != LUA_TSTRING || io::PathName(path).fileName() != lang::String(lua_tostring(L, -1)))
            throw lang::Exception(lang::Format(""));
        // Published only after the name check has passed.
        m_game.setTable("loadedObjects", level);
    } catch (const lang::Throwable&) {
        lang::debugPrint("Unable to load level.\n");
    } catch (const std::exception&) {
        lang::debugPrint("Unable to load level.\n");
    }
}

// ---- saving ----

void LevelLoader::saveLevel(lang::String name) {
    // The guard restores the stack top on every exit.
    lua_State* L = m_state->state();
    LuaStackGuard guard(L);
    lua::LuaTable objects = m_game.getTable("objects");
    lua::LuaTable level(m_state);
    objects.pushTable();
    const int o = lua_gettop(L);
    level.pushTable();
    const int l = lua_gettop(L);

    // Each field is copied only when its Lua type matches. For example, a theme that is a number
    // is left out of the saved level.
    struct Carried {
        const char* key;
        int type;
    };
    static const Carried carried[] = {
        {"trainCarts", LUA_TTABLE},    {"theme", LUA_TSTRING},      {"birdCameraData", LUA_TTABLE},
        {"castleCameraData", LUA_TTABLE}, {"physicsToWorld", LUA_TNUMBER}, {"joints", LUA_TTABLE},
        {"counts", LUA_TTABLE},        {"doNotWaitForMovingObjects", LUA_TBOOLEAN}, {"themeSprites", LUA_TTABLE},
    };
    for (const Carried& c : carried) {
        lua_getfield(L, o, c.key);
        if (lua_type(L, -1) == c.type)
            lua_setfield(L, l, c.key);
        else
            lua_pop(L, 1);
    }

    // The new world table stays at w while the objects' world, at source, is read.
    lua_newtable(L);
    const int w = lua_gettop(L);
    lua_getfield(L, o, "world");
    const int source = lua_gettop(L);
    // If objects.world is not a table, an empty world is saved.
    if (lua_istable(L, source)) {
        lua_pushnil(L);
        while (lua_next(L, source) != 0) {
            if (lua_istable(L, -1)) {
                const int t = lua_gettop(L);
                lua_newtable(L);
                const int e = lua_gettop(L);
                // An angle, x or y that is missing or not a number is saved as 0.
                for (const char* key : {"angle", "x", "y"}) {
                    lua_getfield(L, t, key);
                    double value = lua_type(L, -1) == LUA_TNUMBER ? lua_tonumber(L, -1) : 0.0;
                    lua_pop(L, 1);
                    lua_pushnumber(L, value);
                    lua_setfield(L, e, key);
                }
                // name and definition are kept only when they are strings. startNumber below is
                // kept only when it is a number.
                for (const char* key : {"name", "definition"}) {
                    lua_getfield(L, t, key);
                    if (lua_type(L, -1) == LUA_TSTRING)
                        lua_setfield(L, e, key);
                    else
                        lua_pop(L, 1);
                }
                lua_getfield(L, t, "startNumber");
                if (lua_type(L, -1) == LUA_TNUMBER)
                    lua_setfield(L, e, "startNumber");
                else
                    lua_pop(L, 1);
                // world[key] = entry, under the same key.
                lua_pushvalue(L, -3);
                // The stack here is key, object, entry, key copy. The insert moves the copy below
                // the entry so that settable stores w[key] = entry.
                lua_insert(L, -2);
                lua_settable(L, w);
            }
            // Pops the object and leaves its key for lua_next.
            lua_pop(L, 1);
        }
    }
    // Drops everything above w, including the source world, so that the setfield below takes w.
    lua_settop(L, w);
    lua_setfield(L, l, "world");

    // Written to the resolved name + ".lua", the same path form that readLevelFile resolves.
    PersistentTables::savePlain(level, m_resolve(name + ".lua"));
}

// The path goes through the resolver. Failures are ignored, and a directory that already exists is
// not an error.
void LevelLoader::createDirectory(lang::String path) {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(m_resolve(path).c_str()), ignored);
}

// Checks the path as given, without the resolver. A file-system error gives false, the same as a
// missing path.
bool LevelLoader::checkDirectory(lang::String path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::path(path.c_str()), error);
}
