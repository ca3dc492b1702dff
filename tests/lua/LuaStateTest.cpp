// The interpreter wrapper: libraries, chunks from streams with environments,
// compile and runtime errors, calls by name and strict conversions.
#include "support/lua/LuaTestUtil.h"
#include "lua/LuaObject.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <lua.hpp>

using lang::String;
using luatest::luaError;
using luatest::run;

namespace {

TEST(LuaStateTest, OpensTheStandardLibrariesButNotDebug) {
    lua::LuaState state;
    run(state, "ok = type(string) == 'table' and type(table) == 'table' and type(math) == 'table'\n"
               "  and type(os) == 'table' and type(io) == 'table' and type(package) == 'table'\n"
               "  and debug == nil");
    EXPECT_TRUE(state.globals().getBoolean("ok"));
    // Scripts see the same globals under either interpreter: no compiler switch.
    run(state, "found = jit ~= nil or pcall(require, 'jit')");
    EXPECT_FALSE(state.globals().getBoolean("found"));
}

TEST(LuaStateTest, NumbersPrintAsLuaPrintsDoubles) {
    lua::LuaState state;
    run(state, "a = tostring(1234567); b = tostring(0.1); c = tostring(2^53)");
    EXPECT_STREQ(state.globals().getString("a").c_str(), "1234567");
    EXPECT_STREQ(state.globals().getString("b").c_str(), "0.1");
    EXPECT_STREQ(state.globals().getString("c").c_str(), "9.007199254741e+15");
}

TEST(LuaStateTest, ChunkWithEnvironmentAssignsIntoThatTableOnly) {
    lua::LuaState state;
    lua::LuaTable env = state.newTable();
    run(state, "x = 5\ny = print\nz = { 1, 2 }", &env);
    EXPECT_EQ(env.getNumber("x"), 5.0f);
    EXPECT_TRUE(env.isNil("y")); // the environment does not see the globals
    EXPECT_EQ(env.getTable("z").size(), 2);
    EXPECT_TRUE(state.globals().isNil("x"));

    // The same through the table, with the stream's name as chunk name.
    lua::LuaTable other = state.newTable();
    io::ByteArrayInputStream in("w = 7", 5);
    other.runChunk(&in);
    EXPECT_EQ(other.getNumber("w"), 7.0f);
    EXPECT_TRUE(env.isNil("w"));

    lua::LuaTable none;
    EXPECT_EQ(luaError([&] { run(state, "v = 1", &none); }),
              "Excepted type TABLE at stack position -1 but found NIL (call stack not available)");
    EXPECT_TRUE(state.globals().isNil("v"));
    EXPECT_EQ(state.top(), 0);
}

TEST(LuaStateTest, CompileErrorsCarryTheInterpreterMessage) {
    lua::LuaState state;
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"x = = 1", "Error while compiling Lua: [string \"bad.lua\"]:1: unexpected symbol near '='"},
        // Braces in the interpreter's message stay text.
        {"x = { 1", "Error while compiling Lua: [string \"bad.lua\"]:1: '}' expected near '<eof>'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(luaError([&] { run(state, c.text, nullptr, "bad.lua"); }), c.message);
        EXPECT_EQ(state.top(), 0);
    }
    run(state, "fine = true");
    EXPECT_TRUE(state.globals().getBoolean("fine"));
}

TEST(LuaStateTest, RuntimeErrorsCarryTheCallStack) {
    lua::LuaState state;
    std::string m = luaError([&] { run(state, "local t\nt.x = 1"); });
    EXPECT_EQ(m,
              "[string \"test.lua\"]:2: attempt to index local 't' (a nil value)\nCall stack:\ntest.lua(2)\n(end)\n");
    EXPECT_EQ(state.top(), 0);
}

