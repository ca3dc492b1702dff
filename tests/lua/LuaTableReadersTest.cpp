// What components read from script tables: optional keys with defaults,
// strict readers, table walks with keys of every type, registry-held keys,
// and the stack guard.
#include "support/lua/LuaTestUtil.h"

#include "lua/InternedKeys.h"
#include "lua/LuaStackGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using lang::String;
using luatest::run;

namespace {

// Each test gets its own interpreter, so globals such as t left by one test never reach another.
class LuaTableReadersTest : public ::testing::Test {
protected:
    lua::LuaState state;
    // Assigns the literal to the global t in an ordinary chunk and returns a handle to it, so the
    // table also stays reachable as t for later scripts, which the walk test relies on.
    lua::LuaTable table(const char* text) {
        run(state, std::string("t = ") + text);
        return state.globals().getTable("t");
    }
};

// Fallbacks apply to values that cannot be converted, not to every non-number: the string '4'
// reads as 4, while 'x', false and a table give 9. For flags only nil and false count as false,
// and nil takes the fallback, so a missing key yields whichever fallback is passed.
TEST_F(LuaTableReadersTest, OptionalKeysFallBackOnlyWhenUnusable) {
    lua::LuaTable t = table("{ n = 2.5, ns = '4', s = 'x', f = false, z = 0, sub = {} }");
    struct Case {
        const char* key;
        double number; // read with fallback 9
        bool flag;     // read with fallback true
        lua::LuaType type;
    } cases[] = {
        {"n", 2.5, true, lua::LuaType::Number},
        {"ns", 4, true, lua::LuaType::String},
        {"s", 9, true, lua::LuaType::String},
        {"f", 9, false, lua::LuaType::Boolean},
        // 0 is a value, not a missing key: it stays 0 and counts as true.
        {"z", 0, true, lua::LuaType::Number},
        {"sub", 9, true, lua::LuaType::Table},
        {"missing", 9, true, lua::LuaType::Nil},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(t.getDouble(c.key, 9.0), c.number);
        EXPECT_EQ(t.getNumber(c.key, 9.0f), static_cast<float>(c.number));
        EXPECT_EQ(t.getBoolean(c.key, true), c.flag);
        EXPECT_EQ(t.typeOf(c.key), c.type);
        // findTable gives a valid handle only when the value really is a table, and never for a
        // missing key.
        EXPECT_EQ(t.findTable(c.key).isValid(), c.type == lua::LuaType::Table);
    }
    EXPECT_FALSE(t.getBoolean("missing", false));
    EXPECT_EQ(state.top(), 0);
}

// Unlike the getters, the find readers accept only the exact type: '3' is no number here and 7 is
// no string. On refusal the output variable keeps its earlier value, as the checks on -1 and
// "text" show.
TEST_F(LuaTableReadersTest, StrictReadersRefuseConvertibleValues) {
    lua::LuaTable t = table("{ n = 3, ns = '3', s = 'text', num = 7 }");
    double number = -1;
    String text("unchanged");
    EXPECT_TRUE(t.findNumber("n", &number));
    EXPECT_EQ(number, 3.0);
    number = -1;
    EXPECT_FALSE(t.findNumber("ns", &number));
    EXPECT_FALSE(t.findNumber("missing", &number));
    EXPECT_EQ(number, -1.0);
    EXPECT_TRUE(t.findString("s", &text));
    EXPECT_EQ(text, String("text"));
    EXPECT_FALSE(t.findString("num", &text));
    EXPECT_EQ(text, String("text"));
}

TEST_F(LuaTableReadersTest, WalkSeesKeysOfEveryTypeAndCanStoreThem) {
    lua::LuaTable t = table("{ 'one', [2.5] = 'half', name = 'n', [true] = 'yes', sub = { k = 1 } }");
    lua::LuaTable copy = state.newTable();
    lua::LuaTable keys = state.newTable();
    int count = 0;
    std::vector<std::string> seen;
    t.forEach([&](const lua::LuaEntry& e) {
        ++count;
        // The entry's key works on another table, and as a stored value.
        if (e.valueType() == lua::LuaType::Table)
            copy.setTable(e.key(), e.valueTable());
        else
            copy.setString(e.key(), t.getString(e.key()));
        // setEntryKey stores the entry's key as the value under the text keys "1" to "5", so the
        // script below can find keys of every type among the values of keys.
        keys.setEntryKey(String(std::to_string(count).c_str()), e);
        // keyText is empty and keyNumber is 0 when the key has no such form: [true] gives
        // "=0.000000" and name gives "name=0.000000", while 2.5 gives "2.5=2.500000" through
        // std::to_string's six decimals.
        seen.push_back(std::string(e.keyText().c_str()) + "=" + std::to_string(e.keyNumber()));
    });
    EXPECT_EQ(count, 5);
    EXPECT_EQ(state.top(), 0);
    state.globals().setTable("copy", copy);
    state.globals().setTable("keys", keys);
    // copy.sub == t.sub holds because setTable stores the same table, not a copy of it.
    run(state, "ok = copy[1] == 'one' and copy[2.5] == 'half' and copy.name == 'n' and copy[true] == 'yes'\n"
               "  and copy.sub == t.sub and t[1] == 'one'\n"
               "found = {}\n"
               "for _, k in pairs(keys) do found[k] = true end\n"
               "ok = ok and found[1] and found[2.5] and found.name and found[true] and found.sub");
    EXPECT_TRUE(state.globals().getBoolean("ok"));
    // Number keys read as Lua writes them without turning the key into a string.
    std::sort(seen.begin(), seen.end());
    // Sorted by byte, '=' falls after the digits and before the letters, which fixes this order.
    EXPECT_EQ(seen,
              (std::vector<std::string>{"1=1.000000", "2.5=2.500000", "=0.000000", "name=0.000000", "sub=0.000000"}));
}

// The walk keeps its iteration key on the stack, and the exception thrown from the visitor must
// still leave that key popped.
TEST_F(LuaTableReadersTest, WalkLeavesTheStackWhenTheVisitThrows) {
    lua::LuaTable t = table("{ a = 1, b = 2 }");
    EXPECT_THROW(t.forEach([](const lua::LuaEntry&) { throw lang::Exception(lang::Format("stop")); }), lang::Exception);
    EXPECT_EQ(state.top(), 0);
}

TEST_F(LuaTableReadersTest, InternedKeysReadAndWriteLikeTheirTexts) {
    static const char* const texts[] = {"x", "update"};
    // The keys are built from the text array and its count, and are indexed by position.
    lua::InternedKeys keys(&state, texts, 2);
    lua::LuaTable t = table("{ x = 1 }");
    EXPECT_EQ(t.getNumber(keys[0]), 1.0f);
    t.setNumber(keys[0], 5);
    EXPECT_EQ(t.getNumber("x"), 5.0f);
    // A call through an interned key names the function by its text, in the same message as a call
    // by plain name.
    EXPECT_EQ(luatest::luaError([&] { t.call(keys[1]); }), "Script function 'update' is not defined");
    run(state, "function t.update(a) t.got = a end");
    t.call(keys[1], 3);
    EXPECT_EQ(t.getNumber("got"), 3.0f);
    EXPECT_EQ(state.top(), 0);
}

TEST_F(LuaTableReadersTest, StackGuardRestoresTheTopOnEveryExit) {
    state.pushString("kept");
    try {
        lua::LuaStackGuard guard(&state);
        state.pushNumber(1);
        state.pushBoolean(true);
        // guard.top() reports the top recorded when the guard was made, 1 here, not the current 3.
        EXPECT_EQ(guard.top(), 1);
        throw lang::Exception(lang::Format("leave"));
    } catch (const lang::Exception&) {
    }
    // Leaving the scope by exception brought the top back to the recorded 1, which keeps the
    // string pushed before the guard.
    EXPECT_EQ(state.top(), 1);
    EXPECT_EQ(state.typeAt(1), lua::LuaType::String);
    EXPECT_EQ(state.typeAt(2), lua::LuaType::None);
    state.setTop(0);
}

} // namespace
