// Function tables: every binding form (member, const member, free function
// with the object first, raw), registration of one table on several hosts, and
// the error boundary.
#include "support/lua/LuaTestUtil.h"

#include "lua/LuaFunctions.h"
#include "lua/LuaObject.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using lang::String;
using luatest::luaError;
using luatest::run;

namespace {

// A component that knows nothing of Lua.
class Counter {
public:
    int count = 0;
    // The float is truncated toward zero before it is added.
    void add(float n) { count += static_cast<int>(n); }
    float get() const { return static_cast<float>(count); }
    String describe(String prefix, bool loud) { return prefix + (loud ? "!" : "."); }
};

// Binding functions beside it: converted arguments, and a raw one.
void addTwice(Counter& c, float n) {
    c.add(n);
    c.add(n);
}

int addAll(Counter& c, lua::LuaState* state) {
    for (int i = 1; i <= state->top(); ++i)
        c.add(static_cast<float>(state->numberOr(i, 0)));
    state->pushNumber(c.count);
    state->pushString("done");
    // Returning 2 makes the two pushed values the function's results.
    return 2;
}

void fail(Counter&, String why) {
    if (why == "std")
        throw std::runtime_error("standard failure");
    throw lang::IOException(lang::Format("failed: {0}", why));
}

// Each entry pairs a script name with lua::bind over a member, a const member, a free function
// taking the object first, or a raw function taking the LuaState.
const lua::Function<Counter> FUNCTIONS[] = {
    {"add", lua::bind<&Counter::add>},  {"get", lua::bind<&Counter::get>}, {"describe", lua::bind<&Counter::describe>},
    {"addTwice", lua::bind<&addTwice>}, {"addAll", lua::bind<&addAll>},    {"fail", lua::bind<&fail>},
};
const lua::FunctionList<Counter> COUNTER_FUNCTIONS(FUNCTIONS);

class Host : public lua::LuaObject {
public:
    explicit Host(lua::LuaState* state) : LuaObject(state) {}
};

TEST(LuaFunctionsTest, EveryFormOfATableIsCallableFromScripts) {
    lua::LuaState state;
    Host host(&state);
    Counter counter;
    // registerFunctions ties the table's names to this counter, so the script calls them without
    // naming an object.
    host.registerFunctions(&counter, COUNTER_FUNCTIONS);
    EXPECT_EQ(COUNTER_FUNCTIONS.size(), 6);
    run(state,
        "add(2) addTwice(3)\n"
        "n, word = addAll(1, '4', 'x')\n"
        "total, text = get(), describe('hi', true)",
        &host);
    // add(2), then 3 twice from addTwice, then 1 + 4 + 0 from addAll give 2 + 6 + 5 = 13.
    EXPECT_EQ(counter.count, 13);
    EXPECT_EQ(host.getNumber("n"), 13.0f);
    EXPECT_EQ(host.getString("word"), String("done"));
    EXPECT_EQ(host.getNumber("total"), 13.0f);
    EXPECT_EQ(host.getString("text"), String("hi!"));
}

TEST(LuaFunctionsTest, OneTableServesSeveralHostsEachWithItsOwnObject) {
    lua::LuaState state;
    Host first(&state), second(&state);
    Counter a, b;
    first.registerFunctions(&a, COUNTER_FUNCTIONS);
    // The same table on a second host binds to b, so each script's add reaches only its own host's
    // counter.
    second.registerFunctions(&b, COUNTER_FUNCTIONS);
    run(state, "add(1)", &first);
    run(state, "add(5)", &second);
    EXPECT_EQ(a.count, 1);
    EXPECT_EQ(b.count, 5);
}

TEST(LuaFunctionsTest, ConvertedArgumentsAreStrictAndFailuresBecomeCatchableErrors) {
    lua::LuaState state;
    Host host(&state);
    Counter counter;
    host.registerFunctions(&counter, COUNTER_FUNCTIONS);
    run(state,
        "ok1, m1 = _G.pcall(add, '2')\n"
        "ok2, m2 = _G.pcall(fail, 'disk')\n"
        "ok3, m3 = _G.pcall(fail, 'std')\n"
        "ok4, m4 = _G.pcall(addTwice)",
        &host);
    // Every call fails. add gets a string where a converted argument needs a number, fail throws
    // both exception kinds, and addTwice gets no argument at all.
    for (const char* ok : {"ok1", "ok2", "ok3", "ok4"})
        EXPECT_FALSE(host.getBoolean(ok)) << ok;
    EXPECT_EQ(
        std::string(host.getString("m1").c_str()).rfind("Excepted type NUMBER at stack position 1 but found STRING", 0),
        0u);
    EXPECT_EQ(host.getString("m2"), String("failed: disk"));
    EXPECT_EQ(host.getString("m3"), String("standard failure"));
    EXPECT_EQ(
        std::string(host.getString("m4").c_str()).rfind("Excepted type NUMBER at stack position 1 but found NIL", 0),
        0u);
    // No failing call reached add, so the count is unchanged.
    EXPECT_EQ(counter.count, 0);
    // Uncaught, the error reaches the native caller of the script.
    EXPECT_EQ(luaError([&] { run(state, "fail('late')", &host); }).rfind("failed: late", 0), 0u);
    // The stack is balanced after the error reaches native code.
    EXPECT_EQ(state.top(), 0);
}

} // namespace