// A data file that loops is stopped with a message; one that builds its
// tables loads, and ordinary chunks afterwards run without the limit.
TEST(LuaStateTest, DataChunksAreStoppedWhenTheyLoop) {
    lua::LuaState state;
    lua::LuaTable level = state.newTable();
    auto runData = [&](const std::string& text) {
        io::ByteArrayInputStream in(text.data(), static_cast<int>(text.size()));
        state.runDataChunk(&in, "=level.lua", &level);
    };
    std::string m = luaError([&] { runData("x = 1\nwhile true do end"); });
    EXPECT_NE(m.find("stopped after 50000000 instructions"), std::string::npos) << m;
    EXPECT_EQ(state.top(), 0);

    runData("blocks = { { name = 'a', x = 1 }, { name = 'b', x = 2 } }");
    EXPECT_EQ(level.getTable("blocks").size(), 2);

    // A loop that ran hot (and so was compiled) before the data file came is
    // counted as well when the data file reaches it; unchecked it would run a
    // billion rounds and return.
    run(state,
        "function spin(n) local s = 0 for i = 1, n do s = s + i end return s end\n"
        "for k = 1, 200 do spin(1000) end",
        &level);
    m = luaError([&] { runData("total = spin(1e9)"); });
    EXPECT_NE(m.find("stopped after 50000000 instructions"), std::string::npos) << m;
    EXPECT_TRUE(level.isNil("total"));

    // 60 million instructions: more than the data limit allows.
    run(state, "n = 0 for i = 1, 30000000 do n = n + 1 end");
    EXPECT_EQ(state.globals().getNumber("n"), 30000000.0f);
}

// A data file that asks for gigabytes in a few instructions is stopped at the
// memory limit; what it built is given back, and the interpreter goes on.
TEST(LuaStateTest, DataChunksAreStoppedWhenTheyPileUpMemory) {
    lua::LuaState state;
    lua::LuaTable level = state.newTable();
    auto runData = [&](const std::string& text) {
        io::ByteArrayInputStream in(text.data(), static_cast<int>(text.size()));
        state.runDataChunk(&in, "=level.lua", &level);
    };
    // One string of 1 GB, a string doubled towards 1 TB, ten million tables
    // of sixteen numbers (the last stays below the instruction limit until the
    // memory limit stops it).
    const char* const hostile[] = {
        "local s = ('x'):rep(2 ^ 30)",
        "s = 'x' for i = 1, 40 do s = s .. s end",
        "rows = {} for i = 1, 1e7 do rows[i] = { i, i, i, i, i, i, i, i, i, i, i, i, i, i, i, i } end",
    };
    for (const char* text : hostile) {
        std::string m = luaError([&] { runData(text); });
        EXPECT_NE(m.find("not enough memory"), std::string::npos) << text << ": " << m;
        EXPECT_EQ(state.top(), 0);
    }
    level = state.newTable();
    run(state, "collectgarbage()");
    EXPECT_LT(lua_gc(state.state(), LUA_GCCOUNT, 0), 64 * 1024) << "KB still held";

    // A data file that builds its tables in plenty of memory loads, and a
    // script afterwards may take more than the limit.
    runData("rows = {} for i = 1, 1000 do rows[i] = ('z'):rep(1000) .. i end");
    EXPECT_EQ(level.getTable("rows").size(), 1000);
    run(state, "local s = 'w' for i = 1, 27 do s = s .. s end length = #s");
    EXPECT_EQ(state.globals().getNumber("length"), 134217728.0f);
}

// A script may load data (a level) from a native function while its own loop
// runs hot; the limit then drops compiled code under that loop, which must
// carry on with the right results.
class DataLoader : public lua::LuaObject {
public:
    explicit DataLoader(lua::LuaState* state) : LuaObject(state), m_level(state->newTable()) {
        registerMethod("loadLevel", &DataLoader::loadLevel);
    }
    float loadLevel(float number) {
        std::string text = "n = " + std::to_string(static_cast<int>(number)) + " * 2";
        io::ByteArrayInputStream in(text.data(), static_cast<int>(text.size()));
        luaState()->runDataChunk(&in, "=level.lua", &m_level);
        return m_level.getNumber("n");
    }

private:
    lua::LuaTable m_level;
};

