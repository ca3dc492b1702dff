// A game object with only the world-object functions registered, from the
// same table the program registers: scripts run in its table as they run in
// the game's, and frames are driven from the test.
#pragma once

#include "support/DebugCapture.h"

#include "gamelayer/physics/JointLinks.h"
#include "gamelayer/physics/PhysicsStep.h"
#include "gamelayer/physics/RollingSoundOutput.h"
#include "gamelayer/physics/WorldObjects.h"
#include "gamelayer/ScriptApi.h"
#include "io/ByteArrayInputStream.h"
#include "lua/LuaObject.h"
#include "lua/LuaState.h"

#include <string>
#include <vector>

namespace worldtest {

class Host : public lua::LuaObject {
public:
    // Declared before world and physics, which are constructed from it in declaration order;
    // moving it below them would hand them an unbuilt table.
    lua::LuaTable objects;
    WorldObjects world;
    PhysicsStep physics;

    explicit Host(lua::LuaState* state)
        : LuaObject(state), objects(state), world(state, objects), physics(world, *this) {
        // Publishing the same table that world was built with means scripts assigning
        // objects.world change the table world holds.
        setTable("objects", objects);
        registerFunctions(&world, WORLD_OBJECT_FUNCTIONS);
        registerMethod("setLevelLimits", &Host::setLevelLimits);
    }

    // (left, top, right, bottom) as the drawing state takes it; only x matters here.
    void setLevelLimits(float left, float, float right, float) {
        // The cast truncates toward zero, so a left limit of -1000.7 becomes -1000.
        world.setLevelLimits(static_cast<int>(left), static_cast<int>(right));
    }

    void run(const std::string& text) {
        io::ByteArrayInputStream in(text.data(), static_cast<int>(text.size()));
        // This host is the chunk's environment, so globals the text sets land in the host's table.
        luaState()->runChunk(&in, "world_test.lua", this);
    }

    // Steps physics only; nothing else of the game loop runs.
    void frame(float dt) { physics.update(dt); }
    void frames(int count, float dt) {
        for (int i = 0; i < count; ++i)
            frame(dt);
    }

    // Throws rather than returning null, so a test naming a missing object fails with the name in
    // its message.
    RenderObjectData& object(const char* name) {
        RenderObjectData* o = world.find(lang::String(name));
        if (!o)
            throw lang::Exception(lang::Format("no object {0}", lang::String(name)));
        return *o;
    }
};

// The common start of a level: the tables the scripts make, callbacks that
// count, wide level limits, physics on.
inline const char* const LEVEL_PRELUDE = R"(
    assert, math, type, pairs, tostring = _G.assert, _G.math, _G.type, _G.pairs, _G.tostring
    objects.world = {}
    objects.joints = {}
    deadBlocks = {}
    removeBlocksCalls = 0
    function removeBlocks() removeBlocksCalls = removeBlocksCalls + 1 end
    animations = {}
    function setAnimationByName(name, anim) animations[#animations + 1] = name .. ":" .. anim end
    setLevelLimits(-1000, 0, 1000, 0)
    setPhysicsEnabled(true)
)";

using gamelayer_test::DebugCapture;

// Keeps playing as a list of names, so isPlaying and stop compare names, not handles; handles from
// play count up from 1 and appear only in volume log lines.
class RecordingSounds : public RollingSoundOutput {
public:
    std::vector<std::string> log;
    std::vector<std::string> playing;
    int nextHandle = 1;

    bool isPlaying(const lang::String& sound) override {
        for (const std::string& s : playing)
            if (s == sound.c_str())
                return true;
        return false;
    }
    int play(const lang::String& sound, float volume, bool loop, int track) override {
        // Duplicates are kept, so a sound played twice needs two stops before isPlaying turns
        // false.
        playing.push_back(sound.c_str());
        // play("roll", 0.5, true, 2) logs "play roll 0.500000 loop track2", std::to_string giving
        // six decimals.
        log.push_back("play " + std::string(sound.c_str()) + " " + std::to_string(volume) + (loop ? " loop" : "") +
                      " track" + std::to_string(track));
        return nextHandle++;
    }
    void setVolume(int handle, float volume) override {
        log.push_back("volume " + std::to_string(handle) + " " + std::to_string(volume));
    }
    void stop(const lang::String& sound) override {
        // Only the first match is removed and logged; stopping a sound that is not playing logs
        // nothing.
        for (auto it = playing.begin(); it != playing.end(); ++it)
            if (*it == sound.c_str()) {
                playing.erase(it);
                log.push_back("stop " + std::string(sound.c_str()));
                return;
            }
    }
};

// Logs each removal request by object name and answers isJointEnd from the names the test puts in
// jointEnds.
class RecordingJoints : public JointLinks {
public:
    std::vector<std::string> log;
    std::vector<std::string> jointEnds;
    void removeTimedLinks(const lang::String& name) override { log.push_back("timed " + std::string(name.c_str())); }
    void removeJointRecords(const lang::String& name) override { log.push_back("joints " + std::string(name.c_str())); }
    bool isJointEnd(const RenderObjectData& object) const override {
        for (const std::string& n : jointEnds)
            if (n == object.name.c_str())
                return true;
        return false;
    }
    void publishJointAnchors() override { log.push_back("anchors"); }
};

} // namespace worldtest
