// Definition files, level files and the world reset between levels.
#include "gamelayer/data/LevelLoader.h"

#include "gamelayer/physics/ContactListener.h"
#include "gamelayer/data/EncryptedFile.h"
#include "gamelayer/physics/Joints.h"
#include "gamelayer/data/PersistentTables.h"
#include "gamelayer/physics/PhysicsStep.h"
#include "gamelayer/physics/WorldObjects.h"
#include "io/ByteArrayInputStream.h"
#include "io/FileInputStream.h"
#include "io/PathName.h"
#include "lang/BlockCipher.h"
#include "lang/Debug.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lua/LuaState.h"

#include <exception>
#include <filesystem>
#include <system_error>

// loadDefinitions reads these in this order. Every MERGED_BLOCKS file feeds the one blocks table,
// so a name defined in a later file replaces an earlier definition with the same name.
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
    explicit LoadingFlag(ContactListener& contacts) : m_contacts(contacts) { m_contacts.setLoading(true); }
    ~LoadingFlag() { m_contacts.setLoading(false); }

private:
    ContactListener& m_contacts;
};

} // namespace

LevelLoader::LevelLoader(lua::LuaState* state, const lua::LuaTable& game, WorldObjects& world, PhysicsStep& physics,
                         Joints& joints, ContactListener& contacts, Resolver resolve, const uint8_t* scriptKey)
    : m_state(state), m_game(game), m_world(world), m_physics(physics), m_joints(joints), m_contacts(contacts),
      m_resolve(std::move(resolve)), m_scriptKey(scriptKey), m_blockTable(state) {}

// Decrypts path with the script key and runs it into a fresh table, which the caller uses as the
// file's contents. No exception from reading, decrypting or running is caught here.
lua::LuaTable LevelLoader::runEncrypted(const lang::String& path) {
    lang::Array<uint8_t> text = EncryptedFile::readDecrypted(path, m_scriptKey);
    io::ByteArrayInputStream in(text.data(), text.size());
    lua::LuaTable table(m_state);
    m_state->runChunk(&in, "@" + path, &table);
    return table;
}

// ---- loading ----

void LevelLoader::loadLevel(lang::String name) {
    // The accumulator and rolling sound handles are reset before the loading flag is set, so
    // nothing timed or playing from the previous level carries over.
    m_physics.resetAccumulator();
    m_physics.rollingSounds().forgetHandles();
    LoadingFlag loading(m_contacts);

    // blockTable is the same table on every load, but its blocks are rebuilt each time. They start
    // with the built-in Ground, an immovable box with empty sprite, texture and theme, which a
    // definition file may replace.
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
    // deadBlocks is handed on only when game holds a table under that key. Otherwise the listener
    // and the physics step keep what they had.
    if (m_game.isTable("deadBlocks")) {
        lua::LuaTable deadBlocks = m_game.getTable("deadBlocks");
        m_contacts.setDeadBlocks(deadBlocks);
        m_physics.setDeadBlocks(deadBlocks);
    }

    // Definitions come first, so a failing definition file throws out of loadLevel before the
    // world is cleared. The world is then emptied, recreated for deterministic physics, and only
    // after that is the level file read.
    loadDefinitions();
    clearWorld();
    if (m_world.isDeterministicPhysics())
        m_world.recreateWorld();
    readLevelFile(name);
}

void LevelLoader::loadDefinitions() {
    // scriptPath is read from game on each load. Each path is scriptPath plus the entry's file,
    // e.g. "scripts" and "/materials.lua", passed through the resolver.
    lang::String scriptPath = m_game.getString("scriptPath");
    lua::LuaTable blocks = m_blockTable.getTable("blocks");
    for (const DefinitionFile& definition : DEFINITION_FILES) {
        lang::debugPrint("%s", definition.message);
        lua::LuaTable file = runEncrypted(m_resolve(scriptPath + definition.file));
        switch (definition.destination) {
        case MATERIALS:
            m_blockTable.setTable("materials", file);
            break;
        case DAMAGE_FACTORS:
            m_blockTable.setTable("damageFactors", file);
            break;
        case MERGED_BLOCKS:
            mergeBlocks(file, blocks);
            break;
        case THEMES:
            m_blockTable.setTable("themes", file);
            break;
        case GROUPS:
            m_blockTable.setTable("groups", file);
            break;
        case PARTICLES:
            m_game.setTable("particleTable", file);
            break;
        }
    }
}

// Groups (any key) hold definitions under number keys; each definition is
// stored under its `definition` name, with its index and group.
void LevelLoader::mergeBlocks(const lua::LuaTable& file, lua::LuaTable& blocks) {
    // Non-table groups, and entries with non-number keys or non-table values, are skipped. For
    // example, { wood = { [1] = { definition = "w1" } } } stores blocks.w1 with index 1 and group
    // "wood".
    file.forEach([&blocks](const lua::LuaEntry& group) {
        if (group.valueType() != lua::LuaType::Table)
            return;
        group.valueTable().forEach([&blocks, &group](const lua::LuaEntry& entry) {
            if (entry.keyType() != lua::LuaType::Number || entry.valueType() != lua::LuaType::Table)
                return;
            lua::LuaTable definition = entry.valueTable();
            definition.setEntryKey("index", entry);
            definition.setEntryKey("group", group);
            // Definitions are found by their name; one without a name (or
            // with one that is no string or number) cannot be stored.
            lang::String name;
            double number = 0.0;
            if (definition.findString("definition", &name))
                blocks.setTable(name, definition);
            else if (definition.findNumber("definition", &number))
                blocks.setTable(lua::LuaKey::number(number), definition);
        });
    });
}