TEST(LuaStateTest, DataLoadedFromInsideAHotScriptLoop) {
    lua::LuaState state;
    DataLoader loader(&state);
    run(state,
        "local sum = 0\n"
        "for i = 1, 100 do\n"
        "  for j = 1, 100 do sum = sum + j end\n"
        "  sum = sum + this.loadLevel(i)\n"
        "end\n"
        "total = sum",
        &loader);
    EXPECT_EQ(loader.getDouble("total"), 100 * 5050.0 + 100 * 101.0);
}

#ifdef LUAJIT_VERSION
// Compiled code never calls hooks, so a count hook that hardly fires during a
// long loop shows that the loop ran compiled: from the start, and again after
// a data file had the compiler switched off.
TEST(LuaStateTest, ScriptsRunCompiledUnderLuaJit) {
    static int hookCalls;
    auto interpretedSteps = [](lua::LuaState& state) {
        hookCalls = 0;
        lua_sethook(
            state.state(), [](lua_State*, lua_Debug*) { ++hookCalls; }, LUA_MASKCOUNT, 1000);
        run(state, "local n = 0 for i = 1, 10000000 do n = n + i % 3 end");
        lua_sethook(state.state(), nullptr, 0, 0);
        return hookCalls;
    };
    lua::LuaState state;
    EXPECT_LT(interpretedSteps(state), 100); // interpreted, more than 30000
    lua::LuaTable level = state.newTable();
    io::ByteArrayInputStream in("x = 1", 5);
    state.runDataChunk(&in, "=level.lua", &level);
    EXPECT_LT(interpretedSteps(state), 100);
}
#endif

// A stream that hands out its text in small pieces, may not know its size, and
// may fail part way.
class PieceStream : public io::InputStream {
public:
    PieceStream(std::string text, bool knowsSize, bool failAfterFirst)
        : m_text(std::move(text)), m_knowsSize(knowsSize), m_fail(failAfterFirst) {}
    int read(void* buffer, int n) override {
        if (m_pos > 0 && m_fail)
            throw lang::IOException(lang::Format("read failed"));
        int count = std::min({n, 3, static_cast<int>(m_text.size()) - m_pos});
        std::memcpy(buffer, m_text.data() + m_pos, count);
        m_pos += count;
        return count;
    }
    bool seek(int, int) override { return false; }
    int available() override { return m_knowsSize ? static_cast<int>(m_text.size()) - m_pos : -1; }
    String toString() override { return "pieces"; }

private:
    std::string m_text;
    bool m_knowsSize;
    bool m_fail;
    int m_pos = 0;
};

