// Level data: the seventeen definition files (materials, damage factors, every
// kind of block, the themes, groups and particle effects) reloaded before each
// level, the emptied world, the encrypted level file read into `loadedObjects`,
// and the plain level file written back by saveLevel.
#pragma once

#include "lang/Array.h"
#include "lang/String.h"
#include "lua/LuaTable.h"

#include <cstdint>
#include <functional>

class ContactListener;
class Joints;
class PhysicsStep;
class WorldObjects;

namespace lua {
class LuaState;
}

class LevelLoader {
public:
    // Turns a data path as the scripts give it into a path the file streams open.
    using Resolver = std::function<lang::String(const lang::String&)>;

    // One definition file: its debug message, its name below scriptPath and
    // where its table goes.
    enum Destination { MATERIALS, DAMAGE_FACTORS, MERGED_BLOCKS, THEMES, GROUPS, PARTICLES };
    struct DefinitionFile {
        const char* message;
        const char* file;
        Destination destination;
    };
    static constexpr int DEFINITION_FILE_COUNT = 17;
    static const DefinitionFile DEFINITION_FILES[DEFINITION_FILE_COUNT];

    // game is the game object's table (scriptPath, objects, deadBlocks, and the
    // keys this class writes); scriptKey is 32 bytes and must outlive this.
    LevelLoader(lua::LuaState* state, const lua::LuaTable& game, WorldObjects& world, PhysicsStep& physics,
                Joints& joints, ContactListener& contacts, Resolver resolve, const uint8_t* scriptKey);

    LevelLoader(const LevelLoader&) = delete;
    LevelLoader& operator=(const LevelLoader&) = delete;

    // Script functions (LevelLoaderBinding lists them).
    void loadLevel(lang::String name);
    void saveLevel(lang::String name);
    void createDirectory(lang::String path);
    bool checkDirectory(lang::String path);

    // Called when a level load empties the world, for the per-level state
    // kept elsewhere (the launch trails).
    void setLevelReset(std::function<void()> reset) { m_levelReset = std::move(reset); }

    // The definitions, exposed to the scripts as `blockTable` (the same table
    // across loads).
    const lua::LuaTable& blockTable() const { return m_blockTable; }

    // A level file's bytes, as read from path: decrypted with key (32 bytes)
    // and run into a fresh table, which must name the file as path does.
    // Throws the cipher's Exception, the chunk's LuaException or
    // DataCorruptedException for a missing or different name.
    static lua::LuaTable readLevel(lua::LuaState* state, const lang::String& path, const lang::Array<uint8_t>& bytes,
                                   const uint8_t* key);

private:
    lua::LuaState* m_state;
    lua::LuaTable m_game;
    WorldObjects& m_world;
    PhysicsStep& m_physics;
    Joints& m_joints;
    ContactListener& m_contacts;
    Resolver m_resolve;
    const uint8_t* m_scriptKey;
    lua::LuaTable m_blockTable;
    std::function<void()> m_levelReset;

    // Reads, decrypts and runs the file into a fresh table.
    lua::LuaTable runEncrypted(const lang::String& path);
    void loadDefinitions();
    void mergeBlocks(const lua::LuaTable& file, lua::LuaTable& blocks);
    void clearWorld();
    void readLevelFile(const lang::String& name);
    // "Unable to load level." and, on the next debug line, why.
    static void reportUnusableLevel(const lang::String& cause);
    lua::LuaTable savedWorld(const lua::LuaTable& world) const;
};