// The level reset hook runs last, and only when set, once the world is already empty.
void LevelLoader::clearWorld() {
    lang::debugPrint("Removing physics objects...\n");
    // The records go first: the bodies take their Box2D joints with them.
    m_joints.clear();
    m_world.removeAllObjects();
    if (m_levelReset)
        m_levelReset();
}

// A level file that cannot be used is reported with its cause and leaves
// loadedObjects as it was.
void LevelLoader::readLevelFile(const lang::String& name) {
    // Both engine and standard exceptions are caught, so an unusable level never leaves loadLevel;
    // the world stays cleared.
    lang::debugPrint("Loading level from file...\n");
    try {
        // The bytes are read raw and decrypted inside readLevel, so readLevel depends only on the
        // bytes, the state and the key it is given.
        lang::String path = m_resolve(name + ".lua");
        io::FileInputStream in(path);
        lang::Array<uint8_t> bytes = EncryptedFile::readAll(&in);
        m_game.setTable("loadedObjects", readLevel(m_state, path, bytes, m_scriptKey));
    } catch (const lang::Throwable& e) {
        reportUnusableLevel(e.getMessage());
    } catch (const std::exception& e) {
        reportUnusableLevel(lang::String(e.what()));
    }
}

// Decryption errors, Lua errors and the two name checks below all leave as exceptions.
// readLevelFile turns them into a report.
lua::LuaTable LevelLoader::readLevel(lua::LuaState* state, const lang::String& path, const lang::Array<uint8_t>& bytes,
                                     const uint8_t* key) {
    lang::BlockCipher cipher;
    lang::Array<uint8_t> text = cipher.decryptPadded(key, bytes.data(), bytes.size());
    io::ByteArrayInputStream in(text.data(), text.size());
    lua::LuaTable level(state);
    state->runDataChunk(&in, "@" + path, &level);
    // A level file names itself, so a copy under another name is refused.
    lang::String fileName = io::PathName(path).fileName();
    lang::String named;
    if (!level.findString("filename", &named))
        throw lang::DataCorruptedException(lang::Format("The level file {0} has no filename", path));
    if (named != fileName)
        throw lang::DataCorruptedException(lang::Format("The level file {0} names itself {1}", path, named));
    return level;
}

// Prints a fixed notice line, then the cause on a line of its own.
void LevelLoader::reportUnusableLevel(const lang::String& cause) {
    lang::debugPrint("Unable to load level.\n");
    lang::debugPrint("%s\n", cause.c_str());
}

// ---- saving ----

void LevelLoader::saveLevel(lang::String name) {
    // Only the listed fields of objects are copied, and only when their type matches. For example,
    // a theme that is not a string is left out. The world table is rebuilt rather than copied.
    lua::LuaTable objects = m_game.getTable("objects");
    lua::LuaTable level(m_state);
    // Carried by reference when present with the right type.
    struct Carried {
        const char* key;
        lua::LuaType type;
    };
    static const Carried carried[] = {
        {"trainCarts", lua::LuaType::Table},      {"theme", lua::LuaType::String},
        {"birdCameraData", lua::LuaType::Table},  {"castleCameraData", lua::LuaType::Table},
        {"physicsToWorld", lua::LuaType::Number}, {"joints", lua::LuaType::Table},
        {"counts", lua::LuaType::Table},          {"doNotWaitForMovingObjects", lua::LuaType::Boolean},
        {"themeSprites", lua::LuaType::Table},
    };
    for (const Carried& c : carried)
        if (objects.typeOf(c.key) == c.type)
            level.copyValue(c.key, objects);
    // savedWorld answers an invalid table with an empty one, so a missing world is saved as empty.
    level.setTable("world", savedWorld(objects.findTable("world")));
    // Written by PersistentTables::savePlain to the resolved name plus ".lua".
    PersistentTables::savePlain(level, m_resolve(name + ".lua"));
}

// The layout of every object table: its pose (0 when missing), name,
// definition and, when it has one, its start number, under the same key.
lua::LuaTable LevelLoader::savedWorld(const lua::LuaTable& world) const {
    lua::LuaTable saved(m_state);
    if (!world.isValid())
        return saved;
    world.forEach([this, &saved](const lua::LuaEntry& entry) {
        if (entry.valueType() != lua::LuaType::Table)
            return;
        lua::LuaTable t = entry.valueTable();
        lua::LuaTable e(m_state);
        // A missing angle, x or y is written as 0. Name and definition are copied only when they
        // are strings, and non-table entries are left out.
        for (const char* key : {"angle", "x", "y"}) {
            double value = 0.0;
            t.findNumber(key, &value);
            e.setNumber(key, value);
        }
        for (const char* key : {"name", "definition"}) {
            lang::String text;
            if (t.findString(key, &text))
                e.setString(key, text);
        }
        double startNumber = 0.0;
        if (t.findNumber("startNumber", &startNumber))
            e.setNumber("startNumber", startNumber);
        saved.setTable(entry.key(), e);
    });
    return saved;
}

void LevelLoader::createDirectory(lang::String path) {
    std::error_code ignored;
    // Errors are ignored. An existing directory makes create_directories return false without any
    // error.
    std::filesystem::create_directories(std::filesystem::path(m_resolve(path).c_str()), ignored);
}

bool LevelLoader::checkDirectory(lang::String path) {
    std::error_code error;
    // Resolved like createDirectory, so that a script checks where it creates.
    return std::filesystem::exists(std::filesystem::path(m_resolve(path).c_str()), error);
}