TEST(LuaStateTest, ChunksLoadFromStreamsInPiecesAndStreamFailuresPropagate) {
    lua::LuaState state;
    for (bool knowsSize : {true, false}) {
        PieceStream in("value = 'read in pieces of three bytes'", knowsSize, false);
        state.runChunk(&in, "pieces", nullptr);
        EXPECT_STREQ(state.globals().getString("value").c_str(), "read in pieces of three bytes");
    }
    PieceStream failing("value = 1", true, true);
    try {
        state.runChunk(&failing, "pieces", nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const lang::IOException& e) {
        EXPECT_STREQ(e.getMessage().c_str(), "read failed");
    }
    EXPECT_EQ(state.top(), 0);
}

TEST(LuaStateTest, CallsScriptFunctionsByNameProtected) {
    lua::LuaState state;
    lua::LuaTable env = state.newTable();
    run(state,
        "function update(a, b) sum = a + b end\n"
        "function describe(s, b, t) text = s .. (b and 'true' or 'false') .. t.k end\n"
        "function broken() local x = nil; return x.y end",
        &env);
    env.call("update", 1.5f, 2.0);
    EXPECT_EQ(env.getDouble("sum"), 3.5);
    lua::LuaTable arg = state.newTable();
    arg.setString("k", "!");
    env.call("describe", String("s"), true, arg);
    EXPECT_STREQ(env.getString("text").c_str(), "strue!");

    // A function the scripts never defined is named, so a game maker knows what to write.
    EXPECT_EQ(luaError([&] { env.call("missing"); }), "Script function 'missing' is not defined");
    run(state, "notAFunction = 1", &env);
    EXPECT_EQ(luaError([&] { env.call("notAFunction"); }), "attempt to call a number value (call stack not available)");
    std::string m = luaError([&] { env.call("broken"); });
    EXPECT_EQ(m,
              "[string \"test.lua\"]:3: attempt to index local 'x' (a nil value)\nCall stack:\ntest.lua(3)\n(end)\n");
    EXPECT_EQ(state.top(), 0);
    env.call("update", 1, 1);
    EXPECT_EQ(env.getNumber("sum"), 2.0f);
}

TEST(LuaStateTest, CallsWithAContextSayWhyTheFunctionWasCalled) {
    lua::LuaState state;
    lua::LuaTable env = state.newTable();
    run(state, "function broken() local x = nil; return x.y end\nfunction plain() return nil + 1 end", &env);
    state.setCallContext("broken", "called every frame");
    state.setCallContext("missing", "called after each step");

    EXPECT_EQ(luaError([&] { env.call("missing"); }),
              "Script function 'missing' is not defined (called after each step)");
    EXPECT_EQ(luaError([&] { env.call("broken"); }),
              "Error in script function 'broken' (called every frame):\n"
              "[string \"test.lua\"]:1: attempt to index local 'x' (a nil value)\nCall stack:\ntest.lua(1)\n(end)\n");
    // Functions without a context keep the interpreter's text alone.
    EXPECT_EQ(luaError([&] { env.call("plain"); }).rfind("[string \"test.lua\"]:2: attempt to perform arithmetic", 0),
              0u);
    EXPECT_EQ(state.top(), 0);
}

TEST(LuaStateTest, FramesOfChunksNamedAsFilesShowThePath) {
    lua::LuaState state;
    io::ByteArrayInputStream in("x = nil + 1", 11);
    std::string m = luaError([&] { state.runChunk(&in, "@scripts/game.lua"); });
    EXPECT_EQ(m, "scripts/game.lua:1: attempt to perform arithmetic on a nil value\nCall stack:\nscripts/game.lua(1)\n"
                 "(end)\n");
}

TEST(LuaStateTest, ConversionsAreStrict) {
    lua::LuaState state;
    state.pushString("5");
    state.pushNewTable();
    EXPECT_EQ(luaError([&] { state.toNumber(1); }),
              "Excepted type NUMBER at stack position 1 but found STRING (call stack not available)");
    EXPECT_EQ(luaError([&] { state.toBoolean(2); }),
              "Excepted type BOOLEAN at stack position 2 but found TABLE (call stack not available)");
    EXPECT_EQ(luaError([&] { state.toString(3); }),
              "Excepted type STRING at stack position 3 but found NIL (call stack not available)");
    EXPECT_STREQ(state.toString(1).c_str(), "5");
    lua::LuaTable t = state.toTable(2);
    t.setNumber("n", 4);
    state.setTop(0);
    // The handle keeps the table alive after it left the stack.
    EXPECT_EQ(t.getNumber("n"), 4.0f);
}

TEST(LuaStateTest, TypeNames) {
    const char* expected[] = {"INVALID", "NIL",      "BOOLEAN",  "LIGHTUSERDATA", "NUMBER", "STRING",
                              "TABLE",   "FUNCTION", "USERDATA", "THREAD",        "INVALID"};
    for (int type = -1; type <= 9; ++type)
        EXPECT_STREQ(lua::LuaState::typeName(type), expected[type + 1]) << type;
}

} // namespace
