// Table handles: getters and predicates on every kind of value, setters with
// every kind of key, counting, and reference semantics.
#include "support/lua/LuaTestUtil.h"
#include "lua/LuaObject.h"

#include <gtest/gtest.h>

using lang::String;
using luatest::luaError;
using luatest::run;

namespace {

class LuaTableTest : public ::testing::Test {
protected:
    lua::LuaState state;
};

// Getters follow Lua's conversions: the number 2.5 reads as the string "2.5" and counts as a
// string, and the string '10' reads and counts as a number. Values with no such conversion give ""
// and 0. getBoolean is false only for false and a missing key, so a function reads as true.
TEST_F(LuaTableTest, GettersAndPredicatesByKind) {
    run(state, "t = { s = 'abc', n = 2.5, ns = '10', b = false, bt = true, sub = { 7 }, f = print, 'one' }");
    lua::LuaTable t = state.globals().getTable("t");
    struct Case {
        const char* key;
        const char* str;
        float num;
        bool boolean;
        bool isStr, isNum, isTab, isBool;
    } cases[] = {
        {"s", "abc", 0, true, true, false, false, false}, {"n", "2.5", 2.5f, true, true, true, false, false},
        {"ns", "10", 10, true, true, true, false, false}, {"b", "", 0, false, false, false, false, true},
        {"bt", "", 0, true, false, false, false, true},   {"sub", "", 0, true, false, false, true, false},
        {"f", "", 0, true, false, false, false, false},   {"missing", "", 0, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_STREQ(t.getString(c.key).c_str(), c.str);
        EXPECT_EQ(t.getString(String(c.key)), String(c.str));
        EXPECT_EQ(t.getNumber(c.key), c.num);
        EXPECT_EQ(t.getBoolean(c.key), c.boolean);
        EXPECT_EQ(t.isString(c.key), c.isStr);
        EXPECT_EQ(t.isNumber(c.key), c.isNum);
        EXPECT_EQ(t.isTable(c.key), c.isTab);
        EXPECT_EQ(t.isBoolean(c.key), c.isBool);
    }
    // Integer keys reach the array part: 'one' sits at 1, and 2 is empty.
    EXPECT_STREQ(t.getString(1).c_str(), "one");
    EXPECT_EQ(t.getTable("sub").getNumber(1), 7.0f);
    EXPECT_TRUE(t.isNil(2));
    EXPECT_EQ(state.top(), 0);
}

TEST_F(LuaTableTest, MissingTableNamesKeyAndTypeFound) {
    run(state, "t = { n = 1 }");
    lua::LuaTable t = state.globals().getTable("t");
    // The error names the key and the type found, for text, String and integer keys alike.
    EXPECT_EQ(luaError([&] { t.getTable("none"); }),
              "Tried to get value none from table, but type was NIL instead of TABLE");
    EXPECT_EQ(luaError([&] { t.getTable(String("n")); }),
              "Tried to get value n from table, but type was NUMBER instead of TABLE");
    EXPECT_EQ(luaError([&] { t.getTable(3); }), "Tried to get value 3 from table, but type was NIL instead of TABLE");
    // A key with braces is shown as it is.
    EXPECT_EQ(luaError([&] { t.getTable("{0}"); }),
              "Tried to get value {0} from table, but type was NIL instead of TABLE");
    EXPECT_EQ(state.top(), 0);
}

TEST_F(LuaTableTest, SettersWithEveryKeyKindAreSeenByScripts) {
    lua::LuaTable t = state.newTable();
    lua::LuaTable inner = state.newTable();
    inner.setNumber(1, 11);
    t.setString("a", String("x"));
    t.setString(String("b"), "y");
    t.setNumber("c", 1234567);
    t.setBoolean(String("d"), true);
    t.setTable("e", inner);
    t.setString(1, "first");
    t.setTable(2, inner);
    t.setNumber("gone", 1);
    t.setNil("gone");
    // A handle that refers to no table stores nothing, so the script sees none as nil.
    t.setTable("none", lua::LuaTable());
    state.globals().setTable("t", t);
    run(state, "ok = t.a == 'x' and t.b == 'y' and t.c == 1234567 and t.d == true and t.e[1] == 11\n"
               "  and t[1] == 'first' and t[2] == t.e and t.gone == nil and t.none == nil");
    EXPECT_TRUE(state.globals().getBoolean("ok"));
    // The count is seven: a to e, 1 and 2. gone was removed by setNil and none was never stored.
    EXPECT_EQ(t.size(), 7);
}

TEST_F(LuaTableTest, SetterGoesThroughMetamethods) {
    run(state, "log = {}\nt = setmetatable({}, { __newindex = function(_, k, v) rawset(log, k, v) end })");
    lua::LuaTable t = state.globals().getTable("t");
    // The setter does not write raw: __newindex receives the value and puts it into log, so t
    // itself stays empty and size counts nothing.
    t.setNumber("x", 3);
    EXPECT_EQ(state.globals().getTable("log").getNumber("x"), 3.0f);
    EXPECT_EQ(t.size(), 0);

    // A metamethod failing outside any script call reaches the native caller
    // as LuaException, and the interpreter stays usable.
    run(state, "locked = setmetatable({}, { __newindex = function() error('read only') end,\n"
               "                                 __index = function(_, k) return k + 1 end })");
    lua::LuaTable locked = state.globals().getTable("locked");
    // An error raised in __newindex comes back as an exception whose message carries the call
    // stack, while the __index failure shows the interpreter's own position text.
    EXPECT_EQ(luaError([&] { locked.setNumber("x", 1); }), "read only\nCall stack:\ntest.lua(1)\n(end)\n");
    std::string m = luaError([&] { locked.getNumber("k"); });
    EXPECT_EQ(m.rfind("[string \"test.lua\"]:2: attempt to perform arithmetic on local 'k'", 0), 0u) << m;
    EXPECT_EQ(state.top(), 0);
    // After both failures the stack is empty and a new chunk still runs.
    run(state, "after = 1");
    EXPECT_EQ(state.globals().getNumber("after"), 1.0f);
}

// The same failure while a script runs: a native function reading the table
// is inside the script's call, so the script's pcall gets the message.
class TableReader : public lua::LuaObject {
public:
    // read looks up the named table among the object's own entries, where the script's assignments
    // land, and adds 1 to its k, so plain gives 3.
    explicit TableReader(lua::LuaState* state) : LuaObject(state) { registerMethod("read", &TableReader::read); }
    float read(String name) { return getTable(name).getNumber("k") + 1; }
};

TEST_F(LuaTableTest, MetamethodFailureInsideAScriptCallReachesItsPcall) {
    TableReader reader(&state);
    // The chunk runs with the reader as its environment, so library functions are reached through
    // _G.
    run(state,
        "locked = _G.setmetatable({}, { __index = function() _G.error('no such key') end })\n"
        "plain = { k = 2 }\n"
        "ok, message = _G.pcall(this.read, 'locked')\n"
        "good = this.read('plain')",
        &reader);
    // The error inside read stays within the script: its pcall returns false with the message and
    // call stack, and the later call still works.
    EXPECT_FALSE(reader.getBoolean("ok"));
    std::string m = reader.getString("message").c_str();
    EXPECT_EQ(m.rfind("no such key\nCall stack:\n", 0), 0u) << m;
    EXPECT_EQ(reader.getNumber("good"), 3.0f);
    EXPECT_EQ(state.top(), 0);
}

TEST_F(LuaTableTest, CountsEveryEntry) {
    run(state, "t = { 1, 2, 3, a = 1, [2.5] = 2, [true] = 3 }\ne = {}");
    // size counts every entry, not only the array part: three array slots plus a, 2.5 and true
    // make 6.
    EXPECT_EQ(state.globals().getTable("t").size(), 6);
    EXPECT_EQ(state.globals().getTable("e").size(), 0);
}

// Handles share one table: a write through b is seen through c.
TEST_F(LuaTableTest, CopiesReferToTheSameTable) {
    lua::LuaTable a = state.newTable();
    lua::LuaTable b(a);
    lua::LuaTable c;
    c = a;
    b.setNumber("x", 1);
    EXPECT_EQ(c.getNumber("x"), 1.0f);
    // Assigning an empty handle leaves c invalid, and reading through it throws.
    c = lua::LuaTable();
    EXPECT_FALSE(c.isValid());
    EXPECT_EQ(luaError([&] { c.getNumber("x"); }), "The Lua table handle refers to no table");
    // Releasing a drops only that handle, and b still reads the table.
    a.release();
    EXPECT_EQ(b.getNumber("x"), 1.0f);
    state.pushString("not a table");
    // A handle built from a stack slot that holds no table is invalid.
    EXPECT_FALSE(lua::LuaTable(&state, -1).isValid());
    state.setTop(0);
}

} // namespace
