// Joint tables read into Joints::Definition and Joints::Parameters records.
#include "gamelayer/ScriptApi.h"

#include "gamelayer/physics/Joints.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lua/LuaState.h"

namespace {

// Missing keys keep the type's defaults; x1..y2 read 0 when missing.
Joints::Definition readDefinition(const lua::LuaTable& t) {
    // The type is read first because forType fills the per-type defaults that the getters below
    // fall back to.
    Joints::Definition def = Joints::Definition::forType(t.getDouble("type"));
    def.name = t.getString("name");
    def.end1 = t.getString("end1");
    def.end2 = t.getString("end2");
    // A missing or non-number coordType keeps BODY_ORIGINS; numbers are rounded with halves going
    // up.
    if (t.isNumber("coordType"))
        def.coordType = Joints::roundCoordType(t.getDouble("coordType"));
    def.x1 = t.getNumber("x1");
    def.y1 = t.getNumber("y1");
    def.x2 = t.getNumber("x2");
    def.y2 = t.getNumber("y2");
    def.collideConnected = t.getBoolean("collideConnected", def.collideConnected);
    def.frequency = t.getNumber("frequency", def.frequency);
    def.dampingRatio = t.getNumber("dampingRatio", def.dampingRatio);
    def.motor = t.getBoolean("motor", def.motor);
    def.motorSpeed = t.getNumber("motorSpeed", def.motorSpeed);
    def.maxTorque = t.getNumber("maxTorque", def.maxTorque);
    def.limit = t.getBoolean("limit", def.limit);
    def.lowerLimit = t.getNumber("lowerLimit", def.lowerLimit);
    def.upperLimit = t.getNumber("upperLimit", def.upperLimit);
    def.backAndForth = t.getBoolean("backAndForth", def.backAndForth);
    def.worldAxisX = t.getNumber("worldAxisX", def.worldAxisX);
    def.worldAxisY = t.getNumber("worldAxisY", def.worldAxisY);
    def.destroyTimer = t.getNumber("destroyTimer", def.destroyTimer);
    return def;
}

// A joint table as the last argument; a distance joint with world points
// takes them from arguments 6 to 9 (missing ones read 0).
int createJoint(Joints& joints, lua::LuaState* state) {
    int count = state->top();
    // The table must be the last argument whatever the count; of the arguments before it, only 6
    // to 9 are ever read.
    if (count < 1 || state->typeAt(count) != lua::LuaType::Table)
        throw lang::Exception(lang::Format("createJoint needs a joint table as its last argument"));
    Joints::Definition def = readDefinition(state->toTable(count));
    // Points from the arguments replace the table's x1..y2: with the table as argument 10, all
    // four come from arguments 6 to 9, and with fewer than 6 arguments all four are 0.
    if (def.is(Joints::DISTANCE) && def.coordType == Joints::WORLD_POINTS) {
        float* points[] = {&def.x1, &def.y1, &def.x2, &def.y2};
        for (int i = 0; i < 4; ++i)
            *points[i] = count >= 6 + i ? static_cast<float>(state->numberOr(6 + i, 0.0)) : 0.0f;
    }
    joints.create(def);
    return 0;
}

// Every value that is a table, in the table's traversal order.
int createJoints(Joints& joints, lua::LuaState* state) {
    if (state->typeAt(1) != lua::LuaType::Table)
        throw lang::Exception(lang::Format("createJoints needs a table of joint tables"));
    // Joints are created in traversal order; a throw from one definition stops the loop, and the
    // joints already made stay.
    state->toTable(1).forEach([&joints](const lua::LuaEntry& entry) {
        if (entry.valueType() != lua::LuaType::Table)
            return;
        Joints::Definition def = readDefinition(entry.valueTable());
        // Without arguments a world-point distance joint has its points at 0.
        if (def.is(Joints::DISTANCE) && def.coordType == Joints::WORLD_POINTS)
            def.x1 = def.y1 = def.x2 = def.y2 = 0.0f;
        joints.create(def);
    });
    return 0;
}

std::optional<float> optionalNumber(const lua::LuaTable& t, const char* key) {
    // Only nil counts as absent; a present key of another type still goes to getNumber.
    if (t.isNil(key))
        return std::nullopt;
    return t.getNumber(key);
}

std::optional<bool> optionalBoolean(const lua::LuaTable& t, const char* key) {
    if (t.isNil(key))
        return std::nullopt;
    return t.getBoolean(key);
}

int setJointParameters(Joints& joints, lua::LuaState* state) {
    if (state->typeAt(1) != lua::LuaType::Table)
        throw lang::Exception(lang::Format("setJointParameters needs a table"));
    lua::LuaTable t = state->toTable(1);
    Joints::Parameters p;
    // The name is used as read; setParameters ignores a name it does not know.
    p.name = t.getString("name");
    p.motor = optionalBoolean(t, "motor");
    p.motorSpeed = optionalNumber(t, "motorSpeed");
    p.maxTorque = optionalNumber(t, "maxTorque");
    p.limit = optionalBoolean(t, "limit");
    p.lowerLimit = optionalNumber(t, "lowerLimit");
    p.upperLimit = optionalNumber(t, "upperLimit");
    p.frequency = optionalNumber(t, "frequency");
    p.dampingRatio = optionalNumber(t, "dampingRatio");
    joints.setParameters(p);
    return 0;
}

const lua::Function<Joints> FUNCTIONS[] = {
    {"createJoint", lua::bind<&createJoint>},
    {"createJoints", lua::bind<&createJoints>},
    {"destroyJoint", lua::bind<&Joints::destroyJoint>},
    {"setJointParameters", lua::bind<&setJointParameters>},
    {"removeJointsFromObject", lua::bind<&Joints::removeJointsFromObject>},
    {"checkJointLimits", lua::bind<&Joints::checkJointLimits>},
};

} // namespace

// Each entry maps a script function name to its handler; destroyJoint, removeJointsFromObject and
// checkJointLimits bind Joints members directly.
const lua::FunctionList<Joints> JOINT_FUNCTIONS(FUNCTIONS);
